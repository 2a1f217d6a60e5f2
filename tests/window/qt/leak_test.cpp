// A long session: 200 rounds of opening the window, opening a picture through the dialog,
// blurring and showing it, and closing the window. Every GDI object comes back after every
// round, and the process's memory stops growing once the first rounds have warmed Qt's caches.
#include <gtest/gtest.h>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's run time has it; GCC ships no header that declares it.
extern "C" void __sanitizer_purge_allocator();
// Under AddressSanitizer its own records grow by some 20 kB a round whatever the program does,
// so the resident size says nothing about the program; LeakSanitizer looks for leaks instead.
constexpr bool kResidentGrowthIsTheProgramsOwn = false;
#else
constexpr bool kResidentGrowthIsTheProgramsOwn = true;
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>

#include "dialogs/api.h"
#include "forms/forms.h"
#include "forms/qt/widgets.h"
#include "platform/gdi.h"
#include "tests/support/process_memory.h"
#include "window/main_window.h"

namespace {

class WindowLeakTest : public testing::Test {
  protected:
    void SetUp() override {
        forms::Screen::SetTwipsPerPixel(15.0f, 15.0f);
        forms::ClearEnding();
        forms::SetErrorBox([this](const forms::String&, const forms::String&) { ++reports_; });
        forms::SetMessageBox(
            [this](const forms::Form*, const forms::String&, const forms::String&) { ++reports_; });
        API::SetOpenFileDialogFunction([this](platform::OPENFILENAMEA* record) {
            const QByteArray path = chosen_.toLocal8Bit();
            std::memcpy(record->lpstrFile, path.constData(), path.size() + 1);
            return true;
        });
    }
    void TearDown() override {
        forms::SetErrorBox({});
        forms::SetMessageBox({});
        API::SetOpenFileDialogFunction({});
        forms::ClearEnding();
    }

    // One round: the window from its design, shown; a picture opened, blurred and painted;
    // the window closed as its close box does, and destroyed.
    void Round(const QString& picture) {
        auto form = std::make_unique<FrmTest>();
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(forms::qt::WidgetOf(*form)));
        chosen_ = picture;
        QTest::mouseClick(forms::qt::WidgetOf(form->CmdOpen), Qt::LeftButton);
        QTest::mouseClick(forms::qt::WidgetOf(form->CmdBlur), Qt::LeftButton);
        forms::qt::WidgetOf(form->Pic)->repaint();
        QApplication::processEvents();
        forms::qt::WidgetOf(*form)->close();
        form.reset();
        QApplication::processEvents();
    }

    // What is resident once the allocator has given back all the memory it holds free
    // (AddressSanitizer's allocator also holds freed blocks back, in its quarantine).
    static std::int64_t ResidentAfterTrim() {
#if defined(__SANITIZE_ADDRESS__)
        __sanitizer_purge_allocator();
#else
        malloc_trim(0);
#endif
        return testsupport::ResidentBytes();
    }

    QString chosen_;
    int reports_ = 0;
};

TEST_F(WindowLeakTest, TwoHundredRoundsGiveBackEveryGdiObjectAndGrowNoMemory) {
    const QString pictures[] = {
        QStringLiteral(QUORBLEND_TEST_DATA "/pictures/gradient-160x120.jpg"),
        QStringLiteral(QUORBLEND_TEST_DATA "/bmpsuite/g/rgb24.bmp"),
        QStringLiteral(QUORBLEND_TEST_DATA "/pictures/transparent-two-frames.gif"),
        QStringLiteral(QUORBLEND_SOURCE_DIR "/resources/builtin-photo.jpg"),
    };
    const std::size_t gdiAtStart = platform::LiveGdiObjects();
    std::int64_t residentAtRound50 = 0;
    QElapsedTimer timer;
    timer.start();
    for (int round = 1; round <= 200; ++round) {
        ASSERT_NO_FATAL_FAILURE(Round(pictures[round % 4]));
        ASSERT_EQ(platform::LiveGdiObjects(), gdiAtStart) << "after round " << round;
        if (round == 50) {
            residentAtRound50 = ResidentAfterTrim();
        }
    }
    const std::int64_t residentAtRound200 = ResidentAfterTrim();
    const double growthMb =
        static_cast<double>(residentAtRound200 - residentAtRound50) / (1024.0 * 1024.0);
    std::printf(
        "[   COST   ] 200 rounds in %.1f s; resident %.1f MB at round 50, %.1f MB at "
        "round 200 (%+.1f MB)\n",
        static_cast<double>(timer.elapsed()) / 1000.0,
        static_cast<double>(residentAtRound50) / (1024.0 * 1024.0),
        static_cast<double>(residentAtRound200) / (1024.0 * 1024.0), growthMb);
    if (kResidentGrowthIsTheProgramsOwn) {
        EXPECT_LT(growthMb, 4.0);
    }
    EXPECT_EQ(reports_, 0) << "every picture opened without a message or an error";
}

}  // namespace
