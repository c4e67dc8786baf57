/*
 * Turns a database setting into connection details. fromEnvironment takes the first non-blank
 * value from the QUILLON_DATABASE variable, then the "database" key of the user's INI settings,
 * and otherwise falls back to defaultSqlitePath. parse splits a PostgreSQL URL into host, port,
 * database, user and password, and treats any other value as a SQLite file path. describe renders
 * the result for messages.
 */
#include "store/Settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include "core/Error.h"
#include "core/SystemErrors.h"

namespace quillon::store {

Settings Settings::sqlite(const QString& path) {
    Settings s;
    s.kind = Kind::Sqlite;
    s.path = path;
    return s;
}

Settings Settings::parse(const QString& value) {
    const QString v = value.trimmed();
    if (!v.startsWith(QLatin1String("postgresql://")) &&
        !v.startsWith(QLatin1String("postgres://"))) {
        return sqlite(v);
    }
    const QUrl url(v, QUrl::StrictMode);
    // Drops the leading slash: "/mydb" gives "mydb", while "/a/b" gives "a/b" and is rejected
    // below.
    const QString name = url.path().mid(1);
    const QUrlQuery query(url);
    for (const auto& item : query.queryItems()) {
        // Keys are checked before the URL's validity, so an unknown key is reported even on a
        // malformed URL.
        if (item.first != QLatin1String("host") && item.first != QLatin1String("password_file")) {
            throw Error(QStringLiteral("Неизвестный ключ адреса базы данных: %1").arg(item.first));
        }
    }
    if (!url.isValid() || name.isEmpty() || name.contains(QLatin1Char('/'))) {
        throw Error(QStringLiteral("Неверный адрес базы данных: %1 (ожидается "
                                   "postgresql://пользователь:пароль@сервер:порт/база)")
                        .arg(v));
    }
    Settings s;
    s.kind = Kind::Postgres;
    s.host = url.host();
    if (query.hasQueryItem(QStringLiteral("host"))) {
        s.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    }
    s.port = url.port(5432);
    s.databaseName = name;
    s.user = url.userName();
    s.password = url.password();
    if (query.hasQueryItem(QStringLiteral("password_file"))) {
        const QString path =
            query.queryItemValue(QStringLiteral("password_file"), QUrl::FullyDecoded);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw Error(QStringLiteral("Не удается прочитать файл пароля %1: %2")
                            .arg(path, fileErrorText(file)));
        }
        // Only the first line is read, and it replaces any password in the URL; "secret\r\n"
        // yields "secret".
        s.password =
            QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    }
    return s;
}

QString Settings::defaultSqlitePath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Quillon/textprocessing_db.sqlite"));
}

Settings Settings::fromEnvironment() {
    const QString env = qEnvironmentVariable("QUILLON_DATABASE");
    // A variable holding only spaces counts as unset, so the settings file is consulted.
    if (!env.trimmed().isEmpty()) {
        return parse(env);
    }
    QSettings file(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillon"),
                   QStringLiteral("quillon"));
    const QString configured = file.value(QStringLiteral("database")).toString();
    if (!configured.trimmed().isEmpty()) {
        return parse(configured);
    }
    return sqlite(defaultSqlitePath());
}

QString Settings::describe() const {
    if (kind == Kind::Sqlite) {
        return QStringLiteral("SQLite: %1").arg(path);
    }
    return QStringLiteral("PostgreSQL: %1:%2/%3")
        .arg(host.isEmpty() ? QStringLiteral("(локальный сокет)") : host)
        .arg(port)
        .arg(databaseName);
}

}  // namespace quillon::store
