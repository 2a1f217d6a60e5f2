/*
 * Drives a shown window through its widgets and compares the outcome with values worked out apart
 * from it: the design's geometry, the text beside the scroll bar, the blurred pixels and the
 * number of live GDI objects. The fixture builds a new window for each test, so a test starts from
 * the built-in photo at radius 20 whatever ran before. Expected blurs come from PhotoBlurred,
 * which loads the photo itself and shares its results between tests. The window's own result is
 * read back through PersistentImage, or grabbed from the frame where the shown position matters.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <map>

#include "platform/qt/picture_loader.h"
#include "tests/support/scroll_bar_parts.h"
#include "tests/window/qt/window_test_support.h"

namespace {

using forms::qt::WidgetOf;
using testsupport::Picture24;
using testsupport::WindowTest;

// Anchored at both ends and without leading zeros: a blur that takes less than a millisecond may
// show "0ms", but "007ms" does not match.
const QRegularExpression kTimingTitle(QStringLiteral("^Quorblend用时：(0|[1-9][0-9]*)ms$"));

TEST_F(WindowTest, OpensAsItsDesignSays) {
    FrmTest& f = Form();
    EXPECT_EQ(f.Caption(), u"Quorblend");
    // The fixture sets 15 twips to the pixel, so 15480 / 15 = 1032 and 9345 / 15 = 623.
    EXPECT_EQ(Widget()->size(), QSize(1032, 623)) << "client area of 15480 x 9345 twips";
    EXPECT_FALSE(Widget()->windowIcon().isNull());
    EXPECT_NE(f.Icon(), nullptr);

    struct Expected {
        QWidget* control;
        QRect pixels;
    };
    const Expected layout[] = {
        {WidgetOf(f.CmdOpen), {16, 592, 89, 25}},   {WidgetOf(f.CmdBlur), {128, 592, 89, 25}},
        {WidgetOf(f.Label1), {240, 598, 57, 25}},   {WidgetOf(f.Radius), {304, 598, 657, 17}},
        {WidgetOf(f.Container), {8, 8, 1007, 569}},
    };
    for (const Expected& e : layout) {
        EXPECT_EQ(e.control->geometry(), e.pixels) << e.control->objectName().toStdString();
    }
    EXPECT_EQ(f.CmdOpen->Caption(), u"选择图像");
    EXPECT_EQ(f.CmdBlur->Caption(), u"Quorblend");
    EXPECT_EQ(f.Label1->Caption(), u"模糊半径");
    EXPECT_EQ(f.LblRadius->Caption(), u"20");
    // Checked by its corner and kept out of the table above, because the label's width has to fit
    // its text.
    EXPECT_EQ(WidgetOf(f.LblRadius)->geometry().topLeft(), QPoint(976, 598));
    EXPECT_EQ(f.Radius->Min(), 1);
    EXPECT_EQ(f.Radius->Max(), 500);
    EXPECT_EQ(f.Radius->Value(), 20);

    // The photo, shown from its pixel (16, 8) at the frame's inner top-left corner.
    EXPECT_FLOAT_EQ(f.Pic->Left(), -16.0f);
    EXPECT_FLOAT_EQ(f.Pic->Top(), -8.0f);
    EXPECT_FLOAT_EQ(f.Pic->ScaleWidth(), 1024.0f);
    EXPECT_FLOAT_EQ(f.Pic->ScaleHeight(), 768.0f);
    // The container is 1007 x 569 pixels outside; a border of 2 pixels on each side leaves 1003 x
    // 565.
    EXPECT_FLOAT_EQ(f.Container->ScaleWidth(), 1003.0f);
    EXPECT_FLOAT_EQ(f.Container->ScaleHeight(), 565.0f);
    EXPECT_EQ(f.ImageBuffer(), nullptr) << "no handler runs at start";
}

TEST_F(WindowTest, FocusStartsOnTheBlurButtonAndTabVisitsTheDesignsOrder) {
    Widget()->activateWindow();
    // Qt reports no focus widget until one of the program's windows is active, so the wait has to
    // come first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Widget()));
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(Form().CmdBlur));
    const QWidget* expected[] = {WidgetOf(Form().Radius), WidgetOf(Form().Container), Pic(),
                                 WidgetOf(Form().CmdOpen), WidgetOf(Form().CmdBlur)};
    // Each Tab goes to the widget that has the focus by then, so the loop walks the chain; the
    // fifth one wraps round to the blur button where it began.
    for (const QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
}

using testsupport::ScrollBarPart;

TEST_F(WindowTest, RadiusLabelFollowsArrowTroughAndKeys) {
    forms::qt::HScrollBar* bar = WidgetOf(Form().Radius);
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      ScrollBarPart(bar, QStyle::SC_ScrollBarAddLine).center());
    EXPECT_EQ(bar->Value(), 21);
    EXPECT_EQ(Form().LblRadius->Caption(), u"21");

    // Read after the arrow click, since the thumb has moved with the value; 40 pixels to the right
    // of it lies in the trough.
    const QRect thumb = ScrollBarPart(bar, QStyle::SC_ScrollBarSlider);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(thumb.right() + 40, thumb.center().y()));
    EXPECT_EQ(bar->Value(), 22) << "a trough click moves by one";
    EXPECT_EQ(Form().LblRadius->Caption(), u"22");

    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(Form().LblRadius->Caption(), u"21");
    QTest::keyClick(bar, Qt::Key_End);
    EXPECT_EQ(Form().LblRadius->Caption(), u"500");
    // Measured while the label shows 500, the largest value, so a label that kept its two-digit
    // width would fail here.
    EXPECT_GE(WidgetOf(Form().LblRadius)->width(),
              WidgetOf(Form().LblRadius)->fontMetrics().horizontalAdvance(QStringLiteral("500")))
        << "wide enough for three digits";
    EXPECT_EQ(WidgetOf(Form().LblRadius)->geometry().left(), 976) << "the left edge stays";
    QTest::keyClick(bar, Qt::Key_Home);
    EXPECT_EQ(Form().LblRadius->Caption(), u"1");
}

TEST_F(WindowTest, RadiusLabelKeepsItsTextWhileTheThumbIsDragged) {
    forms::qt::HScrollBar* bar = WidgetOf(Form().Radius);
    const QPoint from = ScrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
    const QPoint to = from + QPoint(200, 0);
    // sendEvent returns once the bar has handled the event, so the label can be checked right
    // after each step of the drag.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, bar->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(bar, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(100, 0), Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    EXPECT_EQ(Form().LblRadius->Caption(), u"20");
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    // 200 pixels are about 30% of the bar's 657, and 30% of the range of 499 is about 150. The
    // bound of 100 leaves room for styles with other arrow and thumb sizes.
    EXPECT_GT(bar->Value(), 100);
    EXPECT_EQ(Form().LblRadius->Caption(), forms::CStr(bar->Value()));
}

// The photo as the window's blur must leave it, with both radii `radius`.
const Picture24& PhotoBlurred(int radius) {
    // Blurring the whole photo is done once per radius and kept for later tests. Inserting into a
    // std::map leaves its other elements in place, so a reference returned for radius 20 still
    // holds after radius 1 is added.
    static std::map<int, Picture24> cache;
    auto it = cache.find(radius);
    if (it == cache.end()) {
        const auto photo = picture_loader::LoadPicture(QStringLiteral(":/builtin-photo.jpg"));
        it = cache.emplace(radius, testsupport::Blurred(testsupport::AsBuffer(*photo), radius))
                 .first;
    }
    return it->second;
}

TEST_F(WindowTest, BlurShowsTheBlurredPhotoWhereThePictureStandsAndTimesIt) {
    ClickBlur();
    EXPECT_TRUE(kTimingTitle.match(QString::fromStdU16String(Form().Caption())).hasMatch())
        << forms::ToUtf8(Form().Caption());
    ASSERT_NE(Form().ImageBuffer(), nullptr);
    EXPECT_EQ(PersistentImage().bytes, PhotoBlurred(20).bytes);

    // What the frame shows: from pixel (16, 8) of the blurred photo on, inside the border.
    const QImage frame =
        WidgetOf(Form().Container)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const Picture24& expected = PhotoBlurred(20);
    int wrong = 0;
    for (int y = 0; y < 565; ++y) {
        for (int x = 0; x < 1003; ++x) {
            // The 2 skips the frame's border and the 16 and 8 undo the picture's offset: frame
            // pixel (2, 2) is compared with photo pixel (16, 8), and the last one, (1004, 566),
            // with (1018, 572). A pixel counts once however many of its channels differ; channels
            // 0, 1 and 2 are blue, green and red.
            const QRgb shown = frame.pixel(x + 2, y + 2);
            wrong += qBlue(shown) != expected.At(x + 16, y + 8, 0) ||
                     qGreen(shown) != expected.At(x + 16, y + 8, 1) ||
                     qRed(shown) != expected.At(x + 16, y + 8, 2);
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels of the frame that are not the blurred photo";
    EXPECT_FLOAT_EQ(Form().Pic->Left(), -16.0f) << "the picture does not move";
}

TEST_F(WindowTest, EveryPressStartsAgainFromTheUnblurredPicture) {
    ClickBlur();
    // A copy of the pixels, so the next blur cannot change what it is compared with.
    const Picture24 first = PersistentImage();
    ClickBlur();
    EXPECT_EQ(PersistentImage().bytes, first.bytes) << "blurs do not accumulate";

    Form().Radius->SetValue(1);
    EXPECT_EQ(PersistentImage().bytes, first.bytes) << "changing the radius alone draws nothing";
    ClickBlur();
    EXPECT_EQ(PersistentImage().bytes, PhotoBlurred(1).bytes);
}

TEST_F(WindowTest, RadiiBeyondOneHundredBlurAsOneHundredAndTheScrollBarKeepsItsValue) {
    Form().Radius->SetValue(250);
    ClickBlur();
    EXPECT_EQ(PersistentImage().bytes, PhotoBlurred(100).bytes);
    EXPECT_EQ(Form().Radius->Value(), 250);
    EXPECT_EQ(Form().LblRadius->Caption(), u"250");
}

TEST_F(WindowTest, EnterAndSpaceOnTheFocusedBlurButtonBlur) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // Puts the plain title back, otherwise the timing left by the previous key would satisfy
        // the check even if this key did nothing.
        Form().SetCaption(u"Quorblend");
        WidgetOf(Form().CmdBlur)->setFocus();
        QTest::keyClick(WidgetOf(Form().CmdBlur), key);
        EXPECT_TRUE(kTimingTitle.match(QString::fromStdU16String(Form().Caption())).hasMatch())
            << "key " << key;
    }
}

TEST_F(WindowTest, ClosingGivesBackEveryGdiObject) {
    ClickBlur();
    // The second blur has to replace what the first one left, so an object dropped without being
    // freed at that point would show in the count. gdiBefore_ was taken before the window was
    // built, so the window's own objects are counted too.
    ClickBlur();
    CloseWindow();
    EXPECT_EQ(platform::LiveGdiObjects(), gdiBefore_);
}

TEST_F(WindowTest, ClosingBeforeAnyBlurGivesBackEveryGdiObject) {
    CloseWindow();
    EXPECT_EQ(platform::LiveGdiObjects(), gdiBefore_);
}

TEST_F(WindowTest, UnloadReleasesTheImageBufferAndTheWindowCloses) {
    ClickBlur();
    ASSERT_NE(Form().ImageBuffer(), nullptr);
    // Closes the widget directly instead of calling CloseWindow, which would also destroy the form
    // that the next line asks for its buffer.
    EXPECT_TRUE(Widget()->close()) << "Unload leaves Cancel as it came";
    EXPECT_EQ(Form().ImageBuffer(), nullptr);
}

}  // namespace
