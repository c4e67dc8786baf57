// Qt's own dialogs speak Russian once the translations are installed as the
// program installs them: the standard file dialog reached through the
// workbench's seam shows "Отмена" and a Russian file-name label, and the
// message boxes' buttons are Russian too.

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/QtTranslations.h"
#include "shell/FileDialogs.h"
#include "shell/Workbench.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;

class RussianDialogsTest : public QObject {
    Q_OBJECT

  private:
    // Runs open while the next modal dialog is shown: inspect sees it, then
    // it is cancelled.
    template <typename Inspect>
    static bool whileModal(const std::function<void()>& open, Inspect inspect) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal) {
                seen = true;
                inspect(*modal);
                if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                    dialog->reject();
                }
            }
        });
        open();
        return seen;
    }

  private slots:
    void initTestCase() { QVERIFY2(installQtTranslations(*qApp), qPrintable(qtTranslationsDir())); }

    void fileDialogThroughTheSeam() {
        testing::TempDatabase database;
        Workbench bench(database.settings());  // the standard dialogs
        QString cancel;
        QStringList labels;
        QString chosen = QStringLiteral("not asked");
        const bool seen = whileModal(
            [&] { chosen = bench.fileDialogs().openFile(nullptr, QStringLiteral("*.txt")); },
            [&](QWidget& dialog) {
                QVERIFY(qobject_cast<QFileDialog*>(&dialog));
                auto* box = dialog.findChild<QDialogButtonBox*>();
                QVERIFY(box && box->button(QDialogButtonBox::Cancel));
                cancel = box->button(QDialogButtonBox::Cancel)->text();
                for (QLabel* label : dialog.findChildren<QLabel*>()) {
                    labels << label->text();
                }
            });
        QVERIFY(seen);
        QCOMPARE(chosen, QString());
        QCOMPARE(cancel, QStringLiteral("Отмена"));
        QVERIFY2(!labels.contains(QStringLiteral("File &name:")) &&
                     !labels.contains(QStringLiteral("Look in:")),
                 qPrintable(labels.join(u'|')));
    }

    void messageBoxButtons() {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Quillon"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Да"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Нет"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Отмена"));
    }
};

QTEST_MAIN(RussianDialogsTest)
#include "RussianDialogsTest.moc"
