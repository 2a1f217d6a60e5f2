// The real program in a real X server: started as a user starts it, used with the mouse and the
// keyboard, and checked by its title and by the pixels the screen shows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/qt/picture_loader.h"
#include "tests/e2e/linux/e2e_support.h"
#include "tests/support/picture24.h"

namespace {

using testsupport::Picture24;

// Places in the window's inner area, in pixels, from its design.
constexpr QPoint kBlurButton{128 + 44, 592 + 12};
// The button's left and top plus half of its 89 by 25 pixels, rounded down (44 and 12), so a click
// lands in its middle.
constexpr QPoint kOpenButton{16 + 44, 592 + 12};
// The frame is 1007 by 569 pixels at (8, 8). Its border of 2 pixels on each side leaves 1003 by
// 565, starting at (10, 10).
constexpr QRect kFrameInner{8 + 2, 8 + 2, 1003, 565};

// Each test gets a program process of its own. The test process only looks at the screen and sends
// input through the X server, so both must be on the same display.
class ProgramTest : public testing::Test {
  protected:
    void SetUp() override {
        // The child gets this environment in place of the inherited one, so it starts as a full
        // copy; without DISPLAY the program could not find the X server.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_QPA_PLATFORMTHEME", "");  // Qt's own file dialog, the same everywhere
        program_.setProcessEnvironment(env);
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(QStringLiteral(QUORBLEND_EXECUTABLE), {});
        ASSERT_TRUE(program_.waitForStarted());
        // The anchors keep out windows that merely contain the name, such as one whose title
        // already shows a blur time.
        window_ = e2e::FindWindow(QStringLiteral("^Quorblend$"));
        ASSERT_FALSE(window_.isEmpty()) << "the window did not appear";
        // Let the first paint reach the screen.
        ASSERT_TRUE(e2e::WaitFor([&] {
            return FrameShows(Photo(), {16, 8}) == 0;
        })) << "the frame never showed the photo from its pixel (16, 8)";
    }

    // Also runs when SetUp failed halfway. The wait matters: a window left over from this test
    // would match the title that the next SetUp searches for.
    void TearDown() override {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished();
        }
    }

    // Asks for the window's place on every call, so the result stays right if the window has moved
    // since the last one.
    QPoint InWindow(QPoint p) { return e2e::WindowGeometry(window_).topLeft() + p; }

    // The number of pixels of the frame's inner area that do not show `picture` with its pixel
    // `from` at the inner top-left corner.
    int FrameShows(const Picture24& picture, QPoint from) {
        // One grab serves the whole comparison, so all pixels come from the same moment. Anything
        // that covers the frame on the screen counts as wrong pixels.
        const QImage shown = e2e::Grab(kFrameInner.translated(InWindow({0, 0})));
        int wrong = 0;
        for (int y = 0; y < kFrameInner.height(); ++y) {
            for (int x = 0; x < kFrameInner.width(); ++x) {
                const QRgb px = shown.pixel(x, y);
                const int sx = x + from.x(), sy = y + from.y();
                // A pixel counts once however many of its channels differ. Channel 0 is blue. The
                // picture must reach far enough: from (16, 8) the last pixel read is (1018, 572).
                wrong += qBlue(px) != picture.At(sx, sy, 0) ||
                         qGreen(px) != picture.At(sx, sy, 1) || qRed(px) != picture.At(sx, sy, 2);
            }
        }
        return wrong;
    }

    static const Picture24& Photo() {
        static const Picture24 photo = testsupport::AsBuffer(*picture_loader::LoadPicture(
            QStringLiteral(QUORBLEND_SOURCE_DIR "/resources/builtin-photo.jpg")));
        return photo;
    }
    static const Picture24& Blurred() {
        // Radius 20 must equal the scroll bar's starting value, because no test here moves the bar
        // before it clicks the blur button.
        static const Picture24 blurred = testsupport::Blurred(Photo(), 20);
        return blurred;
    }

    QProcess program_;
    QString window_;
};

TEST_F(ProgramTest, OpensCentredWithTheTitleQuorblend) {
    EXPECT_EQ(e2e::WindowTitle(window_), QStringLiteral("Quorblend"));
    const QRect geometry = e2e::WindowGeometry(window_);
    EXPECT_EQ(geometry.size(), QSize(1032, 623));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect::center() rounds to whole pixels, so two centred areas can differ by one.
    EXPECT_LE(std::abs(geometry.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(geometry.center().y() - screen.center().y()), 1);
}

TEST_F(ProgramTest, ClickingBlurShowsTheBlurredPhotoAndTheTimeInTheTitle) {
    e2e::Click(InWindow(kBlurButton));
    const QRegularExpression timing(QStringLiteral("^Quorblend用时：[0-9]+ms$"));
    EXPECT_TRUE(e2e::WaitFor([&] { return timing.match(e2e::WindowTitle(window_)).hasMatch(); }))
        << "title: " << e2e::WindowTitle(window_).toStdString();
    // Waited for apart from the title, so the test does not depend on which of the two changes
    // first. The streamed count grabs the screen again, but only on failure.
    EXPECT_TRUE(e2e::WaitFor([&] {
        return FrameShows(Blurred(), {16, 8}) == 0;
    })) << FrameShows(Blurred(), {16, 8})
        << " pixels of the frame are not the blurred photo";
}

TEST_F(ProgramTest, ALeftButtonDragMovesThePicture) {
    const QPoint start = InWindow({400, 300});
    e2e::Xdotool({"mousemove", QString::number(start.x()), QString::number(start.y())});
    e2e::Xdotool({"mousedown", "1"});
    // Several small moves give the program motion events on the way, so an error that adds up from
    // step to step would show in the end position.
    for (int step = 1; step <= 5; ++step) {  // 10 right and 5 down, in steps
        e2e::Xdotool({"mousemove", QString::number(start.x() + 2 * step),
                      QString::number(start.y() + step)});
    }
    e2e::Xdotool({"mouseup", "1"});
    // Pic moved from (-16, -8) to (-6, -3).
    EXPECT_TRUE(e2e::WaitFor([&] {
        // Moving the picture by (10, 5) brings its pixel (16 - 10, 8 - 5) = (6, 3) to the frame's
        // corner.
        return FrameShows(Photo(), {6, 3}) == 0;
    })) << FrameShows(Photo(), {6, 3})
        << " pixels of the frame are not the moved photo";
}

TEST_F(ProgramTest, OpeningAPictureTypedIntoTheDialogShowsItCentred) {
    QTemporaryDir dir;
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(qRgb(250, 20, 120));
    const QString path = dir.filePath("small.bmp");
    ASSERT_TRUE(image.save(path));

    e2e::Click(InWindow(kOpenButton));
    const QString dialog = e2e::FindWindow(QStringLiteral("^选择图像$"));
    ASSERT_FALSE(dialog.isEmpty()) << "the open-file dialog did not appear";
    ASSERT_TRUE(e2e::TypeInto(dialog, path));
    ASSERT_TRUE(e2e::Key(dialog, "Return"));

    // Centred: Left 401.5 and Top 232.5, the box at the nearest whole pixels.
    EXPECT_TRUE(e2e::WaitFor([&] {
        const QImage shown = e2e::Grab(kFrameInner.translated(InWindow({0, 0})));
        // Left is (1003 - 200) / 2 and Top (565 - 100) / 2. The first point is the picture's
        // middle; the other two lie a few pixels outside its top-left and bottom-right corners, so
        // a shifted or stretched picture fails.
        return shown.pixel(401 + 100, 232 + 50) == qRgb(250, 20, 120) &&
               shown.pixel(395, 225) != qRgb(250, 20, 120) &&
               shown.pixel(401 + 203, 232 + 103) != qRgb(250, 20, 120);
    })) << "the picture is not shown centred in the frame";
    EXPECT_EQ(e2e::WindowTitle(window_), QStringLiteral("Quorblend"));
}

TEST_F(ProgramTest, AFileThatIsNoPictureIsReportedAndTheProgramGoesOn) {
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.jpg");
    {
        // The inner scope closes the file, which writes its buffer out before the program reads
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture\n");
    }
    e2e::Click(InWindow(kOpenButton));
    const QString dialog = e2e::FindWindow(QStringLiteral("^选择图像$"));
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(e2e::TypeInto(dialog, path));
    ASSERT_TRUE(e2e::Key(dialog, "Return"));

    // The dialog goes and the message box, titled like it, comes.
    QString box;
    ASSERT_TRUE(e2e::WaitFor([&] {
        // Both windows have the same title, so only a different id tells the box from the dialog.
        // The short limit returns control to the outer loop quickly when neither is there.
        box = e2e::FindWindow(QStringLiteral("^选择图像$"), 200);
        return !box.isEmpty() && box != dialog;
    })) << "no message box";
    ASSERT_TRUE(e2e::Key(box, "Return"));
    EXPECT_TRUE(
        e2e::WaitFor([&] { return e2e::FindWindow(QStringLiteral("^选择图像$"), 100).isEmpty(); }));
    EXPECT_EQ(program_.state(), QProcess::Running) << "the program goes on";
    // Looked at once, without waiting: the box is gone by now, and the photo should never have
    // changed.
    EXPECT_EQ(FrameShows(Photo(), {16, 8}), 0) << "the picture is as it was";
    e2e::Click(InWindow(kBlurButton));
    EXPECT_TRUE(e2e::WaitFor([&] {
        return FrameShows(Blurred(), {16, 8}) == 0;
    })) << "the window still blurs";
}

TEST_F(ProgramTest, ClosingTheWindowAfterABlurEndsTheProgramNormally) {
    e2e::Click(InWindow(kBlurButton));
    // The time appears in the title only after a blur, so this keeps the close from arriving
    // before it.
    ASSERT_TRUE(e2e::WaitFor([&] { return e2e::WindowTitle(window_).endsWith("ms"); }));
    e2e::CloseWindow(window_);
    ASSERT_TRUE(program_.waitForFinished(30000)) << "the program did not end";
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
}

}  // namespace
