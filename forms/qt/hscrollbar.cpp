#include "forms/qt/hscrollbar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QProxyStyle>

#include "forms/qt/container.h"

namespace forms::qt {
namespace {

// Some styles move the thumb straight to a click in the trough, with the left or the middle
// button; here such a click is a large change, as on the system whose controls these are.
class TroughStepsStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ScrollBar_LeftClickAbsolutePosition ||
            hint == SH_ScrollBar_MiddleClickAbsolutePosition) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The middle button, pressed without the left one, taken for the left one: Qt lets both act in a
// scroll bar, and here they act alike (a step in the trough, the thumb dragged).
QMouseEvent AsLeftButton(const QMouseEvent& event) {
    Qt::MouseButton button = event.button();
    Qt::MouseButtons buttons = event.buttons();
    if (!(buttons & Qt::LeftButton) && button != Qt::LeftButton) {
        if (button == Qt::MiddleButton) {
            button = Qt::LeftButton;
        }
        if (buttons & Qt::MiddleButton) {
            buttons = (buttons & ~Qt::MiddleButton) | Qt::LeftButton;
        }
    }
    return QMouseEvent(event.type(), event.position(), event.scenePosition(),
                       event.globalPosition(), button, buttons, event.modifiers(),
                       event.pointingDevice());
}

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

void HScrollBar::mousePressEvent(QMouseEvent* event) {
    QMouseEvent left = AsLeftButton(*event);
    QScrollBar::mousePressEvent(&left);
    event->setAccepted(left.isAccepted());
}

void HScrollBar::mouseMoveEvent(QMouseEvent* event) {
    QMouseEvent left = AsLeftButton(*event);
    QScrollBar::mouseMoveEvent(&left);
    event->setAccepted(left.isAccepted());
}

void HScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    QMouseEvent left = AsLeftButton(*event);
    QScrollBar::mouseReleaseEvent(&left);
    event->setAccepted(left.isAccepted());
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
