/*
 * Builds the non-modal analysis-parameters dialog out of nine check boxes, each created checked,
 * then sets the seventh, eighth and ninth from an INI settings file. A key that is missing from
 * that file reads as false. Those three boxes write their state back at every toggle through a
 * fresh QSettings, while the fourth and fifth boxes keep each other consistent.
 * setDisambiguationProblem disables and unchecks the eighth box without touching its stored value,
 * and restores that value once the problem clears. parameters() copies every box into one
 * AnalysisParameters.
 */
#include "analysis/gui/TForm8.h"

#include <QCheckBox>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>

namespace quillon {
namespace {

// Every box starts checked, and the constructor overrides the remembered ones afterwards; the
// object name lets findChild locate the box.
QCheckBox* box(QDialog* form, QVBoxLayout* layout, const QString& caption, const char* name) {
    auto* b = new QCheckBox(caption, form);
    b->setObjectName(QLatin1String(name));
    b->setChecked(true);
    layout->addWidget(b);
    return b;
}

const char kPredictKey[] = "analysis/predictUnknownWords";
const char kDisambiguateKey[] = "analysis/disambiguate";

QString disambiguationTip() {
    return QStringLiteral(
        "Библиотека выбирает для каждого слова один разбор по его окружению в предложении; "
        "словники, пары слов и сеть учитывают каждое слово один раз, с выбранным разбором.");
}
const char kTokensKey[] = "analysis/tokenIndex";

// A new QSettings is made on each call, so every read sees the file as it is now, and the object's
// destruction at the end of the calling statement flushes any setValue.
std::unique_ptr<QSettings> settingsAt(const QString& file) {
    if (file.isEmpty()) {
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                           QStringLiteral("Quillon"), QStringLiteral("quillon"));
    }
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

}  // namespace

TForm8::TForm8(QWidget* parent, const QString& settingsFile)
    : QDialog(parent), settingsFile_(settingsFile) {
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("Параметры анализа"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    CheckBox1 = box(this, layout, QStringLiteral("Полный словник"), "CheckBox1");
    CheckBox2 = box(this, layout, QStringLiteral("Словник для связей слов"), "CheckBox2");
    CheckBox3 = box(this, layout, QStringLiteral("Список предложений"), "CheckBox3");
    CheckBox4 = box(this, layout, QStringLiteral("Все связи слов"), "CheckBox4");
    CheckBox5 = box(this, layout, QStringLiteral("Связи слов"), "CheckBox5");
    CheckBox6 = box(this, layout, QStringLiteral("Распределение частот"), "CheckBox6");
    CheckBox7 = box(this, layout, QStringLiteral("Угадывать незнакомые слова"), "CheckBox7");
    CheckBox8 = box(this, layout, QStringLiteral("Снимать омонимию по контексту"), "CheckBox8");
    {
        const auto settings = settingsAt(settingsFile_);
        // A key that was never written gives an invalid value whose toBool is false, so these
        // boxes start unchecked on a first run.
        CheckBox7->setChecked(settings->value(QLatin1String(kPredictKey)).toBool());
        CheckBox8->setChecked(settings->value(QLatin1String(kDisambiguateKey)).toBool());
    }
    CheckBox8->setToolTip(disambiguationTip());
    CheckBox9 = box(this, layout, QStringLiteral("Индекс словоупотреблений"), "CheckBox9");
    CheckBox9->setChecked(settingsAt(settingsFile_)->value(QLatin1String(kTokensKey)).toBool());
    // A fixed single border: the dialog keeps the size of its boxes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The connections come after all initial states are set, so loading the remembered values does
    // not write them straight back.
    connect(CheckBox4, &QCheckBox::toggled, this, &TForm8::CheckBox4Click);
    connect(CheckBox5, &QCheckBox::toggled, this, &TForm8::CheckBox5Click);
    connect(CheckBox7, &QCheckBox::toggled, this, &TForm8::CheckBox7Click);
    connect(CheckBox8, &QCheckBox::toggled, this, &TForm8::CheckBox8Click);
    connect(CheckBox9, &QCheckBox::toggled, this, &TForm8::CheckBox9Click);
}

void TForm8::setDisambiguationProblem(const QString& problem) {
    if (problem.isEmpty()) {
        // Only a box that was disabled is restored; an already enabled box keeps whatever the user
        // set.
        if (!CheckBox8->isEnabled()) {
            CheckBox8->setEnabled(true);
            CheckBox8->setToolTip(disambiguationTip());
            // Blocked so that CheckBox8Click does not rewrite the value it was just read from.
            const QSignalBlocker keep(CheckBox8);
            CheckBox8->setChecked(
                settingsAt(settingsFile_)->value(QLatin1String(kDisambiguateKey)).toBool());
        }
        return;
    }
    {
        // Unchecked on screen only: the remembered state waits for a library
        // that can choose.
        const QSignalBlocker keep(CheckBox8);
        // Without the blocker, CheckBox8Click would store false over the remembered state.
        CheckBox8->setChecked(false);
    }
    CheckBox8->setEnabled(false);
    CheckBox8->setToolTip(QStringLiteral("Недоступно: ") + problem + QLatin1Char('.'));
}

analysis::AnalysisParameters TForm8::parameters() const {
    analysis::AnalysisParameters p;
    p.fullVocabulary = CheckBox1->isChecked();
    p.networkVocabulary = CheckBox2->isChecked();
    p.sentences = CheckBox3->isChecked();
    p.allPairs = CheckBox4->isChecked();
    p.pairs = CheckBox5->isChecked();
    p.distribution = CheckBox6->isChecked();
    p.predict = CheckBox7->isChecked();
    // A disabled box counts as off whatever its check state.
    p.disambiguate = CheckBox8->isEnabled() && CheckBox8->isChecked();
    p.tokens = CheckBox9->isChecked();
    return p;
}

// Unchecking box 4 sets box 5 false, whose toggled signal runs CheckBox5Click; that does nothing
// for an unchecked box, so the pair never loops.
void TForm8::CheckBox4Click() {
    if (!CheckBox4->isChecked()) {
        CheckBox5->setChecked(false);
    }
}

// Runs on every toggle that is not blocked, by the user or by code, and writes at once.
void TForm8::CheckBox7Click() {
    settingsAt(settingsFile_)->setValue(QLatin1String(kPredictKey), CheckBox7->isChecked());
}

void TForm8::CheckBox8Click() {
    settingsAt(settingsFile_)->setValue(QLatin1String(kDisambiguateKey), CheckBox8->isChecked());
}

void TForm8::CheckBox9Click() {
    settingsAt(settingsFile_)->setValue(QLatin1String(kTokensKey), CheckBox9->isChecked());
}

// Checking box 5 checks box 4; CheckBox4Click then sees box 4 checked and stops there.
void TForm8::CheckBox5Click() {
    if (CheckBox5->isChecked()) {
        CheckBox4->setChecked(true);
    }
}

}  // namespace quillon
