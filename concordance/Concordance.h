#pragma once
// The concordance (key word in context) over the token index of one text or of
// every text of a category: one line per occurrence, the word between its
// left and right contexts within its sentence.
//
// Queries: a word in any form, found by its normal forms (every reading the
// library gives it, or the word itself when it has none); an exact form; or a
// pattern over forms where * stands for any run of characters and ? for one
// (words only, not punctuation). Forms compare without regard to case and
// with е for ё. Optionally only occurrences whose stored reading has a given
// part-of-speech code. Service words are in the index like any other word.
//
// Contexts hold up to `width` words on each side (punctuation between them is
// shown and not counted) and stop at the sentence's edges. Sorting keys: the
// word, the first or second word to the left or to the right (missing words
// sort first), or the text and position; ties keep text order. Keys compare
// as small letters with е for ё.
//
// The rows are read once per query: the hits through the index on norm or on
// form (hitsStatement), then the contexts by id ranges around them; sorting
// works in memory.
//
// Errors: a missing token index, an unknown text or category and database
// failures throw quillon::Error. Not thread-safe; uses the store's connection.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

#include "concordance/Corpus.h"
#include "core/CommandSink.h"
#include "core/LexavarApi.h"
#include "core/TextEncoding.h"
#include "store/Store.h"

class QIODevice;

namespace quillon::concordance {

enum class Match { Lemma, Form, Pattern };
enum class SortKey { Word, Left1, Left2, Right1, Right2, Position };

// "word", "l1", "l2", "r1", "r2", "position"; nullopt for any other name.
std::optional<SortKey> sortKeyByName(const QString& name);
// The names above, in that order.
QStringList sortKeyNames();

struct Query {
    QString word;
    Match match = Match::Lemma;
    std::optional<int> type{};  // part-of-speech code of the stored reading
    int width = 5;              // words on each side, 0 or more
    // At most this many lines, the first in text order (0: every line); the
    // hits are counted all the same.
    int limit = 0;
};

struct Line {
    int text = 0;       // index into Concordance::texts
    qint64 id = 0;      // the row of the token in its index
    int sentence = 0;   // from 1
    int position = 0;   // in the sentence, from 1
    qint64 offset = 0;  // byte offset in the text
    QStringList left;   // tokens in text order
    QString word;       // as written
    QString norm;
    int type = 0;
    QStringList right;

    QString leftText() const;
    QString rightText() const;
};

struct Concordance {
    std::vector<Text> texts;
    std::vector<Line> lines;
    qint64 hits = 0;     // occurrences found (lines unless a limit cut them)
    qint64 words = 0;    // word tokens (punctuation not counted) in the texts
    QStringList lemmas;  // the normal forms a lemma query looked for
    SortKey sortedBy = SortKey::Position;

    // Hits per million words (0 for texts without words).
    double perMillion() const;
};

// The normal forms the word goes by: those of every reading the library
// gives it (each once, in the library's order), or the word itself in small
// letters with е for ё when it has none.
QStringList lemmasOf(const LexavarApi& api, const QString& word);

// Small letters, е for ё: how forms and keys compare.
QString fold(const QString& word);
// Whether the folded form matches the folded pattern (* any run, ? one
// character).
bool matchesPattern(const QString& form, const QString& pattern);

// Tokens joined as text: a blank between them, none before closing
// punctuation (, . ! ? : ; ) ]) and none after an opening bracket.
QString joinTokens(const QStringList& tokens);

// The statement that reads the candidate hits of a query from one token
// table, in no particular order (the caller sorts them by id and keeps those
// whose folded form is the word or matches the pattern). A lemma query looks its normal forms up in
// the norm index. An exact form looks up each of its spellings (capitals, ё for е; at most 64, else
// the small, capitalised and capital spellings) in the form index, and its normal forms in the norm
// index for the rest, so a form is found whatever reading it was stored with. A pattern reads every
// word; with ranges (the database's byteRange) a fixed start becomes ranges of the form index, one
// for each of its spellings.
struct HitsStatement {
    QString sql;
    QVariantList values;
};
// The normal forms a lemma or exact-form query looks up: lemmasOf the word,
// and the word itself; none for a pattern.
QStringList normsOf(const LexavarApi& api, const Query& query);
HitsStatement hitsStatement(const QStringList& norms, const QString& table, const Query& query,
                            const store::Dialect* ranges);
// Every spelling of a folded word (each letter small or capital, е also ё or
// Ё); empty when there are more than limit.
QStringList spellingsOf(const QString& folded, int limit);

// Runs the query over the texts (each must have a token index) and returns
// its lines sorted by text and position. With stop, ends with Cancelled once
// it says so. A lemma query needs api (the library started); the others do
// not touch it.
Concordance search(const LexavarApi& api, store::Store& store, const std::vector<Text>& texts,
                   const Query& query, const CommandSink* stop = nullptr);

// Sorts the lines by a key; ties keep text and position order.
void sortLines(Concordance& concordance, SortKey key);

// The whole sentence of a line, its tokens joined as text.
QString sentenceOf(store::Store& store, const Concordance& concordance, const Line& line);

// The text of a file as its token index was made from it: its characters
// as Windows-1251 bytes, one character a byte, so that a line's byte offset
// is its place in the text. problem names what is wrong when the file cannot
// be read (missing, not text); text is then empty.
struct SourceText {
    QString text;
    QString problem;
};
SourceText readSource(const QString& path, TextEncoding encoding);
// Whether the line's word stands at its byte offset in a source text (false
// when the file changed since the index was made).
bool standsAt(const QString& text, const Line& line);
// The file a text of a concordance was read from, as far as it is known: the
// session's text when it is that text, else a file of the text's name in the
// folder of the session's text; empty when neither.
QString sourcePathOf(const Text& text, int sessionTextId, const QString& sessionTextPath);

// The sentences of a text for reading, in order (sentence n at index n - 1):
// its sentence list (sentences_ + id) when it has one, else the sentences of
// its token index joined as text.
QStringList sentencesOfText(store::Store& store, int textId);

// Why the usage examples of the Search mode show nothing for a word the
// search reduced to searchWord in the text: not in the dictionary, in the
// text but outside the network vocabulary (service words and words without a
// pair), or not in the text at all; empty when there is no such reason (or
// the text's vocabularies are missing).
QString whyNoExamples(store::Store& store, int textId, const QString& word,
                      const QString& searchWord, bool inDictionary);

// The part-of-speech codes of the dictionary with their labels ("сущ", "гл",
// ...), by code.
struct PartOfSpeech {
    int code = 0;
    QString label;
};
const std::vector<PartOfSpeech>& partsOfSpeech();
// A code given as a number (0 to 99) or a label; nullopt for anything else.
std::optional<int> partOfSpeechCode(const QString& text);

// CSV (RFC 4180, UTF-8, CR LF; as the result export): a header "text,
// sentence,position,offset,left,word,right,lemma,type" and one record a line.
void writeCsv(const Concordance& concordance, QIODevice& out);
// Row lines in Windows-1251 (each field followed by two blanks, CR LF): the
// text name, the sentence number, the left context right-aligned to the
// widest, the word, the right context.
void writeRows(const Concordance& concordance, QIODevice& out);
// Either into the file at path (see writeFile).
void save(const Concordance& concordance, const QString& path, Format format);

}  // namespace quillon::concordance
