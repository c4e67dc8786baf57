#include "store/Dialect.h"

#include <QRegularExpression>

namespace quillon::store {
namespace {

class SqliteDialect : public Dialect {
  public:
    QString driver() const override { return QStringLiteral("QSQLITE"); }
    QString tableExistsQuery() const override {
        return QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type='table' AND lower(name)=lower(?)");
    }
    QString secondaryIndexesQuery() const override {
        return QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='index' AND "
            "lower(tbl_name)=lower(?) AND sql IS NOT NULL");
    }
    QString currentDate() const override { return QStringLiteral("date('now','localtime')"); }
    QString quote(const QString& name) const override {
        return QLatin1Char('"') + name + QLatin1Char('"');
    }
    QStringList beginWrite() const override { return {QStringLiteral("BEGIN IMMEDIATE")}; }
    // SQLite has one writer at a time whatever is written.
    QStringList beginPrivateWrite() const override { return beginWrite(); }
    bool fillsTemporaryTables() const override { return true; }
    // A deferred transaction takes no lock of the database file until it
    // writes there, and the temporary tables are no part of the file.
    QStringList beginConnectionWrite() const override { return {QStringLiteral("BEGIN")}; }
    QStringList renameTable(const QString& from, const QString& to) const override {
        return {QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quote(from), quote(to))};
    }
    // SQLite keeps any length in CHAR(n) and any integer in TINYINT.
    QString columns(const QString& columnList) const override { return columnList; }
};

class PostgresDialect : public Dialect {
  public:
    QString driver() const override { return QStringLiteral("QPSQL"); }
    QString tableExistsQuery() const override {
        return QStringLiteral(
            "SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() "
            "AND table_name = lower(?)");
    }
    QString secondaryIndexesQuery() const override {
        return QStringLiteral(
            "SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND "
            "tablename = lower(?) AND indexdef NOT LIKE 'CREATE UNIQUE%'");
    }
    QString currentDate() const override { return QStringLiteral("CURRENT_DATE"); }
    // The database's collation orders text by language rules, which a range
    // of a prefix does not follow; the pattern operator class compares the
    // bytes (and still serves equality).
    QString byteOrderedColumn(const QString& column) const override {
        return column + QStringLiteral(" text_pattern_ops");
    }
    QString byteRange(const QString& column) const override {
        return QStringLiteral("(%1 ~>=~ ? AND %1 ~<~ ?)").arg(column);
    }
    // Unquoted names fold to lower case, so a quoted name is written in lower
    // case to denote the same table.
    QString quote(const QString& name) const override {
        return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
    }
    // One advisory lock serialises the write steps of every Quillon process.
    QStringList beginWrite() const override {
        return {QStringLiteral("BEGIN"), QStringLiteral("SELECT pg_advisory_xact_lock(736170521)")};
    }
    QStringList beginPrivateWrite() const override { return {QStringLiteral("BEGIN")}; }
    QString tryLock(const QString& statement) const override {
        if (statement == QLatin1String("SELECT pg_advisory_xact_lock(736170521)")) {
            return QStringLiteral(
                "SELECT CASE WHEN pg_try_advisory_xact_lock(736170521) THEN 1 ELSE 0 END");
        }
        return {};
    }
    // The primary key's index is named after the table ("<table>_pkey") and
    // would block the next table made under the old name.
    QStringList renameTable(const QString& from, const QString& to) const override {
        return {
            QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quote(from), quote(to)),
            QStringLiteral("ALTER INDEX IF EXISTS %1 RENAME TO %2")
                .arg(quote(from + QStringLiteral("_pkey")), quote(to + QStringLiteral("_pkey")))};
    }
    QString columns(const QString& columnList) const override {
        QString out = columnList;
        static const QRegularExpression chr(QStringLiteral("\\bCHAR\\(\\d+\\)"),
                                            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression tiny(QStringLiteral("\\bTINYINT\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression flt(QStringLiteral("\\bFLOAT\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
        out.replace(chr, QStringLiteral("TEXT"));
        out.replace(tiny, QStringLiteral("INTEGER"));
        out.replace(flt, QStringLiteral("DOUBLE PRECISION"));
        return out;
    }
};

}  // namespace

std::unique_ptr<Dialect> Dialect::create(Settings::Kind kind) {
    if (kind == Settings::Kind::Postgres) {
        return std::make_unique<PostgresDialect>();
    }
    return std::make_unique<SqliteDialect>();
}

}  // namespace quillon::store
