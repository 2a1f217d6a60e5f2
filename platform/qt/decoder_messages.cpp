#include "platform/qt/decoder_messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define QUORBLEND_SANITIZER_REPORTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define QUORBLEND_SANITIZER_REPORTS 1
#endif
#endif
#ifdef QUORBLEND_SANITIZER_REPORTS
#include <sanitizer/common_interface_defs.h>
#endif

namespace picture_loader {
namespace {

std::atomic<bool> decoderMessagesHidden{false};
// What standard error was when the messages were hidden: only that file is ever turned away
// from, never one that took its number later (a file of the program's own, where standard error
// had been closed).
std::atomic<bool> standardErrorKnown{false};
std::atomic<dev_t> standardErrorDevice{};
std::atomic<ino_t> standardErrorInode{};

bool StandardErrorAsHidden() {
    struct stat now {};
    return standardErrorKnown.load() && fstat(STDERR_FILENO, &now) == 0 &&
           now.st_dev == standardErrorDevice.load() && now.st_ino == standardErrorInode.load();
}
QtMessageHandler shownMessages = nullptr;

void DropDecoderMessages(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    // The image readers' own, and the plugin loader's about the readers it could not load
    // (where no file can be opened, ulimit -n): the program says what failed in its own words.
    for (const char* hidden : {"qt.gui.imageio", "qt.core.plugin.loader"}) {
        if (context.category != nullptr &&
            std::strncmp(context.category, hidden, std::strlen(hidden)) == 0) {
            return;
        }
    }
    shownMessages(type, context, message);
}

}  // namespace

DecoderOutputHidden::DecoderOutputHidden() {
    if (!decoderMessagesHidden.load() || !StandardErrorAsHidden()) {
        return;
    }
    std::fflush(stderr);
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0) {
        if (null >= 0) {
            close(null);
        }
        if (saved_ >= 0) {
            close(saved_);
        }
        saved_ = -1;
        return;
    }
    close(null);
#ifdef QUORBLEND_SANITIZER_REPORTS
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(saved_)));
#endif
}

DecoderOutputHidden::~DecoderOutputHidden() {
    if (saved_ < 0) {
        return;
    }
    // Flushes while /dev/null is still in place; otherwise buffered decoder text would appear
    // after the restore.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
#ifdef QUORBLEND_SANITIZER_REPORTS
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(2)));
#endif
}

void HideDecoderMessages() {
    const char* shown = std::getenv("QUORBLEND_DECODER_MESSAGES");
    if (shown != nullptr && std::strcmp(shown, "1") == 0) {
        return;
    }
    if (!decoderMessagesHidden.exchange(true)) {
        struct stat status {};
        if (fstat(STDERR_FILENO, &status) == 0) {
            standardErrorDevice.store(status.st_dev);
            standardErrorInode.store(status.st_ino);
            standardErrorKnown.store(true);
        }
        shownMessages = qInstallMessageHandler(DropDecoderMessages);
    }
}

}  // namespace picture_loader
