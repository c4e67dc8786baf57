#include "letters/gui/LettersPanel.h"

#include <QAction>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>

#include "core/Error.h"
#include "letters/LetterPlots.h"
#include "letters/LettersCommands.h"
#include "letters/StatisticsView.h"
#include "plots/Charts.h"
#include "plots/gui/PlotPanel.h"
#include "shell/Controls.h"
#include "shell/ErrorDisplay.h"
#include "shell/Guarded.h"
#include "shell/TForm2.h"
#include "shell/Workbench.h"

namespace quillon {

namespace {

// The statistics areas shown in the window's two read-only text areas, as
// plain text (a line is never taken for markup). The saved form of the output
// is kept while the area shows what was set; once anything else has been put
// there, the area's own lines are the saved ones.
class WidgetAreas : public letters::StatisticsView {
  public:
    WidgetAreas(TForm2& form, QTextEdit* output, QTextEdit* message)
        : form_(form), output_(output), message_(message) {}

    using letters::StatisticsView::setAreas;
    void setAreas(const QStringList& message, const QStringList& output,
                  const QStringList& saved) override {
        message_->setPlainText(message.join(QLatin1Char('\n')));
        output_->setPlainText(output.join(QLatin1Char('\n')));
        shown_ = output_->toPlainText();
        saved_ = saved;
    }
    void addMessageLine(const QString& line) override { addLine(message_, line); }
    void addOutputLine(const QString& line) override {
        const bool kept = output_->toPlainText() == shown_;
        addLine(output_, line);
        if (kept) {
            shown_ = output_->toPlainText();
            saved_ << line;
        }
    }
    QStringList outputLines() const override {
        const QString text = output_->toPlainText();
        if (text == shown_)
            return saved_;
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    void notify(const QString& text) override { messages().information(&form_, text); }

  private:
    static void addLine(QTextEdit* area, const QString& line) {
        const bool empty = area->document()->isEmpty();
        QTextCursor cursor(area->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(empty ? line : QLatin1Char('\n') + line);
    }

    TForm2& form_;
    QTextEdit* output_;
    QTextEdit* message_;
    QString shown_;
    QStringList saved_;
};

// The statistics areas as a command on the runner's worker sees them: each
// change is kept here (so outputLines() answers without the widgets) and
// handed to the window's areas on the GUI thread, in order with the sink's
// reports. A notice is shown there without stopping the command.
class QueuedAreas : public letters::StatisticsView {
  public:
    QueuedAreas(QObject& guiContext, letters::StatisticsView& shown)
        : context_(guiContext), shown_(shown), output_(shown.outputLines()) {}

    using letters::StatisticsView::setAreas;
    void setAreas(const QStringList& message, const QStringList& output,
                  const QStringList& saved) override {
        output_ = saved;
        post([message, output, saved](letters::StatisticsView& v) {
            v.setAreas(message, output, saved);
        });
    }
    void addMessageLine(const QString& line) override {
        post([line](letters::StatisticsView& v) { v.addMessageLine(line); });
    }
    void addOutputLine(const QString& line) override {
        output_ << line;
        post([line](letters::StatisticsView& v) { v.addOutputLine(line); });
    }
    QStringList outputLines() const override { return output_; }
    void notify(const QString& text) override {
        post([text](letters::StatisticsView& v) { v.notify(text); });
    }

  private:
    template <typename Change>
    void post(Change change) {
        letters::StatisticsView* shown = &shown_;
        QMetaObject::invokeMethod(
            &context_, [shown, change] { change(*shown); }, Qt::QueuedConnection);
    }

    QObject& context_;
    letters::StatisticsView& shown_;
    QStringList output_;
};

}  // namespace

LettersPanel::LettersPanel(TForm2& form) : form_(form), workbench_(form.workbench()) {
    setObjectName(QStringLiteral("Statistics"));
    RichEdit1 = textArea(this, "RichEdit1", true);
    RichEdit2 = textArea(this, "RichEdit2", true);
    RichEdit1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    plots_ = new plots::PlotPanel(workbench_);
    plots_->hide();
    auto* top = new QSplitter(Qt::Horizontal);
    top->setChildrenCollapsible(false);
    top->addWidget(RichEdit1);
    top->addWidget(plots_);
    top->setStretchFactor(0, 2);
    top->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top, 3);
    layout->addWidget(RichEdit2, 1);
    Edit3 = named(new QLineEdit, "Edit3");
    Edit3->setPlaceholderText(QStringLiteral("например: ов"));
    Button12 = named(new QPushButton(QStringLiteral("Найти")), "Button12");
    Edit3Label = named(new QLabel(QStringLiteral("Комбинация букв:")), "Edit3Label");

    view_ = std::make_unique<WidgetAreas>(form, RichEdit1, RichEdit2);
    form.setModePanel(TForm2::Mode::Statistics, this);
    form.addColumnControls(TForm2::Mode::Statistics, Edit3, Button12, Edit3Label);

    const auto wire = [this](auto* sender, auto signal, void (LettersPanel::*handler)()) {
        connectGuarded(sender, signal, this, &form_, [this, handler] { (this->*handler)(); });
    };
    wire(form.action("N37"), &QAction::triggered, &LettersPanel::N37Click);
    wire(form.action("N38"), &QAction::triggered, &LettersPanel::N38Click);
    wire(form.action("N39"), &QAction::triggered, &LettersPanel::N39Click);
    wire(Button12, &QPushButton::clicked, &LettersPanel::Button12Click);
    // Enter in the field searches as "Найти" does.
    connect(Edit3, &QLineEdit::returnPressed, Button12, &QPushButton::click);
    connect(&form, &TForm2::textViewed, this, &LettersPanel::showText);
}

LettersPanel::~LettersPanel() = default;

void LettersPanel::showText(const QString& text) {
    plots_->hide();
    RichEdit1->clear();
    RichEdit1->setVisible(true);
    RichEdit1->setPlainText(text);
}

void LettersPanel::hideCombinationField() {
    Edit3->hide();
    Button12->hide();
    Edit3Label->hide();
}

void LettersPanel::offerPrinting(int file) {
    const QString& path = workbench_.session().lettersFile[static_cast<std::size_t>(file - 1)];
    form_.setStatisticsPrintFile(path);
    form_.action("N13")->setEnabled(QFileInfo(path).isFile());
}

void LettersPanel::showFrequencyPlots(const letters::LettersCommands& commands) {
    const auto& table = commands.lastFrequencies();
    plots_->setVisible(table.has_value());
    if (table)
        plots_->setPlots({plots::letterChart(letters::letterBars(*table))},
                         {QStringLiteral("Частоты букв")});
}

void LettersPanel::showPositionPlots(const letters::LettersCommands& commands) {
    const auto& table = commands.lastPositions();
    plots_->setVisible(table.has_value());
    if (table)
        plots_->setPlots({plots::heatMapView(letters::positionHeatMap(*table)),
                          plots::lengthChart(letters::lengthDistribution(*table))},
                         {QStringLiteral("Буквы по позициям"), QStringLiteral("Длины слов")});
}

void LettersPanel::runCount(void (letters::LettersCommands::*count)(),
                            void (LettersPanel::*showPlots)(const letters::LettersCommands&)) {
    // The areas and the worker's commands live until the run has ended (the
    // After callback holds them): the plots show the tables the commands kept.
    auto areas = std::make_shared<QueuedAreas>(*this, *view_);
    auto commands = std::make_shared<std::unique_ptr<letters::LettersCommands>>();
    // The counts read the text and the output names from a snapshot of the
    // session and write nothing back.
    auto session = std::make_shared<Session>(workbench_.session());
    form_.runInBackground(
        [areas, commands, session, count](BackgroundRunner::Context& context) {
            *commands = std::make_unique<letters::LettersCommands>(*session, context.lexavar.api(),
                                                                   *areas, context.sink);
            ((**commands).*count)();
        },
        [this, areas, commands, showPlots](bool ok) {
            // The plots follow what the areas show, also when the letters
            // file then cannot be written.
            if (*commands)
                (this->*showPlots)(**commands);
            else
                plots_->hide();
            if (ok)
                offerPrinting(1);
        });
}

void LettersPanel::N37Click() {
    hideCombinationField();
    runCount(&letters::LettersCommands::letterFrequency, &LettersPanel::showFrequencyPlots);
}

// "Печать" prints letters file 1: offered when an earlier count wrote it.
void LettersPanel::N38Click() {
    hideCombinationField();
    workbench_.requireLexavar();
    runCount(&letters::LettersCommands::positionalFrequency, &LettersPanel::showPositionPlots);
}

// "Печать" prints what the searches write, letters file 3, once it exists.
void LettersPanel::N39Click() {
    plots_->hide();
    Edit3Label->show();
    Edit3->show();
    Button12->show();
    Edit3->setFocus();
    form_.sink().status(QStringLiteral("Поиск произвольных строк"));
    offerPrinting(3);
}

void LettersPanel::Button12Click() {
    // The search appends to the areas as the window shows them when it starts.
    auto areas = std::make_shared<QueuedAreas>(*this, *view_);
    auto counted = std::make_shared<bool>(false);
    // The search works on a snapshot of the session; whether it has shown its
    // header lines (searchStarted) becomes the window's once it has ended.
    auto session = std::make_shared<Session>(workbench_.session());
    form_.runInBackground(
        [areas, counted, session, combination = Edit3->text()](BackgroundRunner::Context& context) {
            letters::LettersCommands commands(*session, context.lexavar.api(), *areas,
                                              context.sink);
            *counted = commands.searchCombination(combination);
        },
        [this, counted, session](bool) {
            workbench_.session().searchStarted = session->searchStarted;
            if (*counted) {
                offerPrinting(3);
            }
        });
}

}  // namespace quillon
