// quillon-users: adds, lists and removes the accounts that may log in to
// Quillon, and changes their passwords. It uses the same database setting as
// the program (QUILLON_DATABASE, the settings file, or the embedded default),
// or the one given with --database.
//
//   quillon-users [--database VALUE] add LOGIN
//   quillon-users [--database VALUE] list
//   quillon-users [--database VALUE] remove LOGIN
//   quillon-users [--database VALUE] passwd LOGIN
//
// It speaks Russian like the program; a login is never printed raw (a
// character that is not printable is shown as U+XXXX).
//
// Passwords are read from the terminal without echo and asked twice; when
// the input is not a terminal, the first line of the input is the password.

#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "core/Error.h"
#include "store/Accounts.h"
#include "store/Settings.h"
#include "store/Store.h"

namespace {

using namespace quillon;

const char* const kUsage =
    "Использование: quillon-users [--database БАЗА] КОМАНДА\n"
    "  add ЛОГИН      добавить учетную запись (пароль спрашивается дважды)\n"
    "  list           перечислить учетные записи\n"
    "  remove ЛОГИН   удалить учетную запись\n"
    "  passwd ЛОГИН   сменить пароль\n"
    "БАЗА - путь к файлу SQLite или адрес postgresql://пользователь@сервер:порт/база;\n"
    "без --database - та же база данных, что у программы quillon.\n";

int usage(const QString& problem = {}) {
    if (!problem.isEmpty()) {
        std::cerr << "quillon-users: " << problem.toStdString() << '\n';
    }
    std::cerr << kUsage;
    return 2;
}

std::optional<std::string> readLine(const char* prompt, bool terminal) {
    if (terminal) {
        std::cerr << prompt << std::flush;
    }
    termios saved{};
    const bool hide = terminal && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    if (hide) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << '\n';
    }
    if (!ok) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

QString readPassword() {
    const bool terminal = isatty(STDIN_FILENO) != 0;
    const std::optional<std::string> first = readLine("Пароль: ", terminal);
    if (!first) {
        throw Error(QStringLiteral("Пароль не введен."));
    }
    if (terminal) {
        const std::optional<std::string> second = readLine("Повторите пароль: ", terminal);
        if (!second || *second != *first) {
            throw Error(QStringLiteral("Пароли не совпадают."));
        }
    }
    return QString::fromStdString(*first);
}

std::string shown(const QString& login) {
    return store::accounts::shownLogin(login).toStdString();
}

int run(QStringList args) {
    if (args.size() == 1 &&
        (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        std::cout << kUsage;
        return 0;
    }
    store::Settings settings = store::Settings::fromEnvironment();
    if (!args.isEmpty() && args[0] == QLatin1String("--database")) {
        if (args.size() < 2 || args[1].isEmpty()) {
            return usage(QStringLiteral("после --database нужна база данных"));
        }
        settings = store::Settings::parse(args[1]);
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        return usage(QStringLiteral("не указана команда"));
    }
    const QString command = args[0];
    const bool withLogin = command == "add" || command == "remove" || command == "passwd";
    if (!withLogin && command != "list") {
        return usage(
            QStringLiteral("неизвестная команда «%1»").arg(store::accounts::shownLogin(command)));
    }
    if ((withLogin && args.size() != 2) || (command == "list" && args.size() != 1)) {
        return usage(withLogin ? QStringLiteral("команде %1 нужен один логин").arg(command)
                               : QStringLiteral("у команды list нет аргументов"));
    }
    const QString login = withLogin ? store::accounts::normalLogin(args[1]) : QString();

    if (command == "add") {
        // Refused before the password is asked for.
        const QString problem = store::accounts::loginProblem(login);
        if (!problem.isEmpty()) {
            throw Error(QStringLiteral("логин «%1» не подходит: %2")
                            .arg(store::accounts::shownLogin(login), problem));
        }
    }
    store::Store store(settings);
    if (command == "list") {
        for (const store::accounts::Account& account : store::accounts::list(store)) {
            // A login stored before logins were checked cannot forge a line.
            std::cout << account.id << '\t'
                      << store::accounts::shownLogin(account.login).toStdString() << '\n';
        }
    } else if (command == "add") {
        const int id = store::accounts::create(store, login, readPassword());
        std::cout << "Учетная запись " << shown(login) << " создана (id " << id << ").\n";
    } else if (command == "remove") {
        store::accounts::remove(store, login);
        std::cout << "Учетная запись " << shown(login) << " удалена.\n";
    } else {
        store::accounts::changePassword(store, login, readPassword());
        std::cout << "Пароль учетной записи " << shown(login) << " изменен.\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return run(QCoreApplication::arguments().mid(1));
    } catch (const Error& error) {
        std::cerr << "quillon-users: " << error.message().toStdString() << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "quillon-users: недостаточно памяти\n";
    } catch (const std::exception& error) {
        std::cerr << "quillon-users: непредвиденная ошибка (" << error.what() << ")\n";
    }
    return 1;
}
