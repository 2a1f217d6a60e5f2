/*
 * Builds a form's window and its controls from the design, shows it, and turns a request to close
 * it into the form's Unload event. Form's constructor makes the Impl, whose own constructor sets
 * up the window and then runs common::CreateControls, which comes back to CreateControl and
 * SetTabOrder here. What construction leaves in the Impl, such as the start position and the first
 * widget to focus, is used later by Show.
 */
#include "forms/qt/form_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>

#include "forms/common/shared.h"
#include "forms/load_picture.h"
#include "forms/port.h"
#include "forms/qt/strings.h"
#include "forms/qt/widgets.h"
#include "forms/screen.h"
#include "platform/qt/window_handles.h"

namespace forms::qt {
namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Works on the frame, title bar included, because move() places the frame's corner. A 400 × 300
// frame in an available area of 1920 × 1040 at (0, 0) goes to (760, 370).
void CentreOnScreen(QWidget& window) {
    QRect frame = window.frameGeometry();
    frame.moveCenter(window.screen()->availableGeometry().center());
    window.move(frame.topLeft());
}

}  // namespace

// Ending() is read after the Unload handlers have run. An ignored event leaves the window open,
// and `closed`, which may be empty, runs only for an accepted one.
void FormWindow::closeEvent(QCloseEvent* event) {
    bool cancel = false;
    form_.Unload.Raise(cancel);
    if (cancel || Ending()) {
        event->ignore();
        return;
    }
    event->accept();
    if (closed) {
        closed();
    }
}

}  // namespace forms::qt

namespace forms {

Form::Impl::Impl(Form& form, const FormDesign& design)
    : window(std::make_unique<qt::FormWindow>(form)) {
    window->setObjectName(qt::Text(design.name));
    window->setWindowTitle(qt::Text(design.caption));
    if (*design.icon != '\0') {
        // QIcon reports no error for a missing file, so the path is checked first.
        if (!QFileInfo::exists(qt::Text(design.icon))) {
            throw platform::Error(std::string("找不到窗体的图标“") + design.icon + "”");
        }
        window->setWindowIcon(QIcon(qt::Text(design.icon)));
        icon = LoadPicture(FromUtf8(design.icon));
    }
    startUpPosition = design.startUpPosition;
    // Only kept here; Show moves the window to it for kStartUpManual alone.
    designPosition =
        QPoint(Screen::TwipsToPixelsX(design.left), Screen::TwipsToPixelsY(design.top));
    // resize() sets the size without the frame, which is what clientWidth and clientHeight give.
    window->resize(Screen::TwipsToPixelsX(design.clientWidth),
                   Screen::TwipsToPixelsY(design.clientHeight));
    // The window must exist by now: CreateControl takes it as the parent.
    common::CreateControls(*this, *this, design.controls);
    hwnd = platform::qt::RegisterWindow(window.get());
}

Form::Impl::~Impl() {
    // Runs before the members are destroyed, so the handle is withdrawn while its window still
    // exists.
    platform::qt::UnregisterWindow(hwnd);
}

namespace port {

ControlBase* CreateControl(Form::Impl& form, ControlKind kind, const char* name,
                           PictureBox* container, PixelBounds bounds) {
    // A control in a picture box goes into the box's inner area (qt::ContainerArea).
    QWidget* parent = form.window.get();
    if (container != nullptr) {
        parent = qt::WidgetOf(container);
    }
    QWidget* control = nullptr;
    switch (kind) {
        case ControlKind::CommandButton:
            control = new qt::CommandButton(parent);
            break;
        case ControlKind::Label:
            control = new qt::Label(parent);
            break;
        case ControlKind::HScrollBar:
            control = new qt::HScrollBar(parent);
            break;
        case ControlKind::PictureBox:
            control = new qt::PictureBox(parent);
            break;
    }
    // Still null when `kind` matched no case above.
    if (control == nullptr) {
        common::ThrowUnknownKind(name);
    }
    control->setObjectName(qt::Text(name));
    control->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
    // QWidget and ControlBase are unrelated bases of the control's class, so only a dynamic_cast
    // crosses from one to the other.
    return dynamic_cast<ControlBase*>(control);
}

// Links each focusable control to the one before it. For a button A, a label and a button B, A
// becomes firstFocus and one link, A to B, is made.
void SetTabOrder(Form::Impl& form, std::span<ControlBase* const> controls) {
    QWidget* previous = nullptr;
    for (ControlBase* c : controls) {
        QWidget* control = qt::WidgetOf(c);
        if (!(control->focusPolicy() & Qt::TabFocus)) {
            continue;  // labels take no focus
        }
        if (previous == nullptr) {
            form.firstFocus = control;
        } else {
            QWidget::setTabOrder(previous, control);
        }
        previous = control;
    }
}

}  // namespace port

Form::Form(const FormDesign& design) : impl_(std::make_unique<Impl>(*this, design)) {}

Form::~Form() = default;

String Form::Caption() const {
    return qt::FromQString(impl_->window->windowTitle());
}

void Form::SetCaption(const String& Caption) {
    impl_->window->setWindowTitle(qt::ToQString(Caption));
}

platform::HWND Form::hWnd() const {
    return impl_->hwnd;
}

const common::FormState& Form::State() const {
    return *impl_;
}

void Form::Show() {
    QWidget& window = *impl_->window;
    const int position = impl_->startUpPosition;
    const bool centred = position == kStartUpOwner || position == kStartUpScreen;
    // Any position other than these three leaves the placing to the window system.
    if (centred) {
        qt::CentreOnScreen(window);
    } else if (position == kStartUpManual) {
        window.move(impl_->designPosition);
    }
    window.show();
    if (centred) {
        qt::CentreOnScreen(window);  // once more, now that the frame may be known
    }
    window.activateWindow();
    // Null when no control of the form takes the focus.
    if (impl_->firstFocus != nullptr) {
        impl_->firstFocus->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace forms
