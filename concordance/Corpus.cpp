/*
 * Resolves the texts a concordance or n-gram count runs over from the ProccessedTexts, Categories
 * and category link tables, checks that each has its tokens_ table, and writes export files.
 * textByName and textsOfCategory compare names with blanks trimmed on both sides and throw Error
 * when nothing matches. requireTokenIndex belongs before any token table is read, and writeFile
 * wraps both export writers.
 */
#include "concordance/Corpus.h"

#include <QSaveFile>
#include <QSqlQuery>
#include <QVariant>

#include "store/Schema.h"

namespace quillon::concordance {

Text textByName(store::Store& store, const QString& name) {
    // Without this table no text can exist, so the name is reported as not found instead of
    // letting the query fail.
    if (!store.tableExists(store::schema::kProccessedTexts)) {
        throw Error(QStringLiteral("Текст не найден: ") + name.trimmed());
    }
    QSqlQuery q = store.exec(QStringLiteral("SELECT id, name FROM ProccessedTexts ORDER BY id"));
    // Rows come by id, so when two texts share a trimmed name the one with the smaller id is
    // returned.
    while (q.next()) {
        if (q.value(1).toString().trimmed() == name.trimmed()) {
            return {q.value(0).toInt(), q.value(1).toString().trimmed()};
        }
    }
    throw Error(QStringLiteral("Текст не найден: ") + name.trimmed());
}

QStringList categoryNames(store::Store& store) {
    QStringList names;
    if (!store.tableExists(store::schema::kCategories)) {
        return names;
    }
    QSqlQuery q = store.exec(QStringLiteral("SELECT name FROM Categories ORDER BY id"));
    while (q.next()) {
        names << q.value(0).toString().trimmed();
    }
    return names;
}

std::vector<Text> textsOfCategory(store::Store& store, const QString& category) {
    const QString wanted = category.trimmed();
    int categoryId = -1;
    // Both tables are needed; if either is missing, the category counts as unknown and the
    // not-found error below is thrown.
    if (store.tableExists(store::schema::kCategories) &&
        store.tableExists(store::schema::kConnect)) {
        QSqlQuery q = store.exec(QStringLiteral("SELECT id, name FROM Categories ORDER BY id"));
        while (q.next()) {
            if (q.value(1).toString().trimmed() == wanted) {
                categoryId = q.value(0).toInt();
                // The first category by id with the wanted name wins.
                break;
            }
        }
    }
    if (categoryId < 0) {
        throw Error(QStringLiteral("Раздел не найден: ") + wanted);
    }
    std::vector<Text> texts;
    // DISTINCT keeps one row per text when it is linked to the category more than once.
    QSqlQuery q = store.exec(
        QStringLiteral("SELECT DISTINCT p.id, p.name FROM ") +
            store.quoted(store::schema::kConnect) +
            QStringLiteral(" c JOIN ProccessedTexts p ON p.id = c.textId WHERE c.categoryId = ? "
                           "ORDER BY p.id"),
        {categoryId});
    while (q.next()) {
        texts.push_back({q.value(0).toInt(), q.value(1).toString().trimmed()});
    }
    if (texts.empty()) {
        throw Error(QStringLiteral("В разделе нет текстов: ") + wanted);
    }
    return texts;
}

QString tokensTable(int textId) {
    return store::schema::kTokensPrefix + QString::number(textId);
}

bool hasTokenIndex(store::Store& store, int textId) {
    return store.tableExists(tokensTable(textId));
}

void requireTokenIndex(store::Store& store, const std::vector<Text>& texts) {
    QStringList missing;
    // Every text is checked before throwing, so one message names all the texts that lack an
    // index, joined by commas.
    for (const Text& text : texts) {
        if (!hasTokenIndex(store, text.id)) {
            missing << text.name;
        }
    }
    if (!missing.isEmpty()) {
        throw Error(QStringLiteral("Нет индекса словоупотреблений для текстов: ") +
                    missing.join(QStringLiteral(", ")) +
                    QStringLiteral(". Выполните \"Полный анализ\" с флажком \"Индекс "
                                   "словоупотреблений\" (quillon-batch analyse --tokens)."));
    }
}

Format formatOfPath(const QString& path) {
    return path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? Format::Csv : Format::Rows;
}

void writeFile(const QString& path, const std::function<void(QIODevice&)>& write) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Error(QStringLiteral("Не удалось создать файл ") + path + QStringLiteral(": ") +
                    file.errorString());
    }
    try {
        // An Error from the writer discards the temporary file and is rethrown with the path
        // added, leaving any file already at path untouched.
        write(file);
    } catch (const Error& e) {
        file.cancelWriting();
        throw Error(QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(": ") +
                    e.message());
    }
    // Only commit replaces the target, and a failed commit is reported with the device's reason.
    if (!file.commit()) {
        throw Error(QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(": ") +
                    file.errorString());
    }
}

}  // namespace quillon::concordance
