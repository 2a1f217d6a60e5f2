// The picture box over a Qt widget: the box draws its border, an inner widget paints the
// picture or the persistent image and holds the child controls.
#pragma once

#include <QWidget>

#include <cstdint>

#include "forms/constants.h"
#include "forms/picture_box.h"
#include "forms/qt/persistent_image.h"
#include "platform/soft/std_picture.h"

namespace forms::qt {

class PictureBoxArea;

class PictureBox : public QWidget, public forms::PictureBox {
    Q_OBJECT

  public:
    // A picture box inside another one goes into the other's inner area.
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    platform::PicturePtr Picture() const override { return picture_; }
    // Takes the pictures of this platform (platform::StdPicture); throws platform::Error for
    // any other.
    void SetPicture(platform::PicturePtr Picture) override;

    bool AutoSize() const override { return autoSize_; }
    void SetAutoSize(bool AutoSize) override;
    int BorderStyle() const override { return borderStyle_; }
    void SetBorderStyle(int BorderStyle) override;
    int ScaleMode() const override { return scaleMode_; }
    void SetScaleMode(int ScaleMode) override;

    bool AutoRedraw() const override { return autoRedraw_; }
    void SetAutoRedraw(bool AutoRedraw) override;
    platform::HDC hDC() const override { return image_.Hdc(); }
    void Refresh() override;

    float Left() const override { return left_; }
    void SetLeft(float Left) override;
    float Top() const override { return top_; }
    void SetTop(float Top) override;
    void Move(float Left, float Top) override;

    float ScaleWidth() const override;
    float ScaleHeight() const override;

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
    QRgb Background() const;
    void LayOut();
    void FitPicture();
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

}  // namespace forms::qt
