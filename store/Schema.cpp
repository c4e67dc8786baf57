/*
 * Maps result kind codes to display names, and reads two facts from the schema's column-list
 * strings: the name of each column, and the one column declared as the integer primary key. Both
 * work on the text alone, with no database involved.
 */
#include "store/Schema.h"

#include <QRegularExpression>

#include <array>

namespace quillon::store {

QString kindDisplayName(int typeId) {
    // Indexed by the kind code, 0 to 14.
    static const std::array<const char*, 15> names = {
        "Словник",
        "Словник для сети",
        "Список предложений",
        "Пары слов (номера)",
        "Пары слов (слова)",
        "Пары слов",
        "Сеть",
        "Распределеие частот",
        "Объединение словников по словам",
        "Объединение словников с учетом частей речи",
        "Объединение списков предложений",
        "Меры связи слов",
        "Индекс словоупотреблений",
        "Ключевые слова",
        "Распределение по текстам",
    };
    // Codes outside 0..14, negatives included, give an empty string, which RowsModel shows as the
    // bare number.
    if (typeId < 0 || typeId >= static_cast<int>(names.size())) {
        return {};
    }
    return QString::fromUtf8(names[static_cast<size_t>(typeId)]);
}

namespace schema {

QString integerKeyColumn(const QString& columnList) {
    // The words must be exactly INTEGER NOT NULL PRIMARY KEY with single spaces, so the lists
    // whose id adds UNIQUE before PRIMARY KEY (Results, Categories) give no key column.
    static const QRegularExpression key(
        QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_]*) INTEGER NOT NULL PRIMARY KEY"));
    const QRegularExpressionMatch match = key.match(columnList);
    // Any further PRIMARY KEY after the match also gives an empty result.
    if (!match.hasMatch() ||
        columnList.indexOf(QStringLiteral("PRIMARY KEY"), match.capturedEnd()) >= 0) {
        return QString();
    }
    return match.captured(1);
}

QStringList columnNames(const QString& columnList) {
    QString body = columnList.trimmed();
    if (body.endsWith(u';')) {
        body.chop(1);
    }
    body = body.trimmed();
    // The outer parentheses are stripped only when both are there; kDispersionColumns has none and
    // is split as it stands.
    if (body.startsWith(u'(') && body.endsWith(u')')) {
        body = body.mid(1, body.size() - 2);
    }
    QStringList names;
    // depth counts open parentheses, so a comma inside them does not end a definition.
    int depth = 0;
    QString definition;
    const auto take = [&names, &definition] {
        const QString trimmed = definition.trimmed();
        if (!trimmed.isEmpty()) {
            // The name is the first space-separated word; e.g. "word CHAR(30) NOT NULL" gives
            // word.
            names << trimmed.section(u' ', 0, 0);
        }
        definition.clear();
    };
    for (const QChar c : body) {
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            take();
            continue;
        }
        definition += c;
    }
    take();
    return names;
}

}  // namespace schema
}  // namespace quillon::store
