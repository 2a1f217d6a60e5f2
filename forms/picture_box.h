// A picture box: shows a picture, holds other controls in its inner area (clipped to it), and
// with AutoRedraw keeps a persistent image that hDC() draws into.
//
// Units: the box's own coordinates (ScaleWidth, ScaleHeight, the X and Y of its mouse events,
// the Left and Top of its children) are in its ScaleMode: kTwips or kPixels. Left and Top
// are in the container's scale (the window's is twips) and keep their fractions; the box
// itself stands at the nearest whole pixel.
#pragma once

#include <cstdint>

#include "forms/constants.h"
#include "forms/control.h"
#include "forms/event.h"
#include "platform/gdi.h"
#include "platform/picture.h"

namespace forms {

class PictureBox : public ControlBase {
  public:
    static constexpr const char* kTypeName = "forms::PictureBox";

    // The picture held; null for none. Assigning shows the new picture at the inner area's
    // top-left corner, sizes the box to it with AutoSize, and with AutoRedraw begins the
    // persistent image anew from it.
    virtual platform::PicturePtr Picture() const = 0;
    virtual void SetPicture(platform::PicturePtr Picture) = 0;

    virtual bool AutoSize() const = 0;
    virtual void SetAutoSize(bool AutoSize) = 0;
    // kBorderNone, or kBorderFixedSingle: the sunken 3-D border, 2 pixels each side.
    virtual int BorderStyle() const = 0;
    virtual void SetBorderStyle(int BorderStyle) = 0;
    // kTwips or kPixels; throws platform::Error for any other.
    virtual int ScaleMode() const = 0;
    virtual void SetScaleMode(int ScaleMode) = 0;

    // With AutoRedraw the box keeps a persistent image of its inner area: its picture drawn at
    // the top-left corner, and whatever has been drawn through hDC() since. Every repaint
    // shows it; drawing into it shows at the next repaint or Refresh(). Without AutoRedraw
    // there is no persistent image and hDC() is 0.
    virtual bool AutoRedraw() const = 0;
    virtual void SetAutoRedraw(bool AutoRedraw) = 0;
    virtual platform::HDC hDC() const = 0;
    // Repaints the box at once.
    virtual void Refresh() = 0;

    virtual float Left() const = 0;
    virtual void SetLeft(float Left) = 0;
    virtual float Top() const = 0;
    virtual void SetTop(float Top) = 0;
    virtual void Move(float Left, float Top) = 0;

    // The size of the inner area, in the box's own scale.
    virtual float ScaleWidth() const = 0;
    virtual float ScaleHeight() const = 0;

    // Button: the button that went down (kLeftButton, kRightButton, kMiddleButton); Shift:
    // kShiftMask, kCtrlMask, kAltMask; X, Y: the pointer in the box's own scale.
    Event<std::int16_t, std::int16_t, float, float> MouseDown;
    // As MouseDown, with Button holding every button held down.
    Event<std::int16_t, std::int16_t, float, float> MouseMove;
};

}  // namespace forms
