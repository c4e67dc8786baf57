#pragma once
// Controls switched off for the length of a background run. disable() turns
// off a control that is on and remembers it; restore() turns on again exactly
// the controls it turned off (a control deleted meanwhile is skipped), so a
// control that was off before the run stays off after it. GUI thread only.

#include <QAction>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace quillon {

class DisabledDuringRun {
  public:
    void disable(QWidget* widget) { turnOff(widget, widgets_); }
    void disable(QAction* action) { turnOff(action, actions_); }

    void restore() {
        turnOn(widgets_);
        turnOn(actions_);
    }

  private:
    template <typename T>
    static void turnOff(T* control, std::vector<QPointer<T>>& off) {
        if (control && control->isEnabled()) {
            control->setEnabled(false);
            off.emplace_back(control);
        }
    }
    template <typename T>
    static void turnOn(std::vector<QPointer<T>>& off) {
        for (const QPointer<T>& control : off) {
            if (control) {
                control->setEnabled(true);
            }
        }
        off.clear();
    }

    std::vector<QPointer<QWidget>> widgets_;
    std::vector<QPointer<QAction>> actions_;
};

}  // namespace quillon
