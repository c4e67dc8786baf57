/*
 * Turns one field value into its row-line text. fieldText picks a form by the value's type: floats
 * through formatGeneral, dates in the locale's short format, anything else by toString, and NULL
 * as empty. appendField adds the two blanks after the text. TypeName only forwards to the schema's
 * kind names.
 */
#include "results/ResultKinds.h"

#include <QDate>
#include <QDateTime>

#include "core/NumberFormat.h"
#include "store/Schema.h"

namespace quillon::browse {

QString TypeName(int kind) {
    return store::kindDisplayName(kind);
}

QString fieldText(const QVariant& value, const QLocale& locale) {
    if (value.isNull()) {
        return {};
    }
    switch (value.typeId()) {
        case QMetaType::Double:
            return formatGeneral(value.toDouble(), locale);
        case QMetaType::Float:
            return formatGeneral(value.toFloat(), locale);
        case QMetaType::QDate:
            return locale.toString(value.toDate(), QLocale::ShortFormat);
        case QMetaType::QDateTime:
            return locale.toString(value.toDateTime(), QLocale::ShortFormat);
        default:
            return value.toString();
    }
}

// A NULL still adds the two blanks, so the fields after it keep their places; integers and strings
// skip fieldText's switch.
void appendField(QString& line, const QVariant& value, const QLocale& locale) {
    if (value.isNull()) {
        line += QLatin1String("  ");
        return;
    }
    switch (value.typeId()) {
        case QMetaType::LongLong:
            line += QString::number(value.toLongLong());
            break;
        case QMetaType::Int:
            line += QString::number(value.toInt());
            break;
        case QMetaType::QString:
            line += value.toString();
            break;
        default:
            line += fieldText(value, locale);
            break;
    }
    line += QLatin1String("  ");
}

}  // namespace quillon::browse
