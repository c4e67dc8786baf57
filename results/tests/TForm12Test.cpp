// The categories dialog, driven by its object names on a fresh database.

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "results/gui/TForm12.h"
#include "store/Store.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TestDoubles.h"

using namespace quillon;

// QtTest runs each private slot as a test and calls `init` before each one, so every test starts
// from a fresh database and empty message records.
class TForm12Test : public QObject {
    Q_OBJECT

  private:
    // Held by pointer so `init` can destroy the old database before making the next.
    std::unique_ptr<testing::TempDatabase> database_;
    store::Store* store_ = nullptr;
    // Records the questions asked and the errors shown; `answer` is the reply given to the next
    // question.
    testing::RecordingMessages messages_;

    // A control of the dialog, found by its object name.
    template <typename T>
    static T* child(const TForm12& dialog, const char* name) {
        // Missing controls abort the run at once, with the name that was not found.
        T* found = dialog.findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }
    static void clickRow(TForm12& dialog, int row) {
        QTableView* grid = child<QTableView>(dialog, "DBGrid1");
        // Clicks the middle of the name cell, selecting the row as a user would.
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static void type(TForm12& dialog, int row, int column, const QString& text) {
        QAbstractItemModel* model = child<QTableView>(dialog, "DBGrid1")->model();
        // Calls `setData` on the grid's model directly, as a finished edit does.
        model->setData(model->index(row, column), text);
    }
    int connectRows() { return store_->queryInt("SELECT count(*) FROM Connect"); }

  private slots:
    void init() {
        // The old database goes first, so two connections never exist at once.
        database_.reset();  // one connection at a time
        database_ = std::make_unique<testing::TempDatabase>();
        store_ = &database_->store();
        messages_.clear();
    }

    void createSaveAndFile() {
        TForm12 dialog(store_);
        QCOMPARE(dialog.windowTitle(), QString("Разделы"));
        // The user id is passed as text and the text id as a number; both appear in labels.
        dialog.showFor("1", 5);
        QVERIFY(dialog.isVisible());
        QCOMPARE(child<QLabel>(dialog, "userId")->text(), QString("1"));
        QCOMPARE(child<QLabel>(dialog, "textId")->text(), QString("5"));
        QVERIFY(store_->tableExists("Categories") && store_->tableExists("Connect"));
        QCOMPARE(child<QTableView>(dialog, "DBGrid1")->model()->rowCount(), 0);
        // "ОК" stays disabled until a category row is chosen.
        QVERIFY(!child<QPushButton>(dialog, "Button1")->isEnabled());

        // Each click adds one category row.
        child<QPushButton>(dialog, "Button2")->click();
        child<QPushButton>(dialog, "Button2")->click();
        QCOMPARE(child<QTableView>(dialog, "DBGrid1")->model()->rowCount(), 2);
        QCOMPARE(dialog.categoryList().size(), size_t(2));
        QCOMPARE(dialog.categoryList()[0].id, 1);
        QVERIFY(!child<QPushButton>(dialog, "Button1")->isEnabled());
        QAbstractItemModel* model = child<QTableView>(dialog, "DBGrid1")->model();
        QStringList titles;
        for (int column = 0; column < model->columnCount(); ++column) {
            titles << model->headerData(column, Qt::Horizontal).toString();
        }
        QCOMPARE(titles, QStringList({"№", "Название", "Дата", "Описание"}));
        // Number and date are the database's; the date is the day of creation.
        for (int column : {0, 2}) {
            QVERIFY(!(model->flags(model->index(0, column)) & Qt::ItemIsEditable));
        }
        QCOMPARE(model->index(0, 2).data().toString(), QDate::currentDate().toString("dd.MM.yyyy"));

        // Typed values are written when the edit ends; "Сохранить" writes every row.
        type(dialog, 0, 1, "Д'Артаньян");
        // The typed name reaches the table at once, quote included, without "Сохранить".
        QCOMPARE(store_->queryText("SELECT name FROM Categories WHERE id=1"),
                 QString("Д'Артаньян"));
        type(dialog, 1, 1, "Стихи");
        type(dialog, 1, 3, "описание 'в кавычках'");
        child<QPushButton>(dialog, "Button3")->click();
        QCOMPARE(store_->queryText("SELECT description FROM Categories WHERE id=2"),
                 QString("описание 'в кавычках'"));

        clickRow(dialog, 1);
        // Clicking row 1 selects the category with id 2 and enables "ОК".
        QCOMPARE(dialog.selectedCategory(), 2);
        QVERIFY(child<QPushButton>(dialog, "Button1")->isEnabled());
        QCOMPARE(dialog.categoryList()[1].name, QString("Стихи"));
        // "ОК" files the text under the selected category for this user and hides the dialog.
        child<QPushButton>(dialog, "Button1")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(store_->queryInt("SELECT count(*) FROM Connect WHERE categoryId=2 AND textId=5 "
                                  "AND userId=1"),
                 1);

        // Filed twice by the same user: one row; by another user: a second row.
        dialog.showFor("1", 5);
        // Opening the dialog again clears the selection.
        QVERIFY(!child<QPushButton>(dialog, "Button1")->isEnabled());
        clickRow(dialog, 1);
        child<QPushButton>(dialog, "Button1")->click();
        // Filing the same text under the same category for the same user adds no second row.
        QCOMPARE(connectRows(), 1);
        dialog.showFor("2", 5);
        clickRow(dialog, 1);
        child<QPushButton>(dialog, "Button1")->click();
        QCOMPARE(connectRows(), 2);
        QVERIFY(messages_.errors.isEmpty());
    }

    // Closing without "ОК" files nothing; for a text filed nowhere it first
    // asks whether to leave the text without a category ("Нет" keeps the
    // dialog open), for a text filed before it asks nothing.
    void closingWithoutOkFilesNothing() {
        TForm12 dialog(store_);
        dialog.showFor("1", 3);
        child<QPushButton>(dialog, "Button2")->click();
        clickRow(dialog, 0);
        // The answer "Нет" to the question about leaving the text unfiled keeps the dialog open.
        messages_.answer = false;
        dialog.close();
        QVERIFY(dialog.isVisible());
        QCOMPARE(messages_.asked.size(), 1);
        QVERIFY(messages_.asked[0].contains("«Без раздела»"));
        messages_.answer = true;
        // Escape also closes, and it asks again.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(messages_.asked.size(), 2);
        QCOMPARE(connectRows(), 0);

        dialog.showFor("1", 3);
        clickRow(dialog, 0);
        // Once the text is filed, closing the dialog asks nothing.
        child<QPushButton>(dialog, "Button1")->click();  // filed: closes without a question
        QVERIFY(!dialog.isVisible());
        dialog.showFor("2", 3);
        dialog.close();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(messages_.asked.size(), 2);
        QCOMPARE(connectRows(), 1);
    }

    void withoutDatabaseSaysSo() {
        // Without a store, showing the dialog and adding a category each report one error instead
        // of failing.
        TForm12 dialog(nullptr);
        dialog.showFor("1", 3);
        QCOMPARE(messages_.errors.size(), 1);
        child<QPushButton>(dialog, "Button2")->click();
        QCOMPARE(messages_.errors.size(), 2);
    }
};

// The moc output is included because `Q_OBJECT` is used in this source file.
QTEST_MAIN(TForm12Test)
#include "TForm12Test.moc"
