/*
 * Stores each property, then calls the port's steps that it needs, in order: fit the box to its
 * picture, lay out the inner area, rebuild the image, repaint. The image follows the layout
 * because it takes the inner area's size.
 */
#include "forms/picture_box_base.h"

#include <utility>

#include "forms/shared.h"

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
    // Turning AutoSize off leaves the box at its current size.
    if (autoSize_ && picture_) {
        FitPicture();
        LayOut();
    }
}

void PictureBoxBase::SetBorderStyle(int BorderStyle) {
    shared::CheckBorderStyle(BorderStyle);
    borderStyle_ = BorderStyle;
    ShowBorderStyle();
    FitPicture();
    LayOut();
    Invalidate();
}

void PictureBoxBase::SetScaleMode(int ScaleMode) {
    // Checked first, so a rejected mode leaves the old one in force.
    shared::CheckScaleMode(ScaleMode);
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
    // At 15 units per pixel, a Left of 100 is stored unrounded but places the box at pixel 7.
    PlaceAt(shared::ToPixel(left_, shared::ContainerUnitsPerPixelX(container_)),
            shared::ToPixel(top_, shared::ContainerUnitsPerPixelY(container_)));
}

float PictureBoxBase::ScaleWidth() const {
    return static_cast<float>(InnerWidth() * UnitsPerPixelX());
}

float PictureBoxBase::ScaleHeight() const {
    return static_cast<float>(InnerHeight() * UnitsPerPixelY());
}

float PictureBoxBase::UnitsPerPixelX() const {
    return shared::UnitsPerPixelX(scaleMode_);
}

float PictureBoxBase::UnitsPerPixelY() const {
    return shared::UnitsPerPixelY(scaleMode_);
}

}  // namespace forms
