/*
 * Paints the picture box and turns its mouse messages into events. WindowProc finds the object
 * behind the window and runs Handle under Guarded; Handle offers each message to
 * HandleChildMessage before its own cases. Paint copies from the persistent image when there is
 * one and otherwise renders the picture straight to the window. A change of size comes back as
 * WM_SIZE, through which LayOut brings the persistent image to the new inner size.
 */
#include "forms/win32/picture_box.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "forms/screen.h"
#include "platform/error.h"
#include "platform/units.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"

namespace forms::win32 {
namespace {

using platform::win32::FromSystem;

std::uint32_t Background() {
    // A COLORREF has red in its low byte, a DIB pixel has blue there, so the two trade places:
    // 0x00C8D0D4 becomes 0x00D4D0C8.
    const COLORREF c = ::GetSysColor(COLOR_BTNFACE);  // 0x00BBGGRR
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

std::int16_t ShiftBits(WPARAM keys) {
    std::int16_t bits = 0;
    if (keys & MK_SHIFT) {
        bits |= kShiftMask;
    }
    if (keys & MK_CONTROL) {
        bits |= kCtrlMask;
    }
    // The keys of a mouse message have no bit for Alt, so its state is asked for; the result is
    // negative while the key is down.
    if (::GetKeyState(VK_MENU) < 0) {
        bits |= kAltMask;
    }
    return bits;
}

// Several buttons may be held during a move, so the bits add up, unlike the single button that
// MouseDown passes.
std::int16_t ButtonBits(WPARAM keys) {
    std::int16_t bits = 0;
    if (keys & MK_LBUTTON) {
        bits |= kLeftButton;
    }
    if (keys & MK_RBUTTON) {
        bits |= kRightButton;
    }
    if (keys & MK_MBUTTON) {
        bits |= kMiddleButton;
    }
    return bits;
}

DWORD ExStyleFor(int borderStyle) {
    return borderStyle == kBorderFixedSingle ? WS_EX_CLIENTEDGE : 0;
}

}  // namespace

// Attach comes after CreateWindowExW has returned, so messages sent during creation find no object
// and get WindowProc's fallback. WS_CLIPCHILDREN keeps the box's own drawing off the controls
// inside it.
PictureBox::PictureBox(HWND parent, PictureBox* container, RECT bounds)
    : PictureBoxBase(container) {
    const HWND hwnd =
        ::CreateWindowExW(ExStyleFor(borderStyle_), PictureBoxClass(), L"",
                          WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP,
                          bounds.left, bounds.top, bounds.right - bounds.left,
                          bounds.bottom - bounds.top, parent, nullptr, Instance(), nullptr);
    if (hwnd == nullptr) {
        throw platform::Error("无法创建图片框窗口（错误 " + std::to_string(::GetLastError()) +
                              "）");
    }
    Attach(hwnd);
}

PictureBox::~PictureBox() {
    // The window may already be gone with its parent. If it still exists, clearing the link makes
    // later messages find null in Of instead of a destroyed object.
    if (::IsWindow(hwnd_)) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    }
    image_.Release();
}

// The system keeps the old frame until SWP_FRAMECHANGED makes it work out the client area again.
// The outer size stays, so the inner area gives or takes the edge's width.
void PictureBox::ShowBorderStyle() {
    ::SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, static_cast<LONG_PTR>(ExStyleFor(borderStyle_)));
    ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void PictureBox::Invalidate() {
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

// RDW_UPDATENOW has the box painted before this returns, whereas Invalidate leaves it to a later
// WM_PAINT.
void PictureBox::Refresh() {
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void PictureBox::PlaceAt(int x, int y) {
    ::SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE PictureBox::InnerSize() const {
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    return {client.right - client.left, client.bottom - client.top};
}

SIZE PictureBox::PicturePixels() const {
    if (!picture_) {
        return {0, 0};
    }
    // To the nearest pixel.
    auto pixels = [](std::int32_t himetric, float twipsPerPixel) {
        return static_cast<LONG>(std::lround(platform::HimetricToPixels(himetric, twipsPerPixel)));
    };
    return {pixels(picture_->Width(), Screen::TwipsPerPixelX()),
            pixels(picture_->Height(), Screen::TwipsPerPixelY())};
}

// Works outwards from the wanted inner size. With an edge of 2 pixels, a 100 x 50 picture gives
// the rectangle -2, -2, 102, 52, so the window becomes 104 x 54; the differences matter, not the
// right and bottom values alone.
void PictureBox::FitPicture() {
    if (!autoSize_ || !picture_) {
        return;
    }
    const SIZE inner = PicturePixels();
    RECT outer{0, 0, inner.cx, inner.cy};
    ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
    ::SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Resize keeps the pixels already drawn; the picture is not rendered again here.
void PictureBox::LayOut() {
    if (!image_.IsEmpty()) {
        const SIZE inner = InnerSize();
        image_.Resize(inner.cx, inner.cy, Background());
    }
}

// The picture is drawn once, on the fresh background, and later drawing through the image's device
// context goes over it. InnerSize may be zero; Begin raises it to 1 x 1.
void PictureBox::BeginPersistentImage() {
    const SIZE inner = InnerSize();
    image_.Begin(inner.cx, inner.cy, Background());
    DrawPicture(image_.Hdc());
}

void PictureBox::DrawPicture(platform::HDC dc) const {
    if (picture_) {
        const SIZE pixels = PicturePixels();
        const platform::IPictureDisp& p = *picture_;
        // Himetric heights run upwards, so the source starts at the full height and extends by a
        // negative one; otherwise the picture would come out upside down.
        p.Render(dc, 0, 0, pixels.cx, pixels.cy, 0, p.Height(), p.Width(), -p.Height(), nullptr);
    }
}

void PictureBox::Paint() {
    // EndPaint also when drawing throws (the error goes on to the window procedure, which
    // reports it): it gives the paint's device context back.
    struct Painting {
        // Members are initialised in the order declared: BeginPaint needs `hwnd` set and `paint`
        // in place before `dc`.
        HWND hwnd;
        PAINTSTRUCT paint{};
        HDC dc = ::BeginPaint(hwnd, &paint);
        ~Painting() { ::EndPaint(hwnd, &paint); }
    } painting{hwnd_};
    const HDC dc = painting.dc;
    const RECT& r = painting.paint.rcPaint;
    // Image and client area share their origin, so the invalid rectangle serves as source and
    // destination alike.
    if (!image_.IsEmpty()) {
        ::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 platform::win32::ToSystem<HDC>(image_.Hdc()), r.left, r.top, SRCCOPY);
    } else {
        DrawPicture(FromSystem(dc));
    }
}

void PictureBox::RaiseMouse(const Event<std::int16_t, std::int16_t, float, float>& event,
                            std::int16_t button, WPARAM keys, LPARAM position) {
    // While the mouse is captured it can be left of or above the box. The cast keeps the sign: 5
    // pixels to the left arrives as 65531 and becomes -5.
    const int x = static_cast<short>(LOWORD(position));
    const int y = static_cast<short>(HIWORD(position));
    event.Raise(button, ShiftBits(keys), static_cast<float>(x * UnitsPerPixelX()),
                static_cast<float>(y * UnitsPerPixelY()));
}

LRESULT PictureBox::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HandleChildMessage(message, wParam, lParam, &result)) {
        return result;
    }
    switch (message) {
        // Without a persistent image the default erase fills the box with the class brush, which
        // shows wherever the picture does not reach.
        case WM_ERASEBKGND:
            if (!image_.IsEmpty()) {
                return 1;  // the persistent image covers the inner area
            }
            break;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_SIZE:
            LayOut();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            // The box keeps the mouse until every button is up, as a drag needs.
            ::SetCapture(hwnd_);
            ::SetFocus(hwnd_);
            const std::int16_t button = message == WM_LBUTTONDOWN   ? kLeftButton
                                        : message == WM_RBUTTONDOWN ? kRightButton
                                                                    : kMiddleButton;
            RaiseMouse(MouseDown, button, wParam, lParam);
            return 0;
        }
        case WM_MOUSEMOVE:
            RaiseMouse(MouseMove, ButtonBits(wParam), wParam, lParam);
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            // The keys tell which buttons are still down after this release: with left and right
            // pressed, letting go of left leaves MK_RBUTTON and the capture stays. GetCapture
            // keeps the box from ending a capture that another window has taken since.
            if ((wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0 && ::GetCapture() == hwnd_) {
                ::ReleaseCapture();
            }
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK PictureBox::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null before Attach and after the destructor has cleared the link.
    auto* box = dynamic_cast<PictureBox*>(Win32Control::Of(hwnd));
    if (box == nullptr) {
        // BeginPaint and EndPaint mark the window as painted; an area left invalid would bring
        // WM_PAINT again and again.
        if (message == WM_PAINT) {
            PAINTSTRUCT paint{};
            ::BeginPaint(hwnd, &paint);
            ::EndPaint(hwnd, &paint);
            return 0;
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return Guarded([&] { return box->Handle(message, wParam, lParam); });
}

}  // namespace forms::win32
