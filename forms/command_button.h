// A command button. Click comes from the mouse, and from Space or Enter while it has the focus.
#pragma once

#include <QPushButton>

#include "forms/event.h"

namespace forms {

class CommandButton : public QPushButton {
    Q_OBJECT

  public:
    // On a picture box the button sits in the box's inner area.
    explicit CommandButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& Caption) { setText(Caption); }

    Event<> Click;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace forms
