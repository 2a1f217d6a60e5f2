// The photograph and the icon compiled into the program through Qt's resource system.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>

#include <memory>

namespace {

class QtResources : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "resources_test";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    static void TearDownTestSuite() { app_.reset(); }

    static std::unique_ptr<QGuiApplication> app_;
};

std::unique_ptr<QGuiApplication> QtResources::app_;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(QtResources, BuiltinPhotoIsTheJpegAt1024By768) {
    const QByteArray embedded = ReadAll(":/builtin-photo.jpg");
    ASSERT_FALSE(embedded.isEmpty());
    EXPECT_EQ(embedded, ReadAll(QUORBLEND_RESOURCES "/builtin-photo.jpg"));
    const QImage photo(":/builtin-photo.jpg");
    EXPECT_EQ(photo.size(), QSize(1024, 768));
}

// Qt's ICO reader and its PNG reader, on the two files of the same picture, must agree on every
// pixel: this catches rows stored the wrong way up, a mask inverted or shifted, and a palette in
// the wrong byte order.
TEST_F(QtResources, EmbeddedIconIsThe32By32PictureOfThePng) {
    const QImage icon = QImage(":/quorblend.ico").convertToFormat(QImage::Format_ARGB32);
    const QImage png =
        QImage(QUORBLEND_RESOURCES "/quorblend.png").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(32, 32));
    ASSERT_EQ(png.size(), QSize(32, 32));
    int transparent = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb a = icon.pixel(x, y), b = png.pixel(x, y);
            if (qAlpha(b) == 0) {
                ++transparent;
                ASSERT_EQ(qAlpha(a), 0) << "at " << x << ", " << y;
            } else {
                ASSERT_EQ(a, b) << "at " << x << ", " << y;
            }
        }
    }
    EXPECT_GT(transparent, 0) << "the corners are cut away";
    EXPECT_EQ(qAlpha(png.pixel(16, 16)), 255);
}

TEST_F(QtResources, WindowIconFromTheResourceHas32By32) {
    const QIcon icon(":/quorblend.ico");
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    const QPixmap pixmap = icon.pixmap(QSize(32, 32));
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
}

}  // namespace
