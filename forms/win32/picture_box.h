// The picture box: a child window of the run time's own class. Its border (kBorderFixedSingle)
// is the system's sunken client edge, so its client area is the inner area: the child controls
// live there, clipped to it. With AutoRedraw its persistent image is a 32-bit DIB section in a
// memory device context of its own, which WM_PAINT copies with BitBlt.
#pragma once

#include <cstdint>

#include "forms/common/picture_box_base.h"
#include "forms/win32/widgets.h"

namespace forms::win32 {

class PictureBox final : public forms::PictureBoxBase, public Win32Control {
  public:
    // `container`: the picture box it sits in, null on the form.
    PictureBox(HWND parent, PictureBox* container, RECT bounds);
    ~PictureBox() override;

    void Refresh() override;

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    int InnerWidth() const override { return InnerSize().cx; }
    int InnerHeight() const override { return InnerSize().cy; }
    void FitPicture() override;
    void LayOut() override;
    void ShowBorderStyle() override;
    void BeginPersistentImage() override;
    void Invalidate() override;
    void PlaceAt(int x, int y) override;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    SIZE InnerSize() const;
    // The picture's size in screen pixels.
    SIZE PicturePixels() const;
    // The picture, when there is one, upright at its own size at the top-left corner of `dc`.
    void DrawPicture(platform::HDC dc) const;
    void Paint();
    void RaiseMouse(const Event<std::int16_t, std::int16_t, float, float>& event,
                    std::int16_t button, WPARAM keys, LPARAM position);
};

}  // namespace forms::win32
