// The command button over Qt's push button.
#pragma once

#include <QPushButton>

#include "forms/command_button.h"
#include "forms/qt/strings.h"

namespace forms::qt {

class CommandButton : public QPushButton, public forms::CommandButton {
    Q_OBJECT

  public:
    // On a picture box the button sits in the box's inner area.
    explicit CommandButton(QWidget* parent = nullptr);

    String Caption() const override { return FromQString(text()); }
    void SetCaption(const String& Caption) override { setText(ToQString(Caption)); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace forms::qt
