/*
 * Refits the Qt label after each caption or AutoSize change, so either may be set first.
 */
#include "forms/label.h"

#include "forms/container.h"

namespace forms {

Label::Label(QWidget* parent) : QLabel(ContainerArea(parent)) {
    // Otherwise Qt guesses the format, and may render a caption as rich text.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
}

void Label::SetCaption(const QString& Caption) {
    setText(Caption);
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

}  // namespace forms
