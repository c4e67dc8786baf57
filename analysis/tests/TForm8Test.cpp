// The parameters dialog: its boxes, their coupling, and closing it.

#include <QCheckBox>
#include <QTemporaryDir>
#include <QtTest>

#include "analysis/gui/TForm8.h"

using quillon::TForm8;

class TForm8Test : public QObject {
    Q_OBJECT

  private slots:
    // The six analysis boxes are found by object name, CheckBox1 to CheckBox6, so renaming a box
    // breaks this lookup. Each box must carry its caption and start checked.
    void startsAllChecked() {
        TForm8 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Параметры анализа"));
        const QStringList captions = {"Полный словник",     "Словник для связей слов",
                                      "Список предложений", "Все связи слов",
                                      "Связи слов",         "Распределение частот"};
        for (int i = 0; i < 6; ++i) {
            auto* box = form.findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(i + 1));
            QVERIFY(box);
            QCOMPARE(box->text(), captions[i]);
            QVERIFY(box->isChecked());
        }
    }

    // "Связи слов" (CheckBox5) depends on "Все связи слов" (CheckBox4), and the coupling works in
    // one direction only, as the steps below trace.
    void couplingOfTheConnectionBoxes() {
        TForm8 form;
        // Unchecking "Все связи слов" unchecks "Связи слов".
        QTest::mouseClick(form.CheckBox4, Qt::LeftButton);
        QVERIFY(!form.CheckBox4->isChecked());
        QVERIFY(!form.CheckBox5->isChecked());
        // Checking "Связи слов" checks both.
        QTest::mouseClick(form.CheckBox5, Qt::LeftButton);
        QVERIFY(form.CheckBox4->isChecked());
        QVERIFY(form.CheckBox5->isChecked());
        // Unchecking "Связи слов" leaves "Все связи слов" checked.
        QTest::mouseClick(form.CheckBox5, Qt::LeftButton);
        QVERIFY(form.CheckBox4->isChecked());
        QVERIFY(!form.CheckBox5->isChecked());
        // Checking "Все связи слов" alone leaves "Связи слов" as it was.
        form.CheckBox4->setChecked(false);
        form.CheckBox4->setChecked(true);
        QVERIFY(!form.CheckBox5->isChecked());
        // parameters() reads the boxes as they stand: allPairs follows CheckBox4, pairs follows
        // CheckBox5, and the other builders stay on.
        const auto p = form.parameters();
        QVERIFY(p.fullVocabulary && p.networkVocabulary && p.sentences && p.allPairs && !p.pairs &&
                p.distribution);
    }

    // "Угадывать незнакомые слова" starts unchecked and is remembered by the
    // next dialog (the next run of the program).
    void predictionBoxIsRememberedBetweenRuns() {
        // A fresh file in a temporary folder starts every run of this test with nothing
        // remembered. The folder is removed when the test ends.
        QTemporaryDir dir;
        const QString settings = dir.filePath("quillon.conf");
        {
            // Each form lives in its own scope, so it is destroyed before the next one reads the
            // same settings file.
            TForm8 form(nullptr, settings);
            auto* box = form.findChild<QCheckBox*>(QStringLiteral("CheckBox7"));
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("Угадывать незнакомые слова"));
            QVERIFY(!box->isChecked());
            QVERIFY(!form.parameters().predict);
            QTest::mouseClick(box, Qt::LeftButton);
            QVERIFY(form.parameters().predict);
        }
        {
            TForm8 form(nullptr, settings);
            QVERIFY(form.CheckBox7->isChecked());
            QVERIFY(form.parameters().predict);
            // Unchecking is remembered as well: the form built after this block starts unchecked.
            QTest::mouseClick(form.CheckBox7, Qt::LeftButton);
        }
        TForm8 form(nullptr, settings);
        QVERIFY(!form.CheckBox7->isChecked());
    }

    // close() only hides the dialog. Showing the same object again finds the boxes as the user
    // left them, and a box that was not clicked, like CheckBox3, is still checked.
    void closingOnlyHidesAndKeepsTheStates() {
        TForm8 form;
        form.show();
        QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
        QTest::mouseClick(form.CheckBox6, Qt::LeftButton);
        form.close();
        QVERIFY(!form.isVisible());
        form.show();
        QVERIFY(!form.CheckBox1->isChecked());
        QVERIFY(!form.CheckBox6->isChecked());
        QVERIFY(form.CheckBox3->isChecked());
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TForm8Test)
#include "TForm8Test.moc"
