// A label: one line of plain text, which takes no focus. With AutoSize its size follows the
// text while its left and top edges stay.
#pragma once

#include <QLabel>

namespace forms {

class Label : public QLabel {
    Q_OBJECT

  public:
    explicit Label(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& Caption);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool AutoSize);

  private:
    void FitText();

    bool autoSize_ = false;
};

}  // namespace forms
