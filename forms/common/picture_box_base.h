// What a picture box is on every port alike: its properties with their defaults and checks, its
// place in its container's scale, and the order of the steps each change takes. A port derives
// its box from this and supplies the steps (the protected functions): the system's window or
// widget, the persistent image, the painting.
#pragma once

#include "forms/common/persistent_image.h"
#include "forms/constants.h"
#include "forms/picture_box.h"
#include "platform/picture.h"

namespace forms {

class PictureBoxBase : public PictureBox {
  public:
    platform::PicturePtr Picture() const final { return picture_; }
    // The old persistent image goes first: with AutoRedraw it is begun anew, never resized.
    void SetPicture(platform::PicturePtr Picture) override;

    bool AutoSize() const final { return autoSize_; }
    void SetAutoSize(bool AutoSize) final;
    int BorderStyle() const final { return borderStyle_; }
    void SetBorderStyle(int BorderStyle) final;
    int ScaleMode() const final { return scaleMode_; }
    void SetScaleMode(int ScaleMode) final;

    bool AutoRedraw() const final { return autoRedraw_; }
    void SetAutoRedraw(bool AutoRedraw) final;
    platform::HDC hDC() const final { return image_.Hdc(); }

    float Left() const final { return left_; }
    void SetLeft(float Left) final { Move(Left, top_); }
    float Top() const final { return top_; }
    void SetTop(float Top) final { Move(left_, Top); }
    // Keeps the fractions; the box stands at the nearest whole pixel of its container.
    void Move(float Left, float Top) final;

    float ScaleWidth() const final;
    float ScaleHeight() const final;

    // The box's own units (its ScaleMode) per screen pixel.
    float UnitsPerPixelX() const;
    float UnitsPerPixelY() const;

  protected:
    // `container`: the picture box it sits in, null on the form.
    explicit PictureBoxBase(const PictureBox* container) : container_(container) {}

    // The inner area's size in screen pixels.
    virtual int InnerWidth() const = 0;
    virtual int InnerHeight() const = 0;
    // With AutoSize and a picture: the box sized to the picture, its border around it.
    virtual void FitPicture() = 0;
    // After a change of size or border: the inner area and the persistent image follow.
    virtual void LayOut() = 0;
    // The border shown as borderStyle_ says, where the system draws it.
    virtual void ShowBorderStyle() {}
    // The persistent image begun anew at the inner area's size, with the picture drawn at its
    // top-left corner.
    virtual void BeginPersistentImage() = 0;
    // The box repainted at the next chance.
    virtual void Invalidate() = 0;
    // The box's top-left corner at (x, y), in pixels of its container.
    virtual void PlaceAt(int x, int y) = 0;

    const PictureBox* const container_;
    platform::PicturePtr picture_;
    bool autoSize_ = false;
    int borderStyle_ = kBorderFixedSingle;
    int scaleMode_ = kTwips;
    bool autoRedraw_ = false;
    PersistentImage image_;
    float left_ = 0;
    float top_ = 0;
};

}  // namespace forms
