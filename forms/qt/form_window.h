// The Qt side of a Form: the top-level widget that is the window, and what the form keeps
// about it.
#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "forms/common/shared.h"
#include "forms/form.h"

namespace forms::qt {

// The window itself. Closing it raises the form's Unload; when the window really closes,
// `closed` runs.
class FormWindow : public QWidget {
    Q_OBJECT

  public:
    explicit FormWindow(forms::Form& form) : form_(form) {}

    std::function<void()> closed;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    forms::Form& form_;
};

}  // namespace forms::qt

class forms::Form::Impl : public common::FormState {
  public:
    Impl(forms::Form& form, const FormDesign& design);
    ~Impl();

    // The window; its children are the controls.
    std::unique_ptr<qt::FormWindow> window;
    platform::HWND hwnd = 0;
    QPoint designPosition;
    QWidget* firstFocus = nullptr;
};
