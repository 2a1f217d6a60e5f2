// What the picture loader says of a file, for the tests that hand it one it may refuse, and
// the fixture of the loader's tests: files written into a folder of their own, and pixels read
// back from the pictures loaded.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <string>

#include "platform/error.h"
#include "platform/qt/picture_loader.h"
#include "platform/soft/std_picture.h"
#include "tests/forms/qt/forms_test_support.h"

namespace testsupport {

// The text of the error LoadPicture raises for `path`, or "loaded".
inline std::string LoadFailure(const QString& path) {
    try {
        picture_loader::LoadPicture(path);
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "loaded";
}

class PictureFilesTest : public FormsTest {
  protected:
    // Writes `bytes` into the file `name` of the test's folder; its path.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static std::string Failure(const QString& path) { return LoadFailure(path); }

    // Pixel i of the picture, counted from the top left, row after row.
    static QRgb PixelAt(const platform::StdPicture& picture, int i) {
        const std::uint8_t* p = picture.Bgra().data() + 4 * i;
        return qRgba(p[2], p[1], p[0], p[3]);
    }

    QTemporaryDir dir_;
};

}  // namespace testsupport
