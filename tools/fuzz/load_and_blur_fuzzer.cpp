// libFuzzer entry: every input is a file handed to the window. See
// tools/load_and_blur/load_and_blur.h.
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi.h"
#include "tools/load_and_blur/load_and_blur.h"

namespace {

// Instrumented for coverage, the import and the blur take about a microsecond a pixel; a picture
// of a few million pixels would slow the fuzzer to a crawl while reaching no code that a small
// one does not. The regression test blurs every size.
constexpr std::int64_t kMaxPixelsToBlur = std::int64_t{1} << 18;

// Qt's image readers warn about every damaged file; at thousands of inputs a second that
// buries libFuzzer's own report.
void DropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    qInstallMessageHandler(DropQtMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t liveBefore = platform::LiveGdiObjects();
    // Half the inputs come as a file does, half as standard input does; which way is the
    // input's own (its length), so that a crash found one way is found again the same way.
    const load_and_blur::Source source =
        size % 2 == 0 ? load_and_blur::Source::Seekable : load_and_blur::Source::Stream;
    load_and_blur::LoadAndBlur({data, size}, kMaxPixelsToBlur, source);
    if (platform::LiveGdiObjects() != liveBefore) {
        std::abort();  // a GDI object outlived the round
    }
    return 0;
}
