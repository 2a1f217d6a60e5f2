// A horizontal scroll bar with a 16-bit Value in Min..Max and small and large change 1: an
// arrow click, a click in the trough (with the left or the middle button, never a jump to the
// pointer) and an arrow or page key each move it by one (Left, Up and Page Up towards Min),
// Home and End to its ends. Change is raised after every change of Value, and for a dragged
// thumb once, when it is released; while the thumb is being dragged Value keeps its old value.
#pragma once

#include <QScrollBar>

#include <cstdint>

#include "forms/event.h"

namespace forms {

class HScrollBar : public QScrollBar {
    Q_OBJECT

  public:
    explicit HScrollBar(QWidget* parent = nullptr);

    std::int16_t Min() const { return static_cast<std::int16_t>(minimum()); }
    void SetMin(std::int16_t Min) { setMinimum(Min); }
    std::int16_t Max() const { return static_cast<std::int16_t>(maximum()); }
    void SetMax(std::int16_t Max) { setMaximum(Max); }
    std::int16_t Value() const { return static_cast<std::int16_t>(value()); }
    // A value outside Min..Max is brought into it.
    void SetValue(std::int16_t Value) { setValue(Value); }

    Event<> Change;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace forms
