// The horizontal scroll bar over Qt's scroll bar.
#pragma once

#include <QScrollBar>

#include <cstdint>

#include "forms/hscrollbar.h"

namespace forms::qt {

// Joins Qt's scroll bar to the run time's interface. Range and value live in Qt's slider alone,
// and as these setters take 16-bit values, the getters' casts lose nothing.
class HScrollBar : public QScrollBar, public forms::HScrollBar {
    Q_OBJECT

  public:
    explicit HScrollBar(QWidget* parent = nullptr);

    std::int16_t Min() const override { return static_cast<std::int16_t>(minimum()); }
    void SetMin(std::int16_t Min) override { setMinimum(Min); }
    std::int16_t Max() const override { return static_cast<std::int16_t>(maximum()); }
    // Qt lowers the minimum when it exceeds the new maximum: with Min 10, setting Max to 5 makes
    // both 5.
    void SetMax(std::int16_t Max) override { setMaximum(Max); }
    std::int16_t Value() const override { return static_cast<std::int16_t>(value()); }
    // Qt clamps the value to the range: 50 in a range of 0 to 10 becomes 10.
    void SetValue(std::int16_t Value) override { setValue(Value); }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace forms::qt
