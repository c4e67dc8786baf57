#pragma once
// The Search mode's tabs beside the usage examples: "Конкорданс" (every
// occurrence of a word in its contexts over the chosen text or a category,
// concordance/Concordance.h) and "N-граммы" (lemma bigrams and trigrams,
// concordance/NGrams.h). Both read the token index; their queries run in the
// window's background runner and the tables are filled once they have ended.
//
// Concordance: the word (taken from the search field when the tab's own is
// empty), how it is matched (by lemma, the exact form, a pattern with * and
// ?), a part of speech, the context width in words, the sort key and the
// scope (the chosen text or a category). The lines are shown in a monospaced
// font, the left context right-aligned, with the text name and the sentence
// number; the hit count and the frequency per million words above them. A
// new sort key re-sorts the lines in memory. A double click shows the whole
// sentence and scrolls the text view to it (see showLine). "CSV" and
// "Текст" save the lines.
//
// N-grams: n (2 or 3), the least frequency, whether service words are kept,
// the scope; the table sorts by any column; "CSV" and "Текст" save it.
//
// GUI thread only; create with new, owned by the parent.

#include <QAbstractTableModel>
#include <QWidget>
#include <memory>

#include "concordance/Concordance.h"
#include "concordance/NGrams.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QTextEdit;

namespace quillon {
class TForm2;
class Workbench;

// The lines of a concordance as table rows.
class ConcordanceModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;
    void setConcordance(std::shared_ptr<concordance::Concordance> c);
    const concordance::Concordance* concordance() const { return concordance_.get(); }
    void sortBy(concordance::SortKey key);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::shared_ptr<concordance::Concordance> concordance_;
};

class ConcordanceTab : public QWidget {
    Q_OBJECT
  public:
    ConcordanceTab(TForm2& form, QLineEdit* searchField, QWidget* parent);

    // The text chosen in the text list (0: none).
    void setText(int id, const QString& name);

    ConcordanceModel* model() const { return model_; }

  public slots:
    void find();
    void resort();
    // The current line's sentence, and its text: the file, scrolled to the
    // word and the word selected; the stored sentences, scrolled to the
    // sentence, when the file is unknown, unreadable or changed since.
    void showLine();
    void saveCsv();
    void saveRows();
    void reloadScopes();

  private:
    void save(concordance::Format format, const QString& suffix);

    QLineEdit* Word = nullptr;
    QComboBox* MatchBox = nullptr;  // по лемме, точная форма, образец
    QComboBox* PartOfSpeech = nullptr;
    QSpinBox* Width = nullptr;
    QComboBox* SortBox = nullptr;
    QComboBox* Scope = nullptr;
    QPushButton* FindButton = nullptr;
    QLabel* Count = nullptr;
    QTableView* Lines = nullptr;
    QTextEdit* Sentence = nullptr;
    QLabel* SourceNote = nullptr;  // why the text view shows the stored sentences
    QPlainTextEdit* TextView = nullptr;
    QPushButton* SaveCsv = nullptr;
    QPushButton* SaveRows = nullptr;

    TForm2& form_;
    Workbench& workbench_;
    QLineEdit* searchField_;
    ConcordanceModel* model_ = nullptr;
    int textId_ = 0;
    QString textName_;
    // The text in the text view: its id, and whether it is its file (else
    // its stored sentences).
    int shownText_ = 0;
    bool shownFile_ = false;
    QString shownSource_;  // the file's text when it is shown
};

class NGramsTab : public QWidget {
    Q_OBJECT
  public:
    NGramsTab(TForm2& form, QWidget* parent);
    void setText(int id, const QString& name);

  public slots:
    void count();
    void saveCsv();
    void saveRows();
    void reloadScopes();

  private:
    void show(const concordance::NGrams& grams);
    void save(concordance::Format format, const QString& suffix);

    QSpinBox* N = nullptr;
    QSpinBox* MinFrequency = nullptr;
    QCheckBox* ServiceWords = nullptr;  // "Служебные слова"
    QComboBox* Scope = nullptr;
    QPushButton* CountButton = nullptr;
    QLabel* Total = nullptr;
    QTableWidget* Table = nullptr;
    QPushButton* SaveCsv = nullptr;
    QPushButton* SaveRows = nullptr;

    TForm2& form_;
    Workbench& workbench_;
    int textId_ = 0;
    QString textName_;
    std::shared_ptr<concordance::NGrams> grams_;
};

}  // namespace quillon
