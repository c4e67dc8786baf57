// The parameters dialog: its boxes, their coupling, and closing it.

#include <QCheckBox>
#include <QTemporaryDir>
#include <QtTest>

#include "analysis/gui/TForm8.h"

using quillon::TForm8;

class TForm8Test : public QObject {
    Q_OBJECT

    // The box CheckBoxN of the dialog, found by its object name.
    static QCheckBox* box(const TForm8& form, int n) {
        auto* found = form.findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(n));
        if (!found)
            qFatal("no CheckBox%d", n);
        return found;
    }

  private slots:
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

    void couplingOfTheConnectionBoxes() {
        TForm8 form;
        // Unchecking "Все связи слов" unchecks "Связи слов".
        QTest::mouseClick(box(form, 4), Qt::LeftButton);
        QVERIFY(!box(form, 4)->isChecked());
        QVERIFY(!box(form, 5)->isChecked());
        // Checking "Связи слов" checks both.
        QTest::mouseClick(box(form, 5), Qt::LeftButton);
        QVERIFY(box(form, 4)->isChecked());
        QVERIFY(box(form, 5)->isChecked());
        // Unchecking "Связи слов" leaves "Все связи слов" checked.
        QTest::mouseClick(box(form, 5), Qt::LeftButton);
        QVERIFY(box(form, 4)->isChecked());
        QVERIFY(!box(form, 5)->isChecked());
        // Checking "Все связи слов" alone leaves "Связи слов" as it was.
        box(form, 4)->setChecked(false);
        box(form, 4)->setChecked(true);
        QVERIFY(!box(form, 5)->isChecked());
        const auto p = form.parameters();
        QVERIFY(p.fullVocabulary && p.networkVocabulary && p.sentences && p.allPairs && !p.pairs &&
                p.distribution);
    }

    // "Угадывать незнакомые слова" starts unchecked and is remembered by the
    // next dialog (the next run of the program).
    void predictionBoxIsRememberedBetweenRuns() {
        QTemporaryDir dir;
        const QString settings = dir.filePath("quillon.conf");
        {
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
            QVERIFY(box(form, 7)->isChecked());
            QVERIFY(form.parameters().predict);
            QTest::mouseClick(box(form, 7), Qt::LeftButton);
        }
        TForm8 form(nullptr, settings);
        QVERIFY(!box(form, 7)->isChecked());
    }

    // "Снимать омонимию по контексту" starts unchecked and is remembered; with
    // a library that cannot choose it is off and disabled, its tooltip says
    // why, and the remembered state comes back with a library that can.
    void disambiguationBoxIsRememberedAndFollowsTheLibrary() {
        QTemporaryDir dir;
        const QString settings = dir.filePath("quillon.conf");
        {
            TForm8 form(nullptr, settings);
            auto* box = form.findChild<QCheckBox*>(QStringLiteral("CheckBox8"));
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("Снимать омонимию по контексту"));
            QVERIFY(!box->isChecked());
            QVERIFY(!form.parameters().disambiguate);
            QTest::mouseClick(box, Qt::LeftButton);
            QVERIFY(form.parameters().disambiguate);
            QVERIFY(!form.parameters().predict);
        }
        TForm8 form(nullptr, settings);
        QVERIFY(box(form, 8)->isChecked());
        form.setDisambiguationProblem(QStringLiteral("нет модели"));
        QVERIFY(!box(form, 8)->isEnabled());
        QVERIFY(!box(form, 8)->isChecked());
        QVERIFY(!form.parameters().disambiguate);
        QVERIFY(box(form, 8)->toolTip().contains(QStringLiteral("нет модели")));
        form.setDisambiguationProblem(QString());
        QVERIFY(box(form, 8)->isEnabled());
        QVERIFY(form.parameters().disambiguate);
        QVERIFY(!box(form, 8)->toolTip().contains(QStringLiteral("нет модели")));
    }

    void closingOnlyHidesAndKeepsTheStates() {
        TForm8 form;
        form.show();
        QTest::mouseClick(box(form, 1), Qt::LeftButton);
        QTest::mouseClick(box(form, 6), Qt::LeftButton);
        form.close();
        QVERIFY(!form.isVisible());
        form.show();
        QVERIFY(!box(form, 1)->isChecked());
        QVERIFY(!box(form, 6)->isChecked());
        QVERIFY(box(form, 3)->isChecked());
    }
};

QTEST_MAIN(TForm8Test)
#include "TForm8Test.moc"
