/*
 * Stores a picture box's properties and, where a change alters what is seen, calls the virtual
 * steps that fit, lay out, repaint or place the box. The checked setters test a value before
 * storing it, so a throw leaves the old one in force. Positions stay fractional in container
 * units; PlaceAt alone gets whole pixels.
 */
#include "forms/common/picture_box_base.h"

#include <utility>

#include "forms/common/shared.h"

namespace forms {

void PictureBoxBase::SetPicture(platform::PicturePtr Picture) {
    picture_ = std::move(Picture);
    image_.Release();
    FitPicture();
    LayOut();
    if (autoRedraw_) {
        BeginPersistentImage();
    }
    Invalidate();
}

void PictureBoxBase::SetAutoSize(bool AutoSize) {
    autoSize_ = AutoSize;
    if (autoSize_ && picture_) {
        FitPicture();
        LayOut();
    }
}

void PictureBoxBase::SetBorderStyle(int BorderStyle) {
    common::CheckBorderStyle(BorderStyle);
    borderStyle_ = BorderStyle;
    ShowBorderStyle();
    FitPicture();
    LayOut();
    Invalidate();
}

void PictureBoxBase::SetScaleMode(int ScaleMode) {
    common::CheckScaleMode(ScaleMode);
    // Nothing is laid out again: ScaleWidth and ScaleHeight convert the inner pixels on every
    // call, so 200 pixels at 15 twips read as 3000, or 200 in kPixels.
    scaleMode_ = ScaleMode;
}

void PictureBoxBase::SetAutoRedraw(bool AutoRedraw) {
    autoRedraw_ = AutoRedraw;
    if (autoRedraw_) {
        BeginPersistentImage();
    } else {
        image_.Release();
    }
    Invalidate();
}

void PictureBoxBase::Move(float Left, float Top) {
    left_ = Left;
    top_ = Top;
    PlaceAt(common::ToPixel(left_, common::ContainerUnitsPerPixelX(container_)),
            common::ToPixel(top_, common::ContainerUnitsPerPixelY(container_)));
}

float PictureBoxBase::ScaleWidth() const {
    return static_cast<float>(InnerWidth() * UnitsPerPixelX());
}

float PictureBoxBase::ScaleHeight() const {
    return static_cast<float>(InnerHeight() * UnitsPerPixelY());
}

float PictureBoxBase::UnitsPerPixelX() const {
    return common::UnitsPerPixelX(scaleMode_);
}

float PictureBoxBase::UnitsPerPixelY() const {
    return common::UnitsPerPixelY(scaleMode_);
}

}  // namespace forms
