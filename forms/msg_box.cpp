/*
 * Shows a warning through the replacement box held in one static slot, or through QMessageBox
 * while that slot is empty; SetMessageBox swaps the slot's content.
 */
#include "forms/msg_box.h"

#include <QMessageBox>

#include <utility>

namespace forms {
namespace {

MessageBoxFunction& Box() {
    static MessageBoxFunction box;
    return box;
}

}  // namespace

void MsgBox(QWidget* owner, const QString& Prompt, const QString& Title) {
    if (Box()) {
        Box()(owner, Prompt, Title);
        return;
    }
    QMessageBox::warning(owner, Title, Prompt);
}

MessageBoxFunction SetMessageBox(MessageBoxFunction box) {
    return std::exchange(Box(), box);
}

}  // namespace forms
