#pragma once
// The network picture window of one text: its strongest pairs
// (NetworkLayout.h) drawn in a QGraphicsView "View": node size by word
// frequency, edge width by the measure, colour by community. The wheel zooms,
// dragging pans, hovering a word or a line shows its numbers.
//
// Controls (object names for tests): MeasureBox (the measure, logDice
// first), CountBox (how many pairs, N), FloorBox (the least f(xy)); a change
// of any of them draws the picture again. A window opened on a focus word
// has FocusBox "Только пары слова «…»", checked: unchecked, the picture
// shows the strongest pairs of the whole text. ButtonPng "Сохранить PNG" and
// ButtonSvg "Сохранить SVG" ask for a file through the workbench's file
// dialogs and write the whole scene. A click on a word shows the sentences
// of the text holding it (collocations::examplesOf) in the pane Examples, titled
// by LabelExamples.
//
// What is enabled is decided in one place (updateActionState): the controls
// that redraw the picture, in a window made by open(), only while no command
// runs on its window's runner (a redraw may have to count the measures again,
// which would be refused). Saving writes the scene as shown and, like the
// examples, does not depend on a run.
//
// The window reads the store and the file dialogs through the workbench at
// each use; the workbench must outlive it. The constructor draws the first
// picture and throws quillon::Error when it cannot (a text without pairs);
// later failures (a redraw, an unwritable file) are shown by the message
// display and leave the window as it was. A window made by open() that is
// redrawn after a new analysis of its text dropped the measures counts them
// again in the background first. savePng/saveSvg throw Error naming
// a file that cannot be written. GUI thread only.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "picture/NetworkLayout.h"

class QCheckBox;
class QComboBox;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QPushButton;
class QSpinBox;
class QTextEdit;

namespace quillon {

class TForm2;
class Workbench;

// Calls then on the GUI thread once the text's association measures are
// stored: at once when they are, else after counting them on form's
// background runner. then runs guarded, with errors shown over context, and
// not at all when context is gone meanwhile or the count failed or was
// cancelled (its error is shown as the runner shows errors).
void whenMeasuresStored(TForm2& form, int textId, QWidget* context,
                        const std::function<void()>& then);

class NetworkWindow : public QWidget {
    Q_OBJECT

  public:
    // Opens the picture of text textId in a window of its own beside parent
    // (deleted when closed), named "NetworkWindow", once the text's measures
    // are stored (whenMeasuresStored). Errors are shown by the message
    // display.
    static void open(TForm2& form, int textId, const picture::Choice& choice, QWidget* parent);

    // The picture of text textId by choice (its measure, count and floor
    // preset the controls; a focus word stays for every redraw).
    NetworkWindow(Workbench& workbench, int textId, const picture::Choice& choice = {},
                  QWidget* parent = nullptr);

    void savePng(const QString& path) const;
    void saveSvg(const QString& path) const;
    QGraphicsScene* scene() const { return scene_; }
    // What is drawn now, and the choice the controls make.
    const picture::Picture& shown() const { return picture_; }
    picture::Choice choice() const;
    // How many of the most frequent words are named on the picture (the
    // others by their tooltip).
    static constexpr std::size_t kLabelledWords = 30;

  public slots:
    void redraw();          // draws the controls' choice
    void ButtonPngClick();  // Сохранить PNG
    void ButtonSvgClick();  // Сохранить SVG
    void showExamples(const QString& word);
    // Derives the enabled state of the controls and buttons (see above).
    void updateActionState();

  signals:
    void wordClicked(const QString& word);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void fitPicture();  // the whole picture in the view
    void drawNow();
    void drawScene();
    QString askPath(const QString& preset, const QString& suffix);

    Workbench& workbench_;
    // The window that opened it (open()): a redraw whose measures are gone
    // (a new analysis of the text) counts them again on its runner.
    QPointer<TForm2> form_;
    const int textId_;
    const QString focus_;
    picture::Picture picture_;
    QGraphicsScene* scene_ = nullptr;
    QGraphicsView* view_ = nullptr;
    QComboBox* MeasureBox = nullptr;
    QSpinBox* CountBox = nullptr;
    QSpinBox* FloorBox = nullptr;
    QCheckBox* FocusBox = nullptr;
    QPushButton* ButtonPng = nullptr;
    QPushButton* ButtonSvg = nullptr;
    QLabel* LabelExamples = nullptr;
    QTextEdit* Examples = nullptr;
};

}  // namespace quillon
