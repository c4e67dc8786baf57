/*
 * Builds a separate help window: back, forward and contents buttons above a QTextBrowser, whose
 * history signals enable the first two buttons. The browser opens no links itself. Each clicked
 * anchor goes to followLink, which resolves it against the current page and either shows it in the
 * window or passes it to the openExternal callback.
 */
#include "shell/HelpWindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "shell/Controls.h"

namespace quillon {

HelpWindow::HelpWindow(const QString& index, std::function<bool(const QUrl&)> openExternal,
                       QWidget* parent)
    : QWidget(parent, Qt::Window),
      index_(QUrl::fromLocalFile(index)),
      openExternal_(std::move(openExternal)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Справка Quillon"));
    // Closing this window never counts toward quitting the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(820, 640);

    back_ = named(new QPushButton(QStringLiteral("Назад")), "helpBack");
    forward_ = named(new QPushButton(QStringLiteral("Вперед")), "helpForward");
    auto* home = named(new QPushButton(QStringLiteral("Содержание")), "helpHome");
    browser_ = named(new QTextBrowser, "helpBrowser");
    // Links are handled here: pages of the help in the window, the rest outside.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    // Relative page and image names resolve against the folder of the index.
    browser_->setSearchPaths({QFileInfo(index).absolutePath()});

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back_);
    buttons->addWidget(forward_);
    buttons->addWidget(home);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);

    // There is no history yet. The backward/forwardAvailable signals turn these buttons on later.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(home, &QPushButton::clicked, this, &HelpWindow::showIndex);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
}

void HelpWindow::showIndex() {
    browser_->setSource(index_);
    show();
    raise();
    activateWindow();
}

QUrl HelpWindow::source() const {
    return browser_->source();
}

void HelpWindow::followLink(const QUrl& url) {
    const QUrl target = browser_->source().resolved(url);
    // Local files and links without a scheme stay in the browser. Anything else, such as http,
    // goes to the callback, and it is dropped when no callback was given.
    if (target.isLocalFile() || target.scheme().isEmpty()) {
        browser_->setSource(target);
    } else if (openExternal_) {
        openExternal_(target);
    }
}

}  // namespace quillon
