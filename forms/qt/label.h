// The label over Qt's label.
#pragma once

#include <QLabel>

#include "forms/label.h"
#include "forms/qt/strings.h"

namespace forms::qt {

// The caption is kept in Qt's text alone; the auto-size flag is kept here, and FitText applies it
// to the size.
class Label : public QLabel, public forms::Label {
    Q_OBJECT

  public:
    explicit Label(QWidget* parent = nullptr);

    String Caption() const override { return FromQString(text()); }
    void SetCaption(const String& Caption) override;
    bool AutoSize() const override { return autoSize_; }
    void SetAutoSize(bool AutoSize) override;

  private:
    void FitText();

    // Off at first, so setting a caption leaves the design's size alone.
    bool autoSize_ = false;
};

}  // namespace forms::qt
