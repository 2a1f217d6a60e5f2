/*
 * Turns a stored design into property calls on new controls and holds the unit arithmetic that
 * picture boxes share. The ApplyDesign functions only call setters, in an order that matters where
 * one setter depends on another. The conversions read the container's ScaleMode and the screen's
 * twips per pixel at each call, so nothing is cached here.
 */
#include "forms/common/shared.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "forms/constants.h"
#include "forms/load_picture.h"
#include "forms/screen.h"
#include "platform/error.h"

namespace forms::common {

ControlBase* FormState::Find(std::string_view name) const {
    const auto it = controls.find(name);
    return it == controls.end() ? nullptr : it->second;
}

void ThrowUnknownKind(const char* name) {
    throw platform::Error(std::string("控件“") + name + "”的种类未知");
}

std::vector<const ControlDesign*> TabOrder(std::span<const ControlDesign> designs) {
    std::vector<const ControlDesign*> order;
    for (const ControlDesign& d : designs) {
        order.push_back(&d);
    }
    // The sort must be stable to keep table order among equal indexes: A2, B1, C1 gives B, C, A.
    // The result points into `designs`, so the table must outlive it.
    std::stable_sort(
        order.begin(), order.end(),
        [](const ControlDesign* a, const ControlDesign* b) { return a->tabIndex < b->tabIndex; });
    return order;
}

void ApplyDesign(CommandButton& button, const ControlDesign& d) {
    button.SetCaption(FromUtf8(d.caption));
}

void ApplyDesign(Label& label, const ControlDesign& d) {
    label.SetCaption(FromUtf8(d.caption));
    label.SetAutoSize(d.autoSize);
}

void ApplyDesign(HScrollBar& bar, const ControlDesign& d) {
    bar.SetMin(d.min);
    bar.SetMax(d.max);
    // Value comes last because SetValue forces it into the range in force at that moment.
    bar.SetValue(d.value);
}

void ApplyPictureBoxDesign(PictureBox& box, const ControlDesign& d, const PictureBox* container) {
    box.SetBorderStyle(d.borderStyle);
    box.SetScaleMode(d.scaleMode);
    // Left and Top in the container's scale: twips on the window, or the parent box's own.
    if (container != nullptr && container->ScaleMode() == kPixels) {
        // Designs store twips, so a box in a kPixels container needs converting: 300 twips at 15
        // per pixel is 20.
        box.Move(static_cast<float>(d.left / Screen::TwipsPerPixelX()),
                 static_cast<float>(d.top / Screen::TwipsPerPixelY()));
    } else {
        box.Move(static_cast<float>(d.left), static_cast<float>(d.top));
    }
    box.SetAutoSize(d.autoSize);
    if (*d.picture != '\0') {
        box.SetPicture(LoadPicture(FromUtf8(d.picture)));
    }
    // Set last, so that PictureBoxBase begins the persistent image once, with size, border and
    // picture already settled.
    box.SetAutoRedraw(d.autoRedraw);
}

void CheckBorderStyle(int borderStyle) {
    if (borderStyle != kBorderNone && borderStyle != kBorderFixedSingle) {
        throw platform::Error("图片框不支持边框样式 " + std::to_string(borderStyle));
    }
}

void CheckScaleMode(int scaleMode) {
    if (scaleMode != kTwips && scaleMode != kPixels) {
        throw platform::Error("图片框不支持坐标单位 ScaleMode " + std::to_string(scaleMode));
    }
}

float UnitsPerPixelX(int scaleMode) {
    return scaleMode == kPixels ? 1.0f : Screen::TwipsPerPixelX();
}

float UnitsPerPixelY(int scaleMode) {
    return scaleMode == kPixels ? 1.0f : Screen::TwipsPerPixelY();
}

float ContainerUnitsPerPixelX(const PictureBox* container) {
    return container != nullptr ? UnitsPerPixelX(container->ScaleMode()) : Screen::TwipsPerPixelX();
}

float ContainerUnitsPerPixelY(const PictureBox* container) {
    return container != nullptr ? UnitsPerPixelY(container->ScaleMode()) : Screen::TwipsPerPixelY();
}

int ToPixel(float value, float unitsPerPixel) {
    // floor(x + 0.5) sends halves upwards for negatives too: -2.5 gives -2, where lround would
    // give -3. Clamping comes before the cast, since converting a double outside int's range is
    // undefined.
    const double pixel = std::floor(static_cast<double>(value) / unitsPerPixel + 0.5);
    return static_cast<int>(std::clamp(pixel, -1e9, 1e9));
}

}  // namespace forms::common
