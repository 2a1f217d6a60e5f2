// The picture box: a child window of the run time's own class. Its border (kBorderFixedSingle)
// is the system's sunken client edge, so its client area is the inner area: the child controls
// live there, clipped to it. With AutoRedraw its persistent image is a 32-bit DIB section in a
// memory device context of its own, which WM_PAINT copies with BitBlt.
#pragma once

#include <cstdint>

#include "forms/picture_box.h"
#include "forms/win32/persistent_image.h"
#include "forms/win32/widgets.h"

namespace forms::win32 {

class PictureBox final : public forms::PictureBox, public Win32Control {
  public:
    // `container`: the picture box it sits in, null on the form.
    PictureBox(HWND parent, PictureBox* container, RECT bounds);
    ~PictureBox() override;

    platform::PicturePtr Picture() const override { return picture_; }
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
    void SetLeft(float Left) override { Move(Left, top_); }
    float Top() const override { return top_; }
    void SetTop(float Top) override { Move(left_, Top); }
    void Move(float Left, float Top) override;
    float ScaleWidth() const override;
    float ScaleHeight() const override;

    float UnitsPerPixelX() const;
    float UnitsPerPixelY() const;

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    SIZE InnerSize() const;
    // The picture's size in screen pixels.
    SIZE PicturePixels() const;
    void FitPicture();
    void LayOut();
    void BeginPersistentImage();
    // The picture, when there is one, upright at its own size at the top-left corner of `dc`.
    void DrawPicture(platform::HDC dc) const;
    void Paint();
    void RaiseMouse(const Event<std::int16_t, std::int16_t, float, float>& event,
                    std::int16_t button, WPARAM keys, LPARAM position);

    PictureBox* container_;
    platform::PicturePtr picture_;
    bool autoSize_ = false;
    int borderStyle_ = kBorderFixedSingle;
    int scaleMode_ = kTwips;
    bool autoRedraw_ = false;
    PersistentImage image_;
    float left_ = 0;
    float top_ = 0;
};

}  // namespace forms::win32
