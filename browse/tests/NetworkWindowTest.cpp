// The network picture window, headless: the picture saved as PNG and SVG.

#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "browse/NetworkWindow.h"
#include "core/Error.h"

using namespace quillon;

class NetworkWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Builds three collocation rows over four distinct words, lays them out by logdice, and checks
    // the window's scene, both exports and the error on a path that cannot be written.
    void savesPngAndSvg() {
        std::vector<collocations::Row> rows(3);
        const char* pairs[][2] = {{"дом", "кот"}, {"кот", "мама"}, {"дом", "сад"}};
        for (int i = 0; i < 3; ++i) {
            rows[i].word1 = QString::fromUtf8(pairs[i][0]);
            rows[i].word2 = QString::fromUtf8(pairs[i][1]);
            // Each row gets its own values: fx 5, 4, 3, fy 2, 3, 4 and logDice 13, 13.3, 13.6.
            rows[i].fx = 5 - i;
            rows[i].fy = 2 + i;
            rows[i].m.logDice = 13 + i * 0.3;
        }
        const picture::Picture p = picture::layOut(rows, "logdice");
        NetworkWindow window(p);
        QVERIFY(window.findChild<QGraphicsView*>("View"));
        // The pairs use four distinct words (дом, кот, мама, сад), so 3 + 2 * 4 = 11 items.
        QCOMPARE(window.scene()->items().size(), 3 + 2 * 4);  // lines, circles, labels

        QTemporaryDir dir;
        window.savePng(dir.filePath("net.png"));
        window.saveSvg(dir.filePath("net.svg"));
        const QImage png(dir.filePath("net.png"));
        QVERIFY(!png.isNull());
        QVERIFY(png.width() > 20 && png.height() > 20);
        QVERIFY(png.pixelColor(png.width() / 2, png.height() / 2).isValid());
        QFile svg(dir.filePath("net.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray text = svg.readAll();
        QVERIFY(text.contains("<svg"));
        QVERIFY(text.contains("<path") || text.contains("<ellipse") || text.contains("<circle"));
        // The subdirectory "no/such" is never created inside the temporary directory, so the PNG
        // cannot be written and savePng must throw Error.
        QVERIFY_THROWS_EXCEPTION(Error, window.savePng(dir.filePath("no/such/net.png")));
    }
};

QTEST_MAIN(NetworkWindowTest)
#include "NetworkWindowTest.moc"
