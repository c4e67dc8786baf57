/*
 * Builds the Statistics mode panel: two read-only text areas stacked 3:1, and the combination
 * field with its Find button placed among the form's column controls. The three menu actions and
 * the button run through connectGuarded into handlers that call LettersCommands, which fills the
 * areas through the WidgetAreas adapter. The form's textViewed signal puts the viewed text into
 * the upper area.
 */
#include "letters/LettersPanel.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/Error.h"
#include "letters/LettersCommands.h"
#include "letters/StatisticsView.h"
#include "shell/Controls.h"
#include "shell/ErrorDisplay.h"
#include "shell/Guarded.h"
#include "shell/TForm2.h"
#include "shell/Workbench.h"

namespace quillon {

namespace {

// The statistics areas shown in the window's two read-only text areas, as
// plain text (a line is never taken for markup).
class WidgetAreas : public letters::StatisticsView {
  public:
    // Built with RichEdit1 as the output area and RichEdit2 as the message area.
    WidgetAreas(TForm2& form, QTextEdit* output, QTextEdit* message)
        : form_(form), output_(output), message_(message) {}

    void setAreas(const QStringList& message, const QStringList& output) override {
        // Lines are joined with '\n', the separator outputLines() splits on, so the areas hold one
        // line per list entry.
        message_->setPlainText(message.join(QLatin1Char('\n')));
        output_->setPlainText(output.join(QLatin1Char('\n')));
    }
    void addMessageLine(const QString& line) override { addLine(message_, line); }
    void addOutputLine(const QString& line) override { addLine(output_, line); }
    QStringList outputLines() const override {
        const QString text = output_->toPlainText();
        // An empty area gives no lines rather than one empty line, which splitting an empty string
        // would give.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    void notify(const QString& text) override { messages().information(&form_, text); }

  private:
    static void addLine(QTextEdit* area, const QString& line) {
        // The newline goes before the new line only when the area already holds text, so the area
        // never starts with an empty line or ends with a newline.
        const bool empty = area->document()->isEmpty();
        QTextCursor cursor(area->document());
        // The insertion uses its own cursor moved to the end, so the line is appended wherever the
        // user's cursor or selection is.
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(empty ? line : QLatin1Char('\n') + line);
    }

    TForm2& form_;
    QTextEdit* output_;
    QTextEdit* message_;
};

}  // namespace

LettersPanel::LettersPanel(TForm2& form) : form_(form), workbench_(form.workbench()) {
    setObjectName(QStringLiteral("Statistics"));
    RichEdit1 = textArea(this, "RichEdit1", true);
    RichEdit2 = textArea(this, "RichEdit2", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch factors 3 and 1 give the output area three quarters of the height.
    layout->addWidget(RichEdit1, 3);
    layout->addWidget(RichEdit2, 1);
    Edit3 = named(new QLineEdit, "Edit3");
    Button12 = named(new QPushButton(QStringLiteral("Найти")), "Button12");

    // commands_ keeps a reference to *view_, so the view is created first.
    view_ = std::make_unique<WidgetAreas>(form, RichEdit1, RichEdit2);
    commands_ = std::make_unique<letters::LettersCommands>(
        workbench_.session(), workbench_.lexavar(), *view_, form.sink());
    form.setModePanel(TForm2::Mode::Statistics, this);
    form.addColumnControls(TForm2::Mode::Statistics, Edit3, Button12);

    // Every handler is connected through connectGuarded with the form, so the four handlers all
    // run inside the same guarded call.
    const auto wire = [this](auto* sender, auto signal, void (LettersPanel::*handler)()) {
        connectGuarded(sender, signal, this, &form_, [this, handler] { (this->*handler)(); });
    };
    wire(form.action("N37"), &QAction::triggered, &LettersPanel::N37Click);
    wire(form.action("N38"), &QAction::triggered, &LettersPanel::N38Click);
    wire(form.action("N39"), &QAction::triggered, &LettersPanel::N39Click);
    wire(Button12, &QPushButton::clicked, &LettersPanel::Button12Click);
    connect(&form, &TForm2::textViewed, this, &LettersPanel::showText);
}

LettersPanel::~LettersPanel() = default;

void LettersPanel::showText(const QString& text) {
    RichEdit1->clear();
    RichEdit1->setVisible(true);
    RichEdit1->setPlainText(text);
}

void LettersPanel::hideCombinationField() {
    // The combination field belongs to the search only; the two table commands hide it.
    Edit3->hide();
    Button12->hide();
}

void LettersPanel::N37Click() {
    hideCombinationField();
    commands_->letterFrequency();
    // N13 is enabled only once the command returns; when the command throws, it keeps its state.
    form_.action("N13")->setEnabled(true);
}

void LettersPanel::N38Click() {
    hideCombinationField();
    // Checked before the command, because the positional counter calls the library's NormolWord
    // for each candidate longest word.
    workbench_.requireLexavar();
    commands_->positionalFrequency();
    form_.action("N13")->setEnabled(true);
}

void LettersPanel::N39Click() {
    Edit3->show();
    Button12->show();
    // This command only shows the field; each search runs from Button12.
    form_.sink().status(QStringLiteral("Поиск произвольных строк"));
    form_.action("N13")->setEnabled(true);
}

void LettersPanel::Button12Click() {
    // The result is not needed here: a rejected string has already put its error line in the
    // message area.
    commands_->searchCombination(Edit3->text());
}

}  // namespace quillon
