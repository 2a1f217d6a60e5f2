// Dragging the picture inside the frame. The photo is 1024 x 768 in a frame whose inner area
// is 1003 x 565, so Pic's Left may go from 0 down to -21 and its Top from 0 down to -203; it
// opens at (-16, -8).
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "tests/window/qt/window_test_support.h"

namespace {

class PanningTest : public testsupport::WindowTest {
  protected:
    void Press(Qt::MouseButton button, QPointF at, Qt::MouseButtons held = {}) {
        // Qt counts the button being pressed among those held, so it is added here and callers
        // name just the others.
        MouseOnPic(QEvent::MouseButtonPress, at, button, held | button);
    }
    void MoveTo(QPointF at, Qt::MouseButtons held) {
        // A move is caused by no button; what is held during it decides whether it drags.
        MouseOnPic(QEvent::MouseMove, at, Qt::NoButton, held);
    }
    QPointF Position() { return {Form().Pic->Left(), Form().Pic->Top()}; }

    // Opens a picture of the given size (through the stand-in dialog).
    void OpenPictureOfSize(int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(10, 120, 200));
        const QString path = dir_.filePath(QStringLiteral("picture.bmp"));
        ASSERT_TRUE(image.save(path));
        ChooseInDialog(path);
        ClickOpen();
        // Makes sure the picture really opened, since the positions tested afterwards depend on
        // its size.
        ASSERT_FLOAT_EQ(Form().Pic->ScaleWidth(), static_cast<float>(width));
    }

    QTemporaryDir dir_;
};

TEST_F(PanningTest, TheLeftButtonAloneDrags) {
    struct Case {
        const char* what;
        Qt::MouseButton pressed;
        Qt::MouseButtons held;
    };
    const Case cases[] = {
        {"right button", Qt::RightButton, Qt::RightButton},
        {"middle button", Qt::MiddleButton, Qt::MiddleButton},
        {"left and right together", Qt::LeftButton, Qt::LeftButton | Qt::RightButton},
        {"left and middle together", Qt::LeftButton, Qt::LeftButton | Qt::MiddleButton},
    };
    for (const Case& c : cases) {
        Press(c.pressed, {100, 100});
        MoveTo({103, 102}, c.held);
        EXPECT_EQ(Position(), QPointF(-16, -8)) << c.what;
        // Ends the press before the next case, so the cases do not run into each other.
        MouseOnPic(QEvent::MouseButtonRelease, {103, 102}, c.pressed, {});
    }
    Press(Qt::LeftButton, {100, 100});
    MoveTo({103, 102}, Qt::LeftButton);
    // The position changes by the pointer's distance from the pressed point: -16 + 3 = -13 and -8
    // + 2 = -6.
    EXPECT_EQ(Position(), QPointF(-13, -6)) << "the pressed point stays under the pointer";
}

TEST_F(PanningTest, APressOfAnotherButtonKeepsThePressedPoint) {
    Press(Qt::LeftButton, {50, 50});
    MouseOnPic(QEvent::MouseButtonRelease, {50, 50}, Qt::LeftButton, {});
    Press(Qt::RightButton, {100, 100});
    MouseOnPic(QEvent::MouseButtonRelease, {100, 100}, Qt::RightButton, {});
    // From (50, 50) this gives -16 + 2 = -14 and -8 + 1 = -7. Had the right press replaced the
    // point, Left would come to -16 - 48 = -64, past the limit, and the picture would not have
    // moved.
    MoveTo({52, 51}, Qt::LeftButton);
    EXPECT_EQ(Position(), QPointF(-14, -7)) << "measured from the left press at (50, 50)";
}

TEST_F(PanningTest, StopsAtTheFramesLeftAndTopEdgesAndDragsOnFromThere) {
    Press(Qt::LeftButton, {10, 10});
    MoveTo({40, 30}, Qt::LeftButton);  // would put Left at 14 and Top at 12
    EXPECT_EQ(Position(), QPointF(0, 0));
    // Points are in the picture's own pixels, so the step is added to where it stands now: 0 + 5 -
    // 10 = -5 and 0 + 4 - 10 = -6.
    MoveTo({5, 4}, Qt::LeftButton);  // from 0, a move back is still taken
    EXPECT_EQ(Position(), QPointF(-5, -6));
}

TEST_F(PanningTest, AMovePastTheRightOrBottomEdgeIsRefusedWithoutSnapping) {
    Press(Qt::LeftButton, {100, 300});
    MoveTo({90, 100}, Qt::LeftButton);  // Left -26 < -21, Top -208 < -203
    EXPECT_EQ(Position(), QPointF(-16, -8)) << "kept, not snapped to (-21, -203)";
    // The limits themselves are allowed: -16 + 95 - 100 = -21 and -8 + 105 - 300 = -203. The
    // refused move left the pressed point as it was.
    MoveTo({95, 105}, Qt::LeftButton);  // exactly on both limits
    EXPECT_EQ(Position(), QPointF(-21, -203));
}

TEST_F(PanningTest, FractionsOfAPixelAreKept) {
    Press(Qt::LeftButton, {10, 10});
    // -16 + 2.5 = -13.5 and -8 - 0.75 = -8.75; rounding to whole pixels on the way would lose
    // both.
    MoveTo({12.5, 9.25}, Qt::LeftButton);
    EXPECT_FLOAT_EQ(Form().Pic->Left(), -13.5f);
    EXPECT_FLOAT_EQ(Form().Pic->Top(), -8.75f);
}

TEST_F(PanningTest, APictureSmallerThanTheFrameDoesNotMove) {
    OpenPictureOfSize(200, 100);
    EXPECT_EQ(Position(), QPointF(401.5, 232.5));
    Press(Qt::LeftButton, {10, 10});
    // One move towards the bottom right and one towards the top left, since the two directions
    // meet different limits.
    MoveTo({60, 70}, Qt::LeftButton);
    MoveTo({2, 1}, Qt::LeftButton);
    EXPECT_EQ(Position(), QPointF(401.5, 232.5));
}

TEST_F(PanningTest, APictureNarrowerButTallerThanTheFrameMovesOnlyUpAndDown) {
    OpenPictureOfSize(200, 1000);
    EXPECT_EQ(Position(), QPointF(401.5, -217.5));
    Press(Qt::LeftButton, {10, 500});
    // The axes are judged apart: the 20 pixels sideways are dropped, while Top still goes from
    // -217.5 to -222.5.
    MoveTo({30, 495}, Qt::LeftButton);
    EXPECT_EQ(Position(), QPointF(401.5, -222.5));
}

TEST_F(PanningTest, APictureExactlyAsWideAsTheFrameStaysAtLeftZero) {
    OpenPictureOfSize(1003, 800);
    EXPECT_EQ(Position(), QPointF(0, -117.5));
    Press(Qt::LeftButton, {500, 400});
    // With equal widths both limits are 0: a move to the right would give 20 and stops at 0, and
    // the move to the left below would give -20 and is refused.
    MoveTo({520, 400}, Qt::LeftButton);
    EXPECT_FLOAT_EQ(Form().Pic->Left(), 0.0f);
    MoveTo({480, 400}, Qt::LeftButton);
    EXPECT_FLOAT_EQ(Form().Pic->Left(), 0.0f);
}

TEST_F(PanningTest, ABlurAfterADragBlursThePictureWhereItStands) {
    Press(Qt::LeftButton, {100, 100});
    // Leaves the picture at (-18, -18), inside both limits and away from where it opened, so a
    // blur that put it back would be noticed.
    MoveTo({98, 90}, Qt::LeftButton);
    const QPointF moved = Position();
    ClickBlur();
    EXPECT_EQ(Position(), moved);
}

}  // namespace
