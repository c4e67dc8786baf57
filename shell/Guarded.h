#pragma once
// Guarded wiring: connects a signal to a handler that runs through
// runGuarded (ErrorDisplay.h), so an escaping error becomes a message box with
// parent as its parent and the rest of the handler is skipped. The
// connection lives as long as sender and context.

#include <QObject>
#include <utility>

#include "shell/ErrorDisplay.h"

class QWidget;

namespace quillon {

template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, const QObject* context,
                                       QWidget* parent, Handler handler) {
    return QObject::connect(sender, signal, context, [parent, handler = std::move(handler)] {
        runGuarded(parent, handler);
    });
}

}  // namespace quillon
