/*
 * Finds where a word occurs along each text's token index, and turns text or category names into
 * text ids. dispersionStrips normalises the word once with dispersionKey, then for each id takes
 * the text's name, requires its token table, and walks the non-punctuation rows in id order. It
 * numbers each word unit and keeps the numbers whose normal form matches. textIdByName and
 * textsOfCategory resolve names into the ids that dispersionStrips takes, comparing names with
 * surrounding blanks trimmed. Every failure is thrown as Error.
 */
#include "plots/DispersionPlot.h"

#include <QSqlQuery>

#include "core/Error.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace quillon::plots {
namespace {

// Falls back to the id written as digits when the table is absent or has no row for it, so every
// strip gets a label.
QString textName(store::Store& store, int textId) {
    if (store.tableExists(store::schema::kProccessedTexts)) {
        QSqlQuery query =
            store.exec(QStringLiteral("SELECT name FROM ProccessedTexts WHERE id=?;"), {textId});
        if (query.next()) {
            return query.value(0).toString().trimmed();
        }
    }
    return QString::number(textId);
}

}  // namespace

QString dispersionKey(const QString& word) {
    // Lowering comes before the replacement so that a capital Ё also ends up as е; the same key is
    // applied to each token's norm, so both sides compare alike.
    QString key = word.trimmed().toLower();
    key.replace(QChar(0x0451), QChar(0x0435));
    return key;
}

std::vector<DispersionStrip> dispersionStrips(store::Store& store, const std::vector<int>& textIds,
                                              const QString& word) {
    const QString key = dispersionKey(word);
    std::vector<DispersionStrip> strips;
    for (const int textId : textIds) {
        DispersionStrip strip;
        strip.textId = textId;
        strip.text = textName(store, textId);
        const QString table = store::schema::kTokensPrefix + QString::number(textId);
        if (!store.tableExists(table)) {
            throw Error(QStringLiteral("У текста %1 нет индекса словоупотреблений: проанализируйте "
                                       "его с флажком \"Индекс словоупотреблений\".")
                            .arg(strip.text));
        }
        // Punctuation rows are filtered out here, so place counts word units only, and ORDER BY id
        // keeps the text's order.
        QSqlQuery query = store.exec(QStringLiteral("SELECT norm FROM ") + table +
                                         QStringLiteral(" WHERE type <> ? ORDER BY id;"),
                                     {store::schema::kPunctuation});
        // place advances on every word unit, matched or not: norms "кот", "и", "кот" searched for
        // "кот" give positions 0 and 2 and length 3.
        std::int64_t place = 0;
        while (query.next()) {
            if (dispersionKey(query.value(0).toString()) == key) {
                strip.positions.push_back(place);
            }
            ++place;
        }
        // A text without word units yields length 0 and no positions rather than an error.
        strip.length = place;
        strips.push_back(std::move(strip));
    }
    return strips;
}

int textIdByName(store::Store& store, const QString& name) {
    if (store.tableExists(store::schema::kProccessedTexts)) {
        QSqlQuery query =
            store.exec(QStringLiteral("SELECT id, name FROM ProccessedTexts ORDER BY id;"));
        // Scans in id order, so when several texts share a name the one with the smallest id is
        // returned.
        while (query.next()) {
            if (query.value(1).toString().trimmed() == name.trimmed()) {
                return query.value(0).toInt();
            }
        }
    }
    throw Error(QStringLiteral("Текст %1 не найден среди обработанных.").arg(name.trimmed()));
}

std::vector<int> textsOfCategory(store::Store& store, const QString& name) {
    int category = -1;
    // The first category by id whose trimmed name matches is taken; -1 stays as the not-found
    // mark.
    if (store.tableExists(store::schema::kCategories)) {
        QSqlQuery query =
            store.exec(QStringLiteral("SELECT id, name FROM Categories ORDER BY id;"));
        while (query.next()) {
            if (query.value(1).toString().trimmed() == name.trimmed()) {
                category = query.value(0).toInt();
                break;
            }
        }
    }
    if (category < 0) {
        throw Error(QStringLiteral("Категория %1 не найдена.").arg(name.trimmed()));
    }
    std::vector<int> texts;
    // Without the link table the category simply has no texts; DISTINCT keeps a text linked twice
    // from appearing twice.
    if (store.tableExists(store::schema::kConnect)) {
        QSqlQuery query = store.exec(QStringLiteral("SELECT DISTINCT textId FROM ") +
                                         store.quoted(store::schema::kConnect) +
                                         QStringLiteral(" WHERE categoryId=? ORDER BY textId;"),
                                     {category});
        while (query.next()) {
            texts.push_back(query.value(0).toInt());
        }
    }
    return texts;
}

}  // namespace quillon::plots
