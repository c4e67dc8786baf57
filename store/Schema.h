#pragma once
// Every table of the database: names, column lists and the result kinds.
// Column lists are written as the program has always written them (SQL
// Server types); Dialect::columns turns them into the database's own.

#include <QString>
#include <QStringList>

namespace quillon::store {

// Result kinds: the typeId of a Results row.
enum ResultKind : int {
    KindWordsAll = 0,
    KindWordsNetwork = 1,
    KindSentences = 2,
    KindPairNumbers = 3,
    KindPairWords = 4,
    KindPares = 5,
    KindNetwork = 6,
    KindFrequency = 7,
    KindUnionWords = 8,
    KindUnionWordsTypes = 9,
    KindUnionSentences = 10,
    KindCollocations = 11,
    KindTokens = 12,
    KindKeywords = 13,
    KindDispersion = 14,
};

// The display name of a kind ("Словник", ...); empty for an unknown code.
QString kindDisplayName(int typeId);

namespace schema {

// The column names of a column list as written below, in order: the first
// word of each comma-separated column definition ("(id INTEGER ..., word
// CHAR(30) ...)" gives id, word). The column lists are the one source of the
// names; writers and readers take them from here.
QStringList columnNames(const QString& columnList);

// The column a column list declares "INTEGER NOT NULL PRIMARY KEY", when it is
// the list's only primary key: the table's own integer key (on SQLite, the
// rowid); empty otherwise.
QString integerKeyColumn(const QString& columnList);

inline const QString kResults = QStringLiteral("Results");
inline const QString kResultsColumns = QStringLiteral(
    "(id INTEGER NOT NULL UNIQUE PRIMARY KEY, name CHAR(200) NOT NULL, textId INTEGER NOT NULL, "
    "typeId INTEGER NOT NULL, parent1Id INTEGER NOT NULL, parent2Id INTEGER NOT NULL, "
    "operId INTEGER NOT NULL)");

inline const QString kProccessedTexts = QStringLiteral("ProccessedTexts");
inline const QString kProccessedTextsColumns = QStringLiteral(
    "(id INTEGER NOT NULL PRIMARY KEY, name CHAR(200) NOT NULL, sdate DATE NOT NULL, "
    "description CHAR(200) NOT NULL)");

inline const QString kCategories = QStringLiteral("Categories");
inline const QString kCategoriesColumns = QStringLiteral(
    "(id INTEGER NOT NULL UNIQUE PRIMARY KEY, name CHAR(200) NOT NULL, sdate DATE NOT NULL, "
    "description CHAR(200) NOT NULL);");

inline const QString kConnect = QStringLiteral("Connect");
inline const QString kConnectColumns = QStringLiteral(
    "(categoryId INTEGER NOT NULL, textId INTEGER NOT NULL, userId INTEGER NOT NULL)");

// Accounts: login is unique; pass holds only a salted slow hash
// (libsodium crypto_pwhash_str), never the password itself.
inline const QString kUsers = QStringLiteral("Users");
inline const QString kUsersColumns = QStringLiteral(
    "(id INTEGER NOT NULL PRIMARY KEY, login CHAR(200) NOT NULL UNIQUE, pass CHAR(200) NOT NULL)");

// Per-text result tables: prefix + text id.
inline const QString kWordsAllPrefix = QStringLiteral("words_all_");
inline const QString kWordsNetworkPrefix = QStringLiteral("words_network_");
inline const QString kSentencesPrefix = QStringLiteral("sentences_");
inline const QString kParesPrefix = QStringLiteral("pares_");
inline const QString kNetworkPrefix = QStringLiteral("network_");
inline const QString kWordsFriquencyPrefix = QStringLiteral("words_friquency_");
// Computed on request from a text's pairs and network (never by the analysis).
inline const QString kCollocationsPrefix = QStringLiteral("collocations_");
// The association measures of a text's word pairs (measures/Collocations.h).
inline const QString kCollocationsColumns = QStringLiteral(
    "(id INTEGER NOT NULL PRIMARY KEY, word1 CHAR(30) NOT NULL, word2 CHAR(30) NOT NULL, "
    "weight INTEGER, fxy INTEGER NOT NULL, fx INTEGER NOT NULL, fy INTEGER NOT NULL, "
    "mi FLOAT NOT NULL, t FLOAT NOT NULL, logdice FLOAT NOT NULL, ll FLOAT NOT NULL, "
    "jaccard FLOAT NOT NULL)");
// The token index (chosen in "Параметры анализа", off by default).
inline const QString kTokensPrefix = QStringLiteral("tokens_");

// Corpus comparison (comparison/): the keywords of a study vocabulary against
// a reference one (keywords_ + study id + "_" + reference id), and the
// dispersion of the words of a category's texts (dispersion_ + category id).
inline const QString kKeywordsPrefix = QStringLiteral("keywords_");
inline const QString kDispersionPrefix = QStringLiteral("dispersion_");
inline const QString kKeywordsColumns = QStringLiteral(
    "(id INTEGER NOT NULL PRIMARY KEY, word CHAR(200) NOT NULL, type INTEGER NOT NULL, "
    "fa INTEGER NOT NULL, fb INTEGER NOT NULL, na INTEGER NOT NULL, nb INTEGER NOT NULL, "
    "g2 FLOAT NOT NULL, pdiff FLOAT NOT NULL, logratio FLOAT NOT NULL, p FLOAT NOT NULL)");
// The fixed columns of a dispersion table; one column f_ + text id per text
// of the category follows them (the word's frequency in that text).
inline const QString kDispersionColumns = QStringLiteral(
    "id INTEGER NOT NULL PRIMARY KEY, word CHAR(200) NOT NULL, type INTEGER NOT NULL, "
    "friquency INTEGER NOT NULL, textrange INTEGER NOT NULL, juilland FLOAT, "
    "dp FLOAT NOT NULL, dpnorm FLOAT");

inline const QString kWordsColumns = QStringLiteral(
    "(id INTEGER NOT NULL PRIMARY KEY, word CHAR(30) NOT NULL, friquency INTEGER NOT NULL, "
    "type TINYINT NOT NULL, norm_friq FLOAT);");
inline const QString kSentencesColumns =
    QStringLiteral("(id INTEGER NOT NULL PRIMARY KEY, sentence TEXT NOT NULL);");
inline const QString kParesColumns = QStringLiteral(
    "(id INTEGER NOT NULL PRIMARY KEY, word1Id CHAR(30) NOT NULL, word2Id CHAR(30) NOT NULL, "
    "word1InSent TINYINT NOT NULL, word2InSent TINYINT NOT NULL, predlId INTEGER NOT NULL);");
inline const QString kNetworkColumns = QStringLiteral(
    "(id INTEGER NOT NULL PRIMARY KEY, word1Id CHAR(30) NOT NULL, word2Id CHAR(30) NOT NULL, "
    "weight TINYINT NOT NULL);");
inline const QString kWordsFriquencyColumns = QStringLiteral(
    "(id INTEGER NOT NULL PRIMARY KEY, friquency INTEGER NOT NULL, wordsnumber INTEGER NOT NULL);");

// One row per unit of the text that is not a run of blanks, in text order:
// sentId the sentence (1 for the first, as in sentences_), posInSent the
// unit's place in it (from 1, blanks not counted), form the unit as written,
// norm the normal form of its chosen reading (for a word without a reading its
// small-letter form with е for ё; for punctuation the unit itself), type the
// part-of-speech code of that reading (kNoReading, kPunctuation otherwise),
// byteOffset where the unit starts in the text's Windows-1251 bytes (which is
// also its character index in the text as shown).
inline const QString kTokensColumns = QStringLiteral(
    "(id INTEGER NOT NULL PRIMARY KEY, sentId INTEGER NOT NULL, posInSent INTEGER NOT NULL, "
    "form CHAR(200) NOT NULL, norm CHAR(200) NOT NULL, type INTEGER NOT NULL, "
    "byteOffset INTEGER NOT NULL);");
// The type of a word (or number) without a dictionary reading, and of a unit
// of punctuation.
inline constexpr int kNoReading = -1;
inline constexpr int kPunctuation = -2;

// Union tables (operations on results).
inline const QString kUnion1Columns =
    QStringLiteral("(id INTEGER NOT NULL PRIMARY KEY, word CHAR(200) NOT NULL)");
inline const QString kUnion2Columns = QStringLiteral(
    "(id INTEGER NOT NULL PRIMARY KEY, word CHAR(200) NOT NULL, type INTEGER NOT NULL)");
inline const QString kUnion3Columns =
    QStringLiteral("(id INTEGER NOT NULL PRIMARY KEY, sentence TEXT NOT NULL)");

}  // namespace schema
}  // namespace quillon::store
