/*
 * Routes every message to the user through one MessageDisplay. messages() returns the display set
 * last, or otherwise a set of QMessageBox wrappers titled with the application name. runGuarded
 * turns an error escaping a command into a critical message on that display.
 */
#include "shell/ErrorDisplay.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "core/CommandSink.h"
#include "core/Error.h"

namespace quillon {

namespace {

QString title() {
    const QString name = QApplication::applicationName();
    // An application with no name set gets "Quillon" as the box title.
    return name.isEmpty() ? QStringLiteral("Quillon") : name;
}

class MessageBoxes : public MessageDisplay {
  public:
    void information(QWidget* parent, const QString& text) override {
        QMessageBox::information(parent, title(), text);
    }
    void critical(QWidget* parent, const QString& text) override {
        QMessageBox::critical(parent, title(), text);
    }
    bool question(QWidget* parent, const QString& text) override {
        // Only an explicit Yes counts as yes; any other answer returns false.
        return QMessageBox::question(parent, title(), text) == QMessageBox::Yes;
    }
};

MessageDisplay* current = nullptr;

}  // namespace

MessageDisplay& messages() {
    // Built on the first call and kept until program exit, so setMessageDisplay(nullptr) falls
    // back here without creating anything.
    static MessageBoxes boxes;
    return current ? *current : boxes;
}

void setMessageDisplay(MessageDisplay* display) {
    current = display;
}

bool runGuarded(QWidget* parent, const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const Cancelled&) {
        // Stopped by the user, who was told so where it was stopped.
    } catch (const Error& error) {
        messages().critical(parent, error.message());
    } catch (const std::exception& error) {
        messages().critical(parent, QString::fromLocal8Bit(error.what()));
    }
    return false;
}

}  // namespace quillon
