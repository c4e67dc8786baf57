/*
 * Writes the fixture dictionary's three files in Windows-1251 and starts the morphology library on
 * them; writeCp1251 converts each UTF-8 text before writing it, and startFixtureDictionary stops
 * at the first file that fails.
 */
#include "tests/support/LexavarFixture.h"

#include <QFile>

#include "core/Cp1251.h"

namespace quillon::testing {

bool writeCp1251(const QString& path, const char* utf8) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = toCp1251(QString::fromUtf8(utf8));
    // A short write counts as a failure, so a truncated file never reaches Start.
    return f.write(bytes) == bytes.size();
}

int startFixtureDictionary(const LexavarApi& api, const QString& folder, const char* stems) {
    // The && chain writes the files in order and skips the rest once one fails.
    const bool written =
        writeCp1251(folder + "/types.chn",
                    "аа сущ x010000000000000\nаб гл x070000000000000\n"
                    "ав имя x030000000000000\nаг союз x170000000000000\n") &&
        // мам-а/рам-а, мы-ть, иван, и, дом, мыл-о
        writeCp1251(folder + "/end.mdl",
                    "а аа 0 ы аа 1 у аа 1 \nть аб 0 л аб 1 ла аб 1 ли аб 1 \n ав 0 а ав 1 \n"
                    " аг 0 \n аа 0 а аа 1 у аа 1 \nо аа 0 а аа 1 \n") &&
        writeCp1251(folder + "/main.dic", stems);
    if (!written) {
        return 0;
    }
    return api.Start(QFile::encodeName(folder + "/main.dic").constData(),
                     QFile::encodeName(folder + "/end.mdl").constData(),
                     QFile::encodeName(folder + "/types.chn").constData());
}

}  // namespace quillon::testing
