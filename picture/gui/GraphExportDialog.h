#pragma once
// "Экспорт графа" of one text: writes its word network as a GraphML or GEXF
// 1.3 file (measures/GraphExport.h).
//
// What is written: the whole network (WholeButton "Вся сеть", the default)
// or the strongest pairs (StrongestButton "Сильнейшие пары"), chosen as the
// network picture chooses them: the measure (MeasureBox, the picture's
// measures in its order), how many pairs (CountBox) and the least f(xy)
// (FloorBox), with the picture's defaults. FormatBox chooses GraphML or GEXF.
//
// ButtonWrite "Записать…" asks for the file through the workbench's file
// dialogs (the format's suffix added when the name has none) and runs the
// export as a command of the window's runner: the dialog's bar (Progress)
// and its line (LabelState) follow the command, ButtonStop "Остановить"
// stops it as "Отмена" does, and so does closing the dialog. A stopped or
// failed export leaves no file under the name. A finished one says "Файл
// успешно создан!" and names the file in LabelState; an error is shown as
// the runner shows errors.
//
// ButtonWrite is off while any command of the runner runs, ButtonStop on only
// while the dialog's own export runs. GUI thread only; the form must outlive
// the dialog.

#include <QDialog>
#include <optional>

#include "measures/Collocations.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace quillon {

class TForm2;
namespace graph {
enum class Format;
}

class GraphExportDialog : public QDialog {
    Q_OBJECT

  public:
    GraphExportDialog(TForm2& form, int textId, QWidget* parent = nullptr);

    // The choice the controls make: nothing for the whole network.
    std::optional<collocations::Choice> choice() const;
    graph::Format format() const;
    int textId() const { return textId_; }
    // Whether the dialog's own export runs.
    bool writing() const { return writing_; }

  public slots:
    void ButtonWriteClick();
    void ButtonStopClick();
    void updateActionState();
    // Stops a running export before closing.
    void reject() override;

  private:
    void finished(bool ok, const QString& path);

    TForm2& form_;
    const int textId_;
    bool writing_ = false;
    QRadioButton* WholeButton = nullptr;
    QRadioButton* StrongestButton = nullptr;
    QComboBox* MeasureBox = nullptr;
    QSpinBox* CountBox = nullptr;
    QSpinBox* FloorBox = nullptr;
    QComboBox* FormatBox = nullptr;
    QLabel* LabelState = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* ButtonWrite = nullptr;
    QPushButton* ButtonStop = nullptr;
};

}  // namespace quillon
