// A window built from its stored design (design.h): its controls are created and placed at
// twips / TwipsPerPixel, the tab order follows their tab indexes, and Show() puts the window
// where its StartUpPosition says and gives the focus to the first control that takes it.
// Closing the window raises Unload; a handler that sets Cancel keeps it open.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <map>
#include <span>
#include <string>

#include "forms/design.h"
#include "forms/event.h"
#include "platform/error.h"
#include "platform/gdi.h"

namespace forms {

class Form : public QWidget {
    Q_OBJECT

  public:
    // Throws platform::Error for a design it cannot build (an unknown parent, a picture that
    // does not load, a repeated name).
    explicit Form(const FormDesign& design);
    ~Form() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& Caption) { setWindowTitle(Caption); }
    platform::HWND hWnd() const { return hwnd_; }
    QIcon Icon() const { return windowIcon(); }
    void SetIcon(const QIcon& Icon) { setWindowIcon(Icon); }
    int StartUpPosition() const { return startUpPosition_; }

    void Show();

    Event<bool&> Unload;

    // The control of the design called `name`; throws platform::Error when there is none of
    // that kind.
    template <class T>
    T* Control(const char* name) const {
        const auto it = controls_.find(QString::fromUtf8(name));
        T* control = it == controls_.end() ? nullptr : qobject_cast<T*>(it->second);
        if (control == nullptr) {
            throw platform::Error(std::string("窗体中没有名为 ") + name + " 的 " +
                                  T::staticMetaObject.className() + " 控件");
        }
        return control;
    }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateControls(std::span<const ControlDesign> controls);
    QWidget* CreateControl(const ControlDesign& design);
    void SetTabOrder(std::span<const ControlDesign> controls);
    void CentreOnScreen();

    platform::HWND hwnd_ = 0;
    int startUpPosition_ = kStartUpDefault;
    QPoint designPosition_;
    std::map<QString, QWidget*> controls_;
    QWidget* firstFocus_ = nullptr;
};

}  // namespace forms
