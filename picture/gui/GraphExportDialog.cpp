/*
 * Builds the graph-export dialog and drives one export at a time on the form's shared runner. The
 * constructor sets the controls to the picture's presets and subscribes to the runner's signals.
 * choice and format read the controls, and ButtonWriteClick asks for a path and starts graph::load
 * and graph::writeFile in the background. writing_ marks that the running command is this dialog's
 * own: the progress, status and finished handlers act only while it is set. updateActionState
 * derives every enabled state from writing_ and from whether the runner is busy.
 */
#include "picture/gui/GraphExportDialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "measures/GraphExport.h"
#include "picture/NetworkLayout.h"
#include "shell/Controls.h"
#include "shell/ErrorDisplay.h"
#include "shell/FileDialogs.h"
#include "shell/TForm2.h"
#include "shell/Workbench.h"
#include "store/Schema.h"

namespace quillon {

namespace {

// The preset is clamped into [low, high], e.g. a count of 0 with low 1 shows 1.
QSpinBox* spinBox(QWidget* parent, const char* name, int low, int high, int value) {
    auto* box = named(new QSpinBox(parent), name);
    box->setRange(low, high);
    box->setValue(std::clamp(value, low, high));
    return box;
}

}  // namespace

GraphExportDialog::GraphExportDialog(TForm2& form, int textId, QWidget* parent)
    : QDialog(parent), form_(form), textId_(textId) {
    setObjectName(QStringLiteral("GraphExportDialog"));
    setWindowTitle(QStringLiteral("Экспорт графа"));
    // A default Choice supplies the measure, count and floor the network picture starts with.
    const collocations::Choice preset;  // the picture's defaults

    WholeButton = named(new QRadioButton(QStringLiteral("Вся сеть"), this), "WholeButton");
    StrongestButton =
        named(new QRadioButton(QStringLiteral("Сильнейшие пары, как на картине сети:"), this),
              "StrongestButton");
    WholeButton->setChecked(true);
    MeasureBox = named(new QComboBox(this), "MeasureBox");
    for (const picture::MeasureCaption& m : picture::measureCaptions()) {
        MeasureBox->addItem(m.caption, m.name);
    }
    // findData gives -1 for a measure missing from the list; max falls back to the first entry
    // then.
    MeasureBox->setCurrentIndex(std::max(0, MeasureBox->findData(preset.measure)));
    CountBox = spinBox(this, "CountBox", 1, 10000000, preset.count);
    FloorBox = spinBox(this, "FloorBox", 1, 1000000, preset.minFxy);
    FormatBox = named(new QComboBox(this), "FormatBox");
    // The format is kept as an int in the item data; format() casts it back.
    FormatBox->addItem(QStringLiteral("GraphML"), static_cast<int>(graph::Format::GraphMl));
    FormatBox->addItem(QStringLiteral("GEXF 1.3"), static_cast<int>(graph::Format::Gexf));
    LabelState = named(new QLabel(this), "LabelState");
    LabelState->setWordWrap(true);
    Progress = named(new QProgressBar(this), "Progress");
    Progress->setRange(0, 100);
    Progress->setValue(0);
    ButtonWrite = named(new QPushButton(QStringLiteral("Записать…"), this), "ButtonWrite");
    ButtonStop = named(new QPushButton(QStringLiteral("Остановить"), this), "ButtonStop");
    auto* close = named(new QPushButton(QStringLiteral("Закрыть"), this), "ButtonClose");
    ButtonWrite->setDefault(true);

    auto* strongest = new QFormLayout;
    strongest->setContentsMargins(24, 0, 0, 0);  // under its choice
    strongest->addRow(QStringLiteral("Мера:"), MeasureBox);
    strongest->addRow(QStringLiteral("Пар:"), CountBox);
    strongest->addRow(QStringLiteral("f(xy) не меньше:"), FloorBox);
    auto* format = new QFormLayout;
    format->addRow(QStringLiteral("Формат:"), FormatBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonWrite);
    buttons->addWidget(ButtonStop);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Что записать:"), this));
    layout->addWidget(WholeButton);
    layout->addWidget(StrongestButton);
    layout->addLayout(strongest);
    layout->addLayout(format);
    layout->addWidget(LabelState);
    layout->addWidget(Progress);
    layout->addLayout(buttons);

    // One connection is enough: the two radio buttons are exclusive, so checking either one
    // toggles WholeButton.
    connect(WholeButton, &QRadioButton::toggled, this, &GraphExportDialog::updateActionState);
    connect(ButtonWrite, &QPushButton::clicked, this, &GraphExportDialog::ButtonWriteClick);
    connect(ButtonStop, &QPushButton::clicked, this, &GraphExportDialog::ButtonStopClick);
    connect(close, &QPushButton::clicked, this, &GraphExportDialog::reject);

    // The runner is shared with the form's other commands, which is why each handler below checks
    // writing_ first.
    BackgroundRunner& runner = form_.runner();
    connect(&runner, &BackgroundRunner::runningChanged, this,
            &GraphExportDialog::updateActionState);
    connect(&runner, &BackgroundRunner::progress, this, [this](int maximum, int value) {
        if (writing_) {
            // max keeps a maximum of 0 from making a 0..0 range, which Qt shows as a busy
            // indicator.
            Progress->setRange(0, std::max(maximum, 1));
            Progress->setValue(value);
        }
    });
    connect(&runner, &BackgroundRunner::status, this, [this](const QString& text) {
        if (writing_) {
            LabelState->setText(text);
        }
    });
    // Clears writing_ before updating the controls, so they are enabled again; on success the text
    // is set by the completion lambda in ButtonWriteClick.
    connect(&runner, &BackgroundRunner::finished, this, [this](bool ok, bool cancelled) {
        if (!writing_) {
            return;
        }
        writing_ = false;
        if (!ok) {
            Progress->setValue(0);
            LabelState->setText(cancelled
                                    ? QStringLiteral("Прервано пользователем: файл не записан")
                                    : QStringLiteral("Файл не записан"));
        }
        updateActionState();
    });
    updateActionState();
}

// The whole network maps to nullopt, which is passed to graph::load as is; otherwise the measure
// is the item data, a stored column name.
std::optional<collocations::Choice> GraphExportDialog::choice() const {
    if (WholeButton->isChecked()) {
        return std::nullopt;
    }
    collocations::Choice c;
    c.measure = MeasureBox->currentData().toString();
    c.count = CountBox->value();
    c.minFxy = FloorBox->value();
    return c;
}

graph::Format GraphExportDialog::format() const {
    return static_cast<graph::Format>(FormatBox->currentData().toInt());
}

// The strongest-pair controls need the Strongest choice and no export of this dialog; ButtonWrite
// follows any runner command, ButtonStop only this dialog's.
void GraphExportDialog::updateActionState() {
    const bool strongest = StrongestButton->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{MeasureBox, CountBox, FloorBox}) {
        w->setEnabled(strongest && !writing_);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{WholeButton, StrongestButton, FormatBox}) {
        w->setEnabled(!writing_);
    }
    ButtonWrite->setEnabled(!form_.runner().running());
    ButtonStop->setEnabled(writing_);
}

void GraphExportDialog::ButtonWriteClick() {
    runGuarded(this, [this] {
        // All values are read here on the GUI thread and captured by value, so the background
        // lambda touches no widget.
        const graph::Format chosen = format();
        const QString suffix = graph::fileSuffix(chosen);
        QString path = form_.workbench().fileDialogs().saveFile(
            this, store::schema::kNetworkPrefix + QString::number(textId_) + suffix);
        if (path.isEmpty()) {
            return;
        }
        // A name typed without an extension gets the format's suffix; a name with any extension is
        // kept as typed.
        if (QFileInfo(path).suffix().isEmpty()) {
            path += suffix;
        }
        const std::optional<collocations::Choice> strongest = choice();
        const int textId = textId_;
        Progress->setRange(0, 100);
        Progress->setValue(0);
        LabelState->clear();
        form_.runInBackground(
            [textId, strongest, chosen, path](BackgroundRunner::Context& context) {
                context.sink.log(QStringLiteral("Экспорт графа в файл %1").arg(path));
                const graph::Graph g = graph::load(context.store, textId, strongest, &context.sink);
                graph::writeFile(g, chosen, path, &context.sink);
            },
            [dialog = QPointer<GraphExportDialog>(this), path](bool ok) {
                if (ok && dialog) {
                    dialog->LabelState->setText(QStringLiteral("Записан файл %1").arg(path));
                    messages().information(dialog, QStringLiteral("Файл успешно создан!"));
                }
            });
        // A start refused (another command runs) leaves the dialog idle.
        writing_ = form_.runner().running();
        updateActionState();
    });
}

// Cancels only while the running command is this dialog's, so closing the dialog never stops
// another command.
void GraphExportDialog::ButtonStopClick() {
    if (writing_) {
        form_.runner().cancel();
    }
}

// Closing by the button, Escape or the window frame passes through reject, so each way stops a
// running export first.
void GraphExportDialog::reject() {
    ButtonStopClick();
    QDialog::reject();
}

}  // namespace quillon
