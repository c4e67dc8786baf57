#pragma once
// TForm8, "Параметры анализа": six check boxes, all checked at start, that
// choose the builders "Полный анализ" runs, and a seventh, "Угадывать
// незнакомые слова", unchecked by default, that has the analysis commands
// predict the words the dictionary lacks, and an eighth, "Индекс
// словоупотреблений", unchecked by default, that adds the token index to
// "Полный анализ". The dialog is created once at
// start-up and shown without blocking the main window; closing it only hides
// it, so the boxes keep their states for the whole run of the program. The
// seventh box is also remembered between runs: its state is written to the
// settings file at every change and read at creation. So is the eighth,
// "Снимать омонимию по контексту", unchecked by default, which has the analysis
// count each word with the reading the library chooses in its context only;
// with a library that cannot choose, it is unchecked and disabled, and its
// tooltip says why (the remembered state is kept for a library that can).
// The ninth, "Индекс словоупотреблений", which adds the token index to a
// full analysis, is remembered the same way.
//
// Coupling: checking "Связи слов" checks "Все связи слов" too; unchecking
// "Все связи слов" unchecks "Связи слов" too. Both follow every change of a
// box, by the user or by the program.

#include <QDialog>
#include <QString>

#include "analysis/Driver.h"

class QCheckBox;

namespace quillon {

class TForm8 : public QDialog {
    Q_OBJECT

  public:
    // settingsFile: the INI file that remembers the last two boxes; empty means
    // the user's Quillon settings (~/.config/Quillon/quillon.conf).
    explicit TForm8(QWidget* parent = nullptr, const QString& settingsFile = QString());

    // The states of the boxes (the eighth counts only while enabled).
    analysis::AnalysisParameters parameters() const;

    // Enables the eighth box when problem is empty (the library can choose
    // readings in context); otherwise unchecks and disables it, with problem
    // in its tooltip.
    void setDisambiguationProblem(const QString& problem);

  public slots:
    void CheckBox4Click();
    void CheckBox5Click();
    void CheckBox7Click();
    void CheckBox8Click();
    void CheckBox9Click();

  private:
    QCheckBox* CheckBox1 = nullptr;  // Полный словник
    QCheckBox* CheckBox2 = nullptr;  // Словник для связей слов
    QCheckBox* CheckBox3 = nullptr;  // Список предложений
    QCheckBox* CheckBox4 = nullptr;  // Все связи слов
    QCheckBox* CheckBox5 = nullptr;  // Связи слов
    QCheckBox* CheckBox6 = nullptr;  // Распределение частот
    QCheckBox* CheckBox7 = nullptr;  // Угадывать незнакомые слова
    QCheckBox* CheckBox8 = nullptr;  // Снимать омонимию по контексту
    QCheckBox* CheckBox9 = nullptr;  // Индекс словоупотреблений
    QString settingsFile_;
};

}  // namespace quillon
