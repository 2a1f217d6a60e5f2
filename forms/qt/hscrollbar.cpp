#include "forms/qt/hscrollbar.h"

#include <QKeyEvent>
#include <QProxyStyle>

#include "forms/qt/container.h"

namespace forms::qt {
namespace {

// Some styles move the thumb straight to a click in the trough; here such a click is a large
// change, as on the system whose controls these are.
class TroughStepsStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ScrollBar_LeftClickAbsolutePosition) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

HScrollBar::HScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, ContainerArea(parent)) {
    auto* style = new TroughStepsStyle;
    style->setParent(this);
    setStyle(style);
    setRange(0, 32767);
    setSingleStep(1);
    setPageStep(1);
    // Without tracking a dragged thumb changes the value only when it is released.
    setTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QAbstractSlider::valueChanged, this, [this] { Change.Raise(); });
}

void HScrollBar::keyPressEvent(QKeyEvent* event) {
    // Qt's scroll bar moves against the arrow keys; these move it as the system's scroll bar
    // does: Left and Up towards Min, Right and Down towards Max.
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            triggerAction(SliderSingleStepSub);
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            triggerAction(SliderSingleStepAdd);
            break;
        case Qt::Key_PageUp:
            triggerAction(SliderPageStepSub);
            break;
        case Qt::Key_PageDown:
            triggerAction(SliderPageStepAdd);
            break;
        case Qt::Key_Home:
            triggerAction(SliderToMinimum);
            break;
        case Qt::Key_End:
            triggerAction(SliderToMaximum);
            break;
        default:
            QScrollBar::keyPressEvent(event);
            return;
    }
    event->accept();
}

}  // namespace forms::qt
