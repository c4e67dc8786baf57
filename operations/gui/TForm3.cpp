/*
 * Builds the fixed-size, non-modal properties dialog and fills it for one result. showFor asks
 * properties::describe for the source text, its date, the kind code, the categories and the
 * history, and puts them into read-only fields and memos. It then greys the source-text fields
 * when the result is a union. The kind goes in as a decimal code, and FormShow replaces it with
 * its name. FormShow runs from showEvent when the dialog appears, and showFor calls it itself when
 * the dialog is already visible, because show() then sends no new show event.
 */
#include "operations/gui/TForm3.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "operations/Properties.h"
#include "shell/Controls.h"

namespace quillon {

namespace {

// The label pointer is not stored: the dialog, as Qt parent, owns it, and the text never changes
// after construction.
QLabel* boldLabel(const QString& text, QWidget* parent, int x, int y) {
    auto* label = bold(new QLabel(text, parent));
    label->move(x, y);
    return label;
}

}  // namespace

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("Свойства результата"));
    setModal(false);
    // Closing this dialog never ends the application, even when it is the last visible window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(444, 372);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    setFont(arial);

    boldLabel(QStringLiteral("Разделы:"), this, 8, 10);
    Memo2 = named(new QPlainTextEdit(this), "Memo2");
    Memo2->setGeometry(190, 8, 246, 40);
    boldLabel(QStringLiteral("Исходный текст:"), this, 8, 60);
    Edit1 = named(new QLineEdit(this), "Edit1");
    Edit1->setGeometry(190, 56, 246, 24);
    boldLabel(QStringLiteral("Дата последней обработки:"), this, 8, 92);
    Edit2 = named(new QLineEdit(this), "Edit2");
    Edit2->setGeometry(190, 88, 246, 24);
    boldLabel(QStringLiteral("Тип результата:"), this, 8, 124);
    Edit4 = named(new QLineEdit(this), "Edit4");
    Edit4->setGeometry(190, 120, 246, 24);
    boldLabel(QStringLiteral("История:"), this, 8, 156);
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setGeometry(8, 176, 428, 188);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (QPlainTextEdit* memo : {Memo1, Memo2}) {
        memo->setReadOnly(true);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    for (QLineEdit* edit : {Edit1, Edit2, Edit4}) {
        edit->setReadOnly(true);
    }
}

void TForm3::showFor(store::Store& store, int resultId, int typeId) {
    // Both memos must be emptied first, because appendPlainText adds to what they already hold;
    // the line edits need no clearing, since setText replaces.
    Memo1->clear();
    Memo2->clear();
    const properties::Properties p = properties::describe(store, resultId, typeId);
    Edit1->setText(p.textName);
    Edit2->setText(p.processedDate);
    // Only the number goes in here; FormShow, via properties::TypeName, turns for example code 0
    // into "Словник".
    Edit4->setText(QString::number(p.typeId));
    for (const QString& category : p.categories) {
        Memo2->appendPlainText(category);
    }
    for (const QString& line : p.history) {
        Memo1->appendPlainText(line);
    }
    union_ = p.union_;
    updateActionState();
    // show() on a visible dialog raises no show event, so without this call a second fill would
    // leave the bare code in "Тип результата:".
    if (isVisible()) {
        FormShow();
    }
    show();
    raise();
}

void TForm3::updateActionState() {
    // A union has no text of its own.
    for (QWidget* field : {static_cast<QWidget*>(Memo2), static_cast<QWidget*>(Edit1),
                           static_cast<QWidget*>(Edit2)}) {
        field->setEnabled(!union_);
    }
}

// Once Edit4 holds a name, toInt fails and the text is left alone, so FormShow can run any number
// of times on one fill.
void TForm3::FormShow() {
    bool ok = false;
    const int code = Edit4->text().toInt(&ok);
    if (ok) {
        Edit4->setText(properties::TypeName(code));
    }
}

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

}  // namespace quillon
