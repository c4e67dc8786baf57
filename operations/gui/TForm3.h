#pragma once
// TForm3 "Свойства результата": where a result comes from. The operations
// dialog fills it for a double-clicked candidate (showFor) and shows it
// without making it modal: for a result computed from a text its source
// text, the date that text was last processed, its categories and its kind;
// for a union its kind and its history.
//
// What is enabled is decided in one place (updateActionState): the fields of
// a source text are greyed for a union, which has none. The dialog starts no
// command, so a background run changes nothing here.
//
// The kind is always shown by name: the fill puts the decimal code into
// "Тип результата:" and FormShow turns it into the name, also when the dialog
// is already open.
//
// Errors: showFor throws quillon::Error on a database failure, leaving the
// fields as far as they were filled; the caller reports it.

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace quillon {

namespace store {
class Store;
}

class TForm3 : public QDialog {
    Q_OBJECT

  public:
    explicit TForm3(QWidget* parent = nullptr);

    // Fills every field for the result with this id, shown as kind typeId,
    // and shows the dialog.
    void showFor(store::Store& store, int resultId, int typeId);

    // Turns the code in "Тип результата:" into the kind's name.
    void FormShow();
    // Derives the enabled state of the fields from the result shown.
    void updateActionState();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QPlainTextEdit* Memo2 = nullptr;  // Разделы
    QLineEdit* Edit1 = nullptr;       // Исходный текст
    QLineEdit* Edit2 = nullptr;       // Дата последней обработки
    QLineEdit* Edit4 = nullptr;       // Тип результата
    QPlainTextEdit* Memo1 = nullptr;  // История
    bool union_ = false;              // the result shown is a union
};

}  // namespace quillon
