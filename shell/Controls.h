#pragma once
// Small helpers every window and panel uses to make its controls.

#include <QFont>
#include <QString>
#include <QTextEdit>

namespace quillon {

// Gives object its object name (the name tests and modules find it by) and
// returns it.
template <typename T>
T* named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// Sets widget's font bold (the captions and buttons the program stresses) and
// returns it.
template <typename T>
T* bold(T* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
    return widget;
}

// A plain-text area (a line is never taken for markup) with a vertical scroll
// bar always shown, as every text area of the program has.
inline QTextEdit* textArea(QWidget* parent, const char* name, bool readOnly) {
    auto* area = named(new QTextEdit(parent), name);
    area->setReadOnly(readOnly);
    area->setAcceptRichText(false);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return area;
}

}  // namespace quillon
