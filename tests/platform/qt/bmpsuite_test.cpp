// The BMP suite (tests/data/bmpsuite, see its NOTICE.md) through the picture loader and into
// the image buffer.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <chrono>
#include <iostream>
#include <string>

#include "image/cimage.h"
#include "platform/error.h"
#include "platform/qt/picture_loader.h"
#include "tests/forms/qt/forms_test_support.h"

namespace {

// Ends in a slash because the tests append "g/", "reference/" or a bare folder name directly.
const QString kSuite = QStringLiteral(QUORBLEND_TEST_DATA "/bmpsuite/");

// Both names are without folder and extension. Several files may share one reference, since they
// store the same picture in different ways: pal8rle and pal8topdown are both compared with
// pal8.png.
struct GoodFile {
    const char* file;
    const char* reference;
    // Qt widens 5- and 6-bit channels by a shift (31 becomes 248), where the reference
    // scales them (31 becomes 255): bits of red, green and blue, or 0 for an exact match.
    int redBits = 0, greenBits = 0, blueBits = 0;
};

// One row for each file in the folder "g"; a file added there needs a row here, or the count check
// at the start of the test fails.
const GoodFile kGoodFiles[] = {
    {"pal1", "pal1"},
    {"pal1wb", "pal1"},
    {"pal1bg", "pal1bg"},
    {"pal4", "pal4"},
    {"pal4gs", "pal4gs"},
    {"pal4rle", "pal4"},
    {"pal8", "pal8"},
    {"pal8-0", "pal8"},
    {"pal8gs", "pal8gs"},
    {"pal8rle", "pal8"},
    {"pal8w126", "pal8w126"},
    {"pal8w125", "pal8w125"},
    {"pal8w124", "pal8w124"},
    {"pal8topdown", "pal8"},
    {"pal8nonsquare", "pal8nonsquare-e"},  // shown at its pixel size, not stretched
    {"pal8os2", "pal8"},
    {"pal8v4", "pal8"},
    {"pal8v5", "pal8"},
    {"rgb16", "rgb16", 5, 5, 5},
    {"rgb16bfdef", "rgb16", 5, 5, 5},
    {"rgb16-565", "rgb16-565", 5, 6, 5},
    {"rgb16-565pal", "rgb16-565", 5, 6, 5},
    {"rgb24", "rgb24"},
    {"rgb24pal", "rgb24"},
    {"rgb32", "rgb24"},
    {"rgb32bfdef", "rgb24"},
    {"rgb32bf", "rgb24"},
};

// Keeps the top `bits` bits of the reference and clears the rest, which is what widening by a
// shift yields. With 5 bits, 255 becomes 31 and then 248; 132, the scaled form of 16, becomes 128.
int Widened(int referenceValue, int bits) {
    return bits == 0 ? referenceValue : (referenceValue >> (8 - bits)) << (8 - bits);
}

using BmpSuite = testsupport::FormsTest;

TEST_F(BmpSuite, EveryGoodFileMatchesItsReferenceInTheBuffer) {
    // Compares the counts only. A misspelt name in the table shows up later, when its picture or
    // its reference fails to load.
    ASSERT_EQ(QDir(kSuite + "g").entryList(QDir::Files).size(),
              static_cast<qsizetype>(std::size(kGoodFiles)))
        << "every good file has its reference here";
    for (const GoodFile& good : kGoodFiles) {
        SCOPED_TRACE(good.file);
        const platform::StdPicturePtr picture =
            picture_loader::LoadPicture(kSuite + "g/" + good.file + ".bmp");
        Cimage image;
        image.LoadPictureFromStdPicture(picture.get());
        // One pixel format for all references, whether the PNG has a palette or not. A PNG that
        // cannot be read gives a null image, which stays null through the conversion and is caught
        // by the next check.
        const QImage reference = QImage(kSuite + "reference/" + good.reference + ".png")
                                     .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(reference.isNull());
        // The sizes must agree before the loops, which read the reference at the buffer's
        // coordinates. A failed ASSERT leaves the whole test, so the files after this one are not
        // compared.
        ASSERT_EQ(image.Width(), reference.width());
        ASSERT_EQ(image.Height(), reference.height());
        int mismatches = 0;
        for (int y = 0; y < image.Height(); ++y) {
            // Rows are found by the stride, which may exceed three bytes times the width. Row 0 is
            // compared with the top row of the reference, so a bottom-up BMP must already be
            // turned over in the buffer.
            const std::uint8_t* row = image.Pixels().data() + y * image.Stride();
            for (int x = 0; x < image.Width(); ++x) {
                const QRgb want = reference.pixel(x, y);
                const std::uint8_t* got = row + 3 * x;
                // The buffer holds blue, green, red, so `got[2]` is red. Only the reference is
                // reduced; the loaded value must match it exactly.
                if (got[2] != Widened(qRed(want), good.redBits) ||
                    got[1] != Widened(qGreen(want), good.greenBits) ||
                    got[0] != Widened(qBlue(want), good.blueBits)) {
                    // Reports the position of the first difference and merely counts the others,
                    // so that a wholly wrong picture does not print a failure for each pixel.
                    if (mismatches++ == 0) {
                        ADD_FAILURE() << "first difference at " << x << "," << y;
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// Questionable and bad files: each either loads (and then imports) or is refused with a
// message that names it. Nothing crashes or hangs; the time each takes is printed.
TEST_F(BmpSuite, QuestionableAndBadFilesLoadOrAreRefusedClearly) {
    for (const QString& folder : {QStringLiteral("q"), QStringLiteral("b")}) {
        for (const QString& name : QDir(kSuite + folder).entryList(QDir::Files)) {
            const QString path = kSuite + folder + "/" + name;
            SCOPED_TRACE(path.toStdString());
            const auto start = std::chrono::steady_clock::now();
            std::string outcome;
            // Covers both the load and the import. Only `platform::Error` counts as a refusal; an
            // exception of another type leaves the body and fails the test.
            try {
                const platform::StdPicturePtr picture = picture_loader::LoadPicture(path);
                Cimage image;
                image.LoadPictureFromStdPicture(picture.get());
                outcome = "loaded " + std::to_string(image.Width()) + " x " +
                          std::to_string(image.Height());
            } catch (const platform::Error& e) {
                outcome = e.what();
                // `rfind` with position 0 can match only at the start, so this tests for a prefix:
                // the message must open with the full path, and the reason after the colon is
                // free.
                EXPECT_EQ(outcome.rfind("无法载入图片“" + path.toStdString() + "”：", 0), 0)
                    << outcome;
            }
            // Includes the import, or the time until the refusal. It is printed and compared with
            // no limit, so a slow file does not fail the test by itself.
            const auto elapsed =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
            std::cout << "  " << folder.toStdString() << "/" << name.toStdString() << ": "
                      << elapsed.count() << " ms, " << outcome << "\n";
        }
    }
}

}  // namespace
