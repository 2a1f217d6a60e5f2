// A picture box: shows a picture, holds other controls in its inner area (clipped to it), and
// with AutoRedraw keeps a persistent image that hDC() draws into.
//
// Units: the box's own coordinates (ScaleWidth, ScaleHeight, the X and Y of its mouse events,
// the Left and Top of its children) are in its ScaleMode: kTwips or kPixels. Left and Top
// are in the container's scale (the window's is twips) and keep their fractions; the widget
// itself stands at the nearest whole pixel.
#pragma once

#include <QWidget>

#include <cstdint>

#include "forms/constants.h"
#include "forms/event.h"
#include "forms/persistent_image.h"
#include "platform/picture.h"

namespace forms {

class PictureBoxArea;

class PictureBox : public QWidget {
    Q_OBJECT

  public:
    // A picture box inside another one goes into the other's inner area.
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // The picture held; null for none. Assigning shows the new picture at the inner area's
    // top-left corner, sizes the box to it with AutoSize, and with AutoRedraw begins the
    // persistent image anew from it.
    platform::StdPicturePtr Picture() const { return picture_; }
    void SetPicture(platform::StdPicturePtr Picture);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool AutoSize);
    // kBorderNone, or kBorderFixedSingle: the sunken 3-D border, 2 pixels each side.
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int BorderStyle);
    // kTwips or kPixels; throws platform::Error for any other.
    int ScaleMode() const { return scaleMode_; }
    void SetScaleMode(int ScaleMode);

    // With AutoRedraw the box keeps a persistent image of its inner area: its picture drawn at
    // the top-left corner, and whatever has been drawn through hDC() since. Every repaint
    // shows it; drawing into it shows at the next repaint or Refresh(). Without AutoRedraw
    // there is no persistent image and hDC() is 0.
    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool AutoRedraw);
    platform::HDC hDC() const { return image_.Hdc(); }
    // Repaints the box at once.
    void Refresh();

    float Left() const { return left_; }
    void SetLeft(float Left);
    float Top() const { return top_; }
    void SetTop(float Top);
    void Move(float Left, float Top);

    // The size of the inner area, in the box's own scale.
    float ScaleWidth() const;
    float ScaleHeight() const;

    // Button: the button that went down (kLeftButton, kRightButton, kMiddleButton); Shift:
    // kShiftMask, kCtrlMask, kAltMask; X, Y: the pointer in the box's own scale.
    Event<std::int16_t, std::int16_t, float, float> MouseDown;
    // As MouseDown, with Button holding every button held down.
    Event<std::int16_t, std::int16_t, float, float> MouseMove;

    // Where the box's child controls live.
    QWidget* InnerArea() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    friend class PictureBoxArea;

    int BorderWidth() const { return borderStyle_ == kBorderFixedSingle ? 2 : 0; }
    QSize InnerSize() const;
    float UnitsPerPixelX() const;
    float UnitsPerPixelY() const;
    float ContainerUnitsPerPixelX() const;
    float ContainerUnitsPerPixelY() const;
    QRgb Background() const;
    void LayOut();
    void BeginPersistentImage();
    void PaintInnerArea(QPainter& painter, QRect area);
    void RaiseMouseEvent(const Event<std::int16_t, std::int16_t, float, float>& event,
                         std::int16_t button, const QMouseEvent& mouse);

    PictureBox* container_ = nullptr;
    PictureBoxArea* inner_ = nullptr;
    platform::StdPicturePtr picture_;
    bool autoSize_ = false;
    int borderStyle_ = kBorderFixedSingle;
    int scaleMode_ = kTwips;
    bool autoRedraw_ = false;
    PersistentImage image_;
    float left_ = 0;
    float top_ = 0;
};

}  // namespace forms
