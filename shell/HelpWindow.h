#pragma once
// The program's own help viewer: a window with a QTextBrowser over the
// installed help pages (paths::helpIndex() and the pages and images beside
// it), with "Назад", "Вперед" and "Содержание". It needs no browser or URL
// launcher on the system, so the help always opens. Links inside the help
// are followed in the window; links to the web go to the workbench's openUrl.
//
// Create it with new and a parent (it is a top-level window that the parent
// owns); GUI thread only.

#include <QUrl>
#include <QWidget>
#include <functional>

class QPushButton;
class QTextBrowser;

namespace quillon {

class HelpWindow : public QWidget {
    Q_OBJECT

  public:
    // index: the help's start page (a local file). openExternal opens a link
    // that leads out of the help (http, mailto); it may be empty.
    HelpWindow(const QString& index, std::function<bool(const QUrl&)> openExternal,
               QWidget* parent = nullptr);

    // Shows the start page and brings the window to the front.
    void showIndex();
    // The page shown now.
    QUrl source() const;

  private:
    void followLink(const QUrl& url);

    QUrl index_;
    std::function<bool(const QUrl&)> openExternal_;
    QTextBrowser* browser_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
};

}  // namespace quillon
