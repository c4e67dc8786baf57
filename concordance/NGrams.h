#pragma once
// Lemma n-grams (bigrams and trigrams) over the token index of one text or of
// every text of a category: runs of n adjacent words of one sentence
// (punctuation between them is passed over, a sentence's edge is not), each
// word by the normal form of its stored reading.
//
// With service words left out, an n-gram holding a word whose type is a
// service type (0, 2, 17 to 21: those the word network leaves out) is not
// counted. For bigrams the association measures of the collocations table
// are given, over the bigrams counted: N their number, f(x) how many start
// with x, f(y) how many end with y, f(xy) the bigram's own count (formulas in
// the collocations core). Only n-grams seen at least minFrequency times are
// returned; they come by frequency descending, then by their words.
//
// Errors: a missing token index and database failures throw quillon::Error.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "concordance/Corpus.h"
#include "core/CommandSink.h"
#include "store/Store.h"

class QIODevice;

namespace quillon::concordance {

struct NGramOptions {
    int n = 2;  // 2 or 3
    int minFrequency = 1;
    bool serviceWords = true;  // keep n-grams holding service words
};

struct NGram {
    QStringList words;  // normal forms
    qint64 frequency = 0;
    // Bigrams only.
    qint64 fx = 0;
    qint64 fy = 0;
    double mi = 0;
    double t = 0;
    double logDice = 0;
    double ll = 0;
    double jaccard = 0;
};

struct NGrams {
    int n = 2;
    qint64 total = 0;  // n-grams counted (before the minimum frequency)
    std::vector<NGram> rows;
};

// Whether a type code is a service type (kept out of the network).
bool isServiceType(int type);

// Counts the n-grams of the texts. With stop, ends with Cancelled once it
// says so. Throws Error for n other than 2 or 3.
NGrams countNGrams(store::Store& store, const std::vector<Text>& texts, const NGramOptions& options,
                   const CommandSink* stop = nullptr);

// Sort keys: "freq" (the default order), "mi", "t", "logdice", "ll",
// "jaccard" (descending; bigrams only), "words" (ascending).
QStringList nGramSortNames();
// Sorts by one of them; throws Error for another name (or a measure of
// trigrams).
void sortNGrams(NGrams& ngrams, const QString& key);

// CSV (RFC 4180, UTF-8, CR LF): header w1,w2[,w3],frequency and for bigrams
// fx,fy,mi,t,logdice,ll,jaccard.
void writeCsv(const NGrams& ngrams, QIODevice& out);
// Row lines in Windows-1251: the same fields, each followed by two blanks.
void writeRows(const NGrams& ngrams, QIODevice& out);
// Either into the file at path (see writeFile).
void save(const NGrams& ngrams, const QString& path, Format format);

}  // namespace quillon::concordance
