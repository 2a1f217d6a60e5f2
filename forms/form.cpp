#include "forms/form.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QScreen>

#include <algorithm>
#include <vector>

#include "forms/command_button.h"
#include "forms/hscrollbar.h"
#include "forms/label.h"
#include "forms/load_picture.h"
#include "forms/picture_box.h"
#include "forms/screen.h"
#include "platform/windows.h"

namespace forms {
namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QRect PixelGeometry(const ControlDesign& d) {
    return QRect(Screen::TwipsToPixelsX(d.left), Screen::TwipsToPixelsY(d.top),
                 Screen::TwipsToPixelsX(d.width), Screen::TwipsToPixelsY(d.height));
}

QWidget* CreatePictureBox(const ControlDesign& d, QWidget* parent) {
    auto* box = new PictureBox(parent);
    box->SetBorderStyle(d.borderStyle);
    box->SetScaleMode(d.scaleMode);
    box->resize(PixelGeometry(d).size());
    // Left and Top in the container's scale: twips on the window, or the parent box's own.
    auto* container = qobject_cast<PictureBox*>(parent);
    if (container != nullptr && container->ScaleMode() == kPixels) {
        box->Move(static_cast<float>(d.left / Screen::TwipsPerPixelX()),
                  static_cast<float>(d.top / Screen::TwipsPerPixelY()));
    } else {
        box->Move(static_cast<float>(d.left), static_cast<float>(d.top));
    }
    box->SetAutoSize(d.autoSize);
    if (*d.picture != '\0') {
        box->SetPicture(LoadPicture(Text(d.picture)));
    }
    box->SetAutoRedraw(d.autoRedraw);
    return box;
}

}  // namespace

Form::Form(const FormDesign& design) : QWidget(nullptr) {
    setObjectName(Text(design.name));
    SetCaption(Text(design.caption));
    if (*design.icon != '\0') {
        if (!QFileInfo::exists(Text(design.icon))) {
            throw platform::Error(std::string("找不到窗体的图标“") + design.icon + "”");
        }
        SetIcon(QIcon(Text(design.icon)));
    }
    startUpPosition_ = design.startUpPosition;
    designPosition_ =
        QPoint(Screen::TwipsToPixelsX(design.left), Screen::TwipsToPixelsY(design.top));
    resize(Screen::TwipsToPixelsX(design.clientWidth), Screen::TwipsToPixelsY(design.clientHeight));
    CreateControls(design.controls);
    SetTabOrder(design.controls);
    hwnd_ = platform::RegisterWindow(this);
}

Form::~Form() {
    platform::UnregisterWindow(hwnd_);
}

void Form::Show() {
    const bool centred = startUpPosition_ == kStartUpOwner || startUpPosition_ == kStartUpScreen;
    if (centred) {
        CentreOnScreen();
    } else if (startUpPosition_ == kStartUpManual) {
        move(designPosition_);
    }
    show();
    if (centred) {
        CentreOnScreen();  // once more, now that the frame may be known
    }
    activateWindow();
    if (firstFocus_ != nullptr) {
        firstFocus_->setFocus(Qt::OtherFocusReason);
    }
}

void Form::CentreOnScreen() {
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
}

void Form::closeEvent(QCloseEvent* event) {
    bool cancel = false;
    Unload.Raise(cancel);
    if (cancel || Ending()) {
        event->ignore();
    } else {
        event->accept();
    }
}

void Form::CreateControls(std::span<const ControlDesign> controls) {
    for (const ControlDesign& d : controls) {
        const QString name = Text(d.name);
        if (name.isEmpty() || controls_.contains(name)) {
            throw platform::Error(std::string("窗体设计中的控件名“") + d.name + "”为空或重复");
        }
        QWidget* control = CreateControl(d);
        control->setObjectName(name);
        controls_[name] = control;
    }
}

QWidget* Form::CreateControl(const ControlDesign& d) {
    QWidget* parent = this;
    if (*d.parent != '\0') {
        const auto it = controls_.find(Text(d.parent));
        parent = it == controls_.end() ? nullptr : qobject_cast<PictureBox*>(it->second);
        if (parent == nullptr) {
            throw platform::Error(std::string("控件“") + d.name + "”的容器“" + d.parent +
                                  "”不在它之前，或不是图片框");
        }
    }
    switch (d.kind) {
        case ControlKind::CommandButton: {
            auto* button = new CommandButton(parent);
            button->setGeometry(PixelGeometry(d));
            button->SetCaption(Text(d.caption));
            return button;
        }
        case ControlKind::Label: {
            auto* label = new Label(parent);
            label->setGeometry(PixelGeometry(d));
            label->SetCaption(Text(d.caption));
            label->SetAutoSize(d.autoSize);
            return label;
        }
        case ControlKind::HScrollBar: {
            auto* bar = new HScrollBar(parent);
            bar->setGeometry(PixelGeometry(d));
            bar->SetMin(d.min);
            bar->SetMax(d.max);
            bar->SetValue(d.value);
            return bar;
        }
        case ControlKind::PictureBox:
            return CreatePictureBox(d, parent);
    }
    throw platform::Error(std::string("控件“") + d.name + "”的种类未知");
}

void Form::SetTabOrder(std::span<const ControlDesign> controls) {
    std::vector<const ControlDesign*> order;
    for (const ControlDesign& d : controls) {
        order.push_back(&d);
    }
    std::stable_sort(
        order.begin(), order.end(),
        [](const ControlDesign* a, const ControlDesign* b) { return a->tabIndex < b->tabIndex; });
    QWidget* previous = nullptr;
    for (const ControlDesign* d : order) {
        QWidget* control = controls_.at(Text(d->name));
        if (!(control->focusPolicy() & Qt::TabFocus)) {
            continue;  // labels take no focus
        }
        if (previous == nullptr) {
            firstFocus_ = control;
        } else {
            QWidget::setTabOrder(previous, control);
        }
        previous = control;
    }
}

}  // namespace forms
