/*
 * Builds one-colour pictures, reads single pixels back out of a device context's bitmap, and puts
 * a fixed screen scale and an error hook around each test. SetUp's hook fills reports_, which
 * TearDown checks before installing a hook that no longer refers to the fixture.
 */
#include "tests/forms/forms_driver.h"

#include <utility>

#include "platform/common/bitmap_view.h"
#include "platform/units.h"

namespace formstest {

platform::StdPicturePtr SolidPicture(int width, int height, std::uint32_t colour) {
    std::vector<std::uint8_t> bgra;
    for (int i = 0; i < width * height; ++i) {
        // Lowest byte first, giving blue, green, red, alpha: 0xFFFF0000 is stored as 00 00 FF FF.
        bgra.insert(
            bgra.end(),
            {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
             static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 24)});
    }
    return std::make_shared<const platform::StdPicture>(
        width, height, std::move(bgra),
        static_cast<std::int32_t>(platform::PixelsToHimetric(width, 15.0f)),
        static_cast<std::int32_t>(platform::PixelsToHimetric(height, 15.0f)));
}

std::uint32_t PixelOf(platform::HDC image, int x, int y) {
    platform::BitmapView view;
    if (!platform::SelectedBitmap(image, view) || view.bitsPerPixel != 32 || x < 0 || y < 0 ||
        x >= view.width || y >= view.height) {
        ADD_FAILURE() << "no 32-bit pixel (" << x << ", " << y << ") in the image";
        return 0;
    }
    // Four bytes a pixel, blue first. The fourth is left out, so 0xFFFF0000 reads back as
    // 0xFF0000.
    const std::uint8_t* p = view.Row(y) + 4 * x;
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

void FormsTest::SetUp() {
    forms::Screen::SetTwipsPerPixel(15.0f, 15.0f);
    forms::ClearEnding();
    forms::SetErrorBox([this](const forms::String&, const forms::String& text) {
        reports_.push_back(forms::ToUtf8(text));
    });
}

void FormsTest::TearDown() {
    // The message is evaluated only when the check fails, so front() is not reached with an empty
    // list.
    EXPECT_TRUE(reports_.empty()) << "an unexpected error report: " << reports_.front();
    // An error after the test must not wait for a click on a message box.
    forms::SetErrorBox([](const forms::String&, const forms::String& text) {
        ADD_FAILURE() << "error reported outside a test: " << forms::ToUtf8(text);
    });
    forms::ClearEnding();
    forms::Screen::SetTwipsPerPixel(15.0f, 15.0f);
}

}  // namespace formstest
