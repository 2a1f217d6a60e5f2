/*
 * A plain-text label that, in auto-size mode, is fitted to its text again whenever its caption or
 * the mode is set.
 */
#include "forms/qt/label.h"

#include "forms/qt/container.h"

namespace forms::qt {

Label::Label(QWidget* parent) : QLabel(ContainerArea(parent)) {
    // Qt's default guesses the format and would render a caption that looks like HTML.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
}

void Label::SetCaption(const String& Caption) {
    setText(ToQString(Caption));
    FitText();
}

void Label::SetAutoSize(bool AutoSize) {
    autoSize_ = AutoSize;
    FitText();
}

void Label::FitText() {
    if (autoSize_) {
        resize(sizeHint());  // resize keeps the top-left corner
    }
}

}  // namespace forms::qt
