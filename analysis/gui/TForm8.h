#pragma once
// TForm8, "Параметры анализа": six check boxes, all checked at start, that
// choose the builders "Полный анализ" runs, and a seventh, "Угадывать
// незнакомые слова", unchecked by default, that has the analysis commands
// predict the words the dictionary lacks, and an eighth, "Индекс
// словоупотреблений", unchecked by default, that adds the token index to
// "Полный анализ". The dialog is created once at
// start-up and shown without blocking the main window; closing it only hides
// it, so the boxes keep their states for the whole run of the program. The
// seventh and eighth boxes are also remembered between runs: their states are
// written to the settings file at every change and read at creation.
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

    // The states of the boxes.
    analysis::AnalysisParameters parameters() const;

    QCheckBox* CheckBox1 = nullptr;  // Полный словник
    QCheckBox* CheckBox2 = nullptr;  // Словник для связей слов
    QCheckBox* CheckBox3 = nullptr;  // Список предложений
    QCheckBox* CheckBox4 = nullptr;  // Все связи слов
    QCheckBox* CheckBox5 = nullptr;  // Связи слов
    QCheckBox* CheckBox6 = nullptr;  // Распределение частот
    QCheckBox* CheckBox7 = nullptr;  // Угадывать незнакомые слова
    QCheckBox* CheckBox8 = nullptr;  // Индекс словоупотреблений

  public slots:
    void CheckBox4Click();
    void CheckBox5Click();
    void CheckBox7Click();
    void CheckBox8Click();

  private:
    QString settingsFile_;
};

}  // namespace quillon
