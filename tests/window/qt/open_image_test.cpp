#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "platform/qt/picture_loader.h"
#include "tests/window/qt/window_test_support.h"

namespace {

using testsupport::Picture24;

class OpenImageTest : public testsupport::WindowTest {
  protected:
    // A picture file of the given size, in one colour, in a folder of the test's own.
    QString MakePicture(int width, int height, const QString& name = "picture.bmp") {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(200, 30, 90));
        // A flat colour stays flat when blurred, so a green dot on every seventh pixel of the
        // middle row gives a blur something to spread.
        for (int x = 0; x < width; x += 7) {
            image.setPixel(x, height / 2, qRgb(0, 250, 0));
        }
        const QString path = dir_.filePath(name);
        // QImage::save does not create folders, and a name may contain one, such as "图片/新的图像.bmp".
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(OpenImageTest, AsksTheDialogWithTheProgramsFileTypes) {
    ChooseInDialog(std::nullopt);
    ClickOpen();
    EXPECT_EQ(dialogCalls_, 1);
    EXPECT_EQ(dialogOwner_, Form().hWnd());
    EXPECT_EQ(dialogTitle_, QStringLiteral("选择图像"));
    EXPECT_EQ(dialogInitialDir_, QString());
    // Labels and patterns take turns, in the order the dialog receives them; the fixture has
    // already split the text at its NULs.
    const std::vector<QString> filter = {"All Suppported Images ",
                                         "*.bmp;*.jpg;*.gif;",
                                         "BMP Images",
                                         "*.bmp",
                                         "JPG Images",
                                         "*.jpg",
                                         "Gif Images",
                                         "*.gif"};
    EXPECT_EQ(dialogFilter_, filter);
}

TEST_F(OpenImageTest, CancelChangesNothing) {
    // Moves the window away from its opening state first, so that a cancel which reset the title,
    // the radius or the pixels would show. The radius of 33 also differs from the 20 that was
    // blurred with, so a redraw would show as well.
    ClickBlur();
    Form().Radius->SetValue(33);
    const State before = Snapshot();
    ChooseInDialog(std::nullopt);
    ClickOpen();
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(OpenImageTest, ThePictureIsShownAtItsSizeCentredInTheFrame) {
    // The frame's inner area is 1003 x 565 pixels.
    struct Case {
        int width, height;
        QPointF position;
    };
    // Each position is half the difference between frame and picture: (1003 - 200) / 2 = 401.5 and
    // (565 - 100) / 2 = 232.5. A larger picture gets a negative one: (1003 - 1024) / 2 = -10.5 and
    // (565 - 768) / 2 = -101.5.
    const Case cases[] = {
        {200, 100, {401.5, 232.5}},    // smaller: the frame's background shows around it
        {1003, 565, {0, 0}},           // exactly the frame's size
        {1024, 768, {-10.5, -101.5}},  // larger: its middle shows, the halves kept
        {2001, 566, {-499, -0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        ChooseInDialog(MakePicture(c.width, c.height));
        ClickOpen();
        EXPECT_EQ(Pic()->size(), QSize(c.width, c.height));
        EXPECT_FLOAT_EQ(Form().Pic->ScaleWidth(), static_cast<float>(c.width));
        EXPECT_EQ(QPointF(Form().Pic->Left(), Form().Pic->Top()), c.position);
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(OpenImageTest, OpensBmpJpegAndGifFiles) {
    struct Case {
        QString path;
        QSize size;
    };
    const Case cases[] = {
        {QStringLiteral(QUORBLEND_TEST_DATA "/bmpsuite/g/rgb24.bmp"), {127, 64}},
        {QStringLiteral(QUORBLEND_TEST_DATA "/bmpsuite/g/pal8.bmp"), {127, 64}},
        {QStringLiteral(QUORBLEND_TEST_DATA "/pictures/transparent-two-frames.gif"), {}},
        {QStringLiteral(QUORBLEND_SOURCE_DIR "/resources/builtin-photo.jpg"), {1024, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A default QSize is invalid, so the GIF's expected size is read from the file itself.
        const QSize size = c.size.isValid() ? c.size : QImage(c.path).size();
        ChooseInDialog(c.path);
        ClickOpen();
        EXPECT_EQ(Pic()->size(), size);
        const auto loaded = picture_loader::LoadPicture(c.path);
        EXPECT_EQ(PicPicture()->Bgra().size(), loaded->Bgra().size());
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(OpenImageTest, TheNextBlurWorksOnTheNewPictureAndTheTitleStays) {
    ClickBlur();
    const forms::String title = Form().Caption();
    const QString path = MakePicture(64, 48, QStringLiteral("图片/新的图像.bmp"));
    ChooseInDialog(path);
    ClickOpen();
    EXPECT_EQ(Form().Caption(), title) << "opening keeps the title of the earlier blur";

    ClickBlur();
    // The radius was never changed, so the expected blur uses the opening value of 20, on pixels
    // loaded from the file apart from the window.
    const Picture24 expected =
        testsupport::Blurred(testsupport::AsBuffer(*picture_loader::LoadPicture(path)), 20);
    EXPECT_EQ(PersistentImage().bytes, expected.bytes);
}

TEST_F(OpenImageTest, AFileThatCannotBeLoadedIsReportedAndNothingChanges) {
    ClickBlur();
    Form().Radius->SetValue(42);
    const State before = Snapshot();

    const QString text = dir_.filePath(QStringLiteral("not-a-picture.jpg"));
    {
        // The block closes the file, and so writes it out, before the window tries to read it.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is plain text, not a JPEG\n");
    }
    const QString empty = dir_.filePath(QStringLiteral("empty.gif"));
    // The temporary QFile closes at the end of the statement and leaves a file of zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString folder = dir_.filePath(QStringLiteral("文件夹.bmp"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = dir_.filePath(QStringLiteral("不存在.bmp"));

    // Four ways to fail: content that is no picture, no content, a folder, and a path that does
    // not exist.
    for (const QString& path : {text, empty, folder, missing}) {
        SCOPED_TRACE(path.toStdString());
        // Emptied for each path, so the count of one below belongs to this open alone.
        messages_.clear();
        ChooseInDialog(path);
        ClickOpen();
        ASSERT_EQ(messages_.size(), 1u);
        // The fixture records a message as title, bar, prompt, so this checks the title of the
        // box.
        EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("选择图像|")));
        EXPECT_TRUE(messages_[0].contains(QDir::toNativeSeparators(path)))
            << "names the file: " << messages_[0].toStdString();
        EXPECT_TRUE(Snapshot() == before) << "the window is as it was";
    }
    EXPECT_TRUE(errors_.empty()) << "the program goes on";
}

}  // namespace
