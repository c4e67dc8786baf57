/*
 * Maps schema column names and part-of-speech codes to the Russian words a grid shows.
 * columnCaption lowercases the name and looks it up in a fixed table. If that fails, it tries the
 * per-text frequency pattern f_ followed by digits, and otherwise hands the name back unchanged.
 * partOfSpeechTitle looks the code up in its own table and falls back to "код" and the number.
 * Both tables and the pattern are function-local statics, built once on the first call and only
 * read afterwards.
 */
#include "store/ColumnCaptions.h"

#include <QRegularExpression>
#include <map>

namespace quillon::store {

// Several keys share one caption: word1id and word1 both read "Слово 1"; sentence, predlid and
// predid all read "Предложение"; ll and g2 both read "G²". A grid header built from these captions
// cannot tell such columns apart.
QString columnCaption(const QString& column) {
    static const std::map<QString, QString> captions = {
        {QStringLiteral("id"), QStringLiteral("№")},
        {QStringLiteral("name"), QStringLiteral("Название")},
        {QStringLiteral("sdate"), QStringLiteral("Дата")},
        {QStringLiteral("description"), QStringLiteral("Описание")},
        {QStringLiteral("word"), QStringLiteral("Слово")},
        {QStringLiteral("friquency"), QStringLiteral("Частота")},
        {QStringLiteral("norm_friq"), QStringLiteral("Доля")},
        {QStringLiteral("type"), QStringLiteral("Часть речи")},
        {QStringLiteral("sentence"), QStringLiteral("Предложение")},
        {QStringLiteral("word1id"), QStringLiteral("Слово 1")},
        {QStringLiteral("word2id"), QStringLiteral("Слово 2")},
        {QStringLiteral("word1"), QStringLiteral("Слово 1")},
        {QStringLiteral("word2"), QStringLiteral("Слово 2")},
        {QStringLiteral("word1insent"), QStringLiteral("Номер в предложении 1")},
        {QStringLiteral("word2insent"), QStringLiteral("Номер в предложении 2")},
        {QStringLiteral("predlid"), QStringLiteral("Предложение")},
        {QStringLiteral("predid"), QStringLiteral("Предложение")},
        {QStringLiteral("weight"), QStringLiteral("Вес")},
        {QStringLiteral("wordsnumber"), QStringLiteral("Число слов")},
        {QStringLiteral("typeid"), QStringLiteral("Вид результата")},
        {QStringLiteral("result_table"), QStringLiteral("Таблица")},
        {QStringLiteral("textid"), QStringLiteral("Текст")},
        {QStringLiteral("parent1id"), QStringLiteral("Исходный результат 1")},
        {QStringLiteral("parent2id"), QStringLiteral("Исходный результат 2")},
        {QStringLiteral("operid"), QStringLiteral("Операция")},
        {QStringLiteral("categoryid"), QStringLiteral("Раздел")},
        {QStringLiteral("userid"), QStringLiteral("Пользователь")},
        {QStringLiteral("login"), QStringLiteral("Имя пользователя")},
        {QStringLiteral("fxy"), QStringLiteral("f(xy)")},
        {QStringLiteral("fx"), QStringLiteral("f(x)")},
        {QStringLiteral("fy"), QStringLiteral("f(y)")},
        {QStringLiteral("mi"), QStringLiteral("MI")},
        {QStringLiteral("t"), QStringLiteral("t")},
        {QStringLiteral("logdice"), QStringLiteral("logDice")},
        {QStringLiteral("ll"), QStringLiteral("G²")},
        {QStringLiteral("jaccard"), QStringLiteral("Жаккар")},
        {QStringLiteral("fa"), QStringLiteral("f(A)")},
        {QStringLiteral("fb"), QStringLiteral("f(B)")},
        {QStringLiteral("na"), QStringLiteral("N(A)")},
        {QStringLiteral("nb"), QStringLiteral("N(B)")},
        {QStringLiteral("g2"), QStringLiteral("G²")},
        {QStringLiteral("pdiff"), QStringLiteral("%DIFF")},
        {QStringLiteral("logratio"), QStringLiteral("Log Ratio")},
        {QStringLiteral("p"), QStringLiteral("p")},
        {QStringLiteral("textrange"), QStringLiteral("Число текстов")},
        {QStringLiteral("juilland"), QStringLiteral("D Жюйана")},
        {QStringLiteral("dp"), QStringLiteral("DP")},
        {QStringLiteral("dpnorm"), QStringLiteral("DPnorm")},
    };
    // Lowering the name first makes the lookup blind to case: "MI", "Mi" and "mi" all find "MI".
    // Every key in the table is written in lower case, so each one can be reached.
    const QString key = column.toLower();
    const auto it = captions.find(key);
    if (it != captions.end()) {
        return it->second;
    }
    // A dispersion table's frequency in one text: f_ + text id.
    static const QRegularExpression perText(QStringLiteral("^f_(\\d+)$"));
    // This runs only when the table has no entry. For "F_12" the lowered key "f_12" matches, and
    // the caption is "Частота в тексте 12". A name like "f_x" or "f_" does not match and falls
    // through to the unchanged name. The digits are taken as typed, leading zeros included.
    if (const QRegularExpressionMatch m = perText.match(key); m.hasMatch()) {
        return QStringLiteral("Частота в тексте ") + m.captured(1);
    }
    // The original spelling is returned, not the lowered key, so an unknown "MyCol" stays "MyCol".
    return column;
}

QString partOfSpeechTitle(int typeCode) {
    // The titles are stored as UTF-16 literals, and each call builds a new QString from the one it
    // finds.
    static const std::map<int, const char16_t*> titles = {
        {0, u"прочее"},
        {1, u"существительное"},
        {2, u"предлог"},
        {3, u"имя"},
        {4, u"фамилия или отчество"},
        {5, u"прилагательное"},
        {7, u"глагол"},
        {8, u"наречие"},
        {9, u"числительное"},
        {10, u"предикатив"},
        {17, u"союз"},
        {18, u"частица"},
        {19, u"междометие"},
        {20, u"местоимение"},
        {21, u"местоимённое прилагательное"},
        {23, u"географическое название"},
    };
    // A code missing from the table falls back to its number. partOfSpeechTitle(6) gives "код 6",
    // and partOfSpeechTitle(-1) gives "код -1".
    const auto it = titles.find(typeCode);
    return it != titles.end() ? QString::fromUtf16(it->second)
                              : QStringLiteral("код ") + QString::number(typeCode);
}

}  // namespace quillon::store
