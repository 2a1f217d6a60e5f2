/*
 * Builds a top-level window and its controls from a stored design, then titles, shows and closes
 * it. The constructor sets up the window, creates the controls in table order, chains the tab
 * order and last registers the window for its handle. The `controls` map links these steps: a
 * control's parent and its place in the tab chain are both looked up there by name. Show places
 * the window by the start-up position saved in the constructor and gives the focus to the first
 * control of the chain.
 */
#include "forms/qt/form_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>

#include "forms/load_picture.h"
#include "forms/qt/strings.h"
#include "forms/qt/widgets.h"
#include "forms/screen.h"
#include "forms/shared.h"
#include "platform/qt/window_handles.h"

namespace forms::qt {
namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Each value is rounded by itself, so an edge may lie a pixel off the rounded sum: at 15 twips per
// pixel, left 22 and width 22 give 1 + 1 = 2, while 44 twips alone give 3.
QRect PixelGeometry(const ControlDesign& d) {
    return QRect(Screen::TwipsToPixelsX(d.left), Screen::TwipsToPixelsY(d.top),
                 Screen::TwipsToPixelsX(d.width), Screen::TwipsToPixelsY(d.height));
}

// A command button, label or scroll bar of the design, in `parent`.
template <class Control>
Control* CreateControlOf(const ControlDesign& d, QWidget* parent) {
    auto* control = new Control(parent);
    control->setGeometry(PixelGeometry(d));
    // The geometry is set before this, because an auto-sizing label now replaces the design's size
    // with that of its text.
    shared::ApplyDesign(*control, d);
    return control;
}

PictureBox* CreatePictureBox(const ControlDesign& d, QWidget* parent) {
    auto* box = new PictureBox(parent);
    // Only the size is set here: the position depends on the container's scale mode, so
    // ApplyPictureBoxDesign sets it through Move.
    box->resize(PixelGeometry(d).size());
    // The cast gives null when the parent is the window itself, which the callee takes to mean a
    // position in twips.
    shared::ApplyPictureBoxDesign(*box, d, qobject_cast<PictureBox*>(parent));
    return box;
}

// Centres the window with its frame in the part of the screen that taskbars leave free. move()
// places the frame's corner, not the client area's, so the frame's top left can be passed as it
// is.
void CentreOnScreen(QWidget& window) {
    QRect frame = window.frameGeometry();
    frame.moveCenter(window.screen()->availableGeometry().center());
    window.move(frame.topLeft());
}

}  // namespace

void FormWindow::closeEvent(QCloseEvent* event) {
    bool cancel = false;
    form_.Unload.Raise(cancel);
    // Either condition keeps the window open, and `closed` does not run then.
    if (cancel || Ending()) {
        event->ignore();
        return;
    }
    event->accept();
    // Calling an empty std::function would throw, so `closed` may stay unset.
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
        // A QIcon made from a missing file reports no error and is merely empty, so the file is
        // looked for first.
        if (!QFileInfo::exists(qt::Text(design.icon))) {
            throw platform::Error(std::string("找不到窗体的图标“") + design.icon + "”");
        }
        window->setWindowIcon(QIcon(qt::Text(design.icon)));
        icon = LoadPicture(FromUtf8(design.icon));
    }
    startUpPosition = design.startUpPosition;
    // Kept for Show, which uses it for the manual start-up position alone.
    designPosition =
        QPoint(Screen::TwipsToPixelsX(design.left), Screen::TwipsToPixelsY(design.top));
    window->resize(Screen::TwipsToPixelsX(design.clientWidth),
                   Screen::TwipsToPixelsY(design.clientHeight));
    CreateControls(design.controls);
    // Needs the map that CreateControls has just filled: at() throws for a name that is not in it.
    SetTabOrder(design.controls);
    // Registering comes last because the destructor does not run when a constructor throws; a
    // failed design thus leaves no handle registered.
    hwnd = platform::qt::RegisterWindow(window.get());
}

Form::Impl::~Impl() {
    // The body runs before the members are destroyed, so the handle is withdrawn while the window
    // still exists.
    platform::qt::UnregisterWindow(hwnd);
}

void Form::Impl::CreateControls(std::span<const ControlDesign> designs) {
    for (const ControlDesign& d : designs) {
        const std::string name = d.name;
        shared::CheckControlName(d, controls.contains(name));
        ControlBase* control = CreateControl(d);
        qt::WidgetOf(control)->setObjectName(qt::Text(d.name));
        // A control enters the map only after it is created, so a parent has to stand earlier in
        // the table, and a control cannot name itself.
        controls[name] = control;
    }
}

ControlBase* Form::Impl::CreateControl(const ControlDesign& d) {
    QWidget* parent = window.get();
    if (*d.parent != '\0') {
        const auto it = controls.find(std::string_view(d.parent));
        // An unknown name and a control that is not a picture box both give null here and end in
        // the same error.
        parent = it == controls.end() ? nullptr
                                      : qt::WidgetOf(dynamic_cast<forms::PictureBox*>(it->second));
        if (parent == nullptr) {
            shared::ThrowNotAContainer(d);
        }
    }
    switch (d.kind) {
        case ControlKind::CommandButton:
            return qt::CreateControlOf<qt::CommandButton>(d, parent);
        case ControlKind::Label:
            return qt::CreateControlOf<qt::Label>(d, parent);
        case ControlKind::HScrollBar:
            return qt::CreateControlOf<qt::HScrollBar>(d, parent);
        case ControlKind::PictureBox:
            return qt::CreatePictureBox(d, parent);
    }
    shared::ThrowUnknownKind(d);
}

void Form::Impl::SetTabOrder(std::span<const ControlDesign> designs) {
    QWidget* previous = nullptr;
    for (const ControlDesign* d : shared::TabOrder(designs)) {
        QWidget* control = qt::WidgetOf(controls.at(d->name));
        if (!(control->focusPolicy() & Qt::TabFocus)) {
            continue;  // labels take no focus
        }
        if (previous == nullptr) {
            firstFocus = control;
        } else {
            // Controls are linked in pairs: for A, a label, B and C the calls are (A, B) and (B,
            // C), and A becomes firstFocus.
            QWidget::setTabOrder(previous, control);
        }
        previous = control;
    }
}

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

const shared::FormState& Form::State() const {
    return *impl_;
}

void Form::Show() {
    QWidget& window = *impl_->window;
    const int position = impl_->startUpPosition;
    const bool centred = position == kStartUpOwner || position == kStartUpScreen;
    // The window is placed before it is shown so that it does not first appear elsewhere; the
    // remaining start-up positions leave the placing to the window system.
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
    if (impl_->firstFocus != nullptr) {
        impl_->firstFocus->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace forms
