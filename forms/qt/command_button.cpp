#include "forms/qt/command_button.h"

#include <QKeyEvent>

#include "forms/qt/container.h"

namespace forms::qt {

CommandButton::CommandButton(QWidget* parent) : QPushButton(ContainerArea(parent)) {
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { Click.Raise(); });
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
    // Outside a dialog Qt's push button ignores Enter; a focused command button takes it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !event->isAutoRepeat() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

}  // namespace forms::qt
