// The library ending while a caller still blurs on threads, built with ThreadSanitizer: run
// with "once", the program starts a thread that blurs a picture on four threads again and again
// and returns from main while it does; run without arguments, it runs itself so a few times,
// the program ending at a different moment of the blur each time, and fails if any run hangs,
// crashes or has ThreadSanitizer report a race (which makes that run's exit status non-zero).
#include <quorblend/quorblend.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

int Once(int milliseconds) {
    std::thread([] {
        constexpr int kWidth = 1024, kHeight = 600;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3, 77);
        const quorblend_image image{pixels.data(), kWidth, kHeight, kWidth * 3, 3};
        for (;;) {
            quorblend_box_blur_on_threads(image, 4, 4, 4);
        }
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "once") == 0) {
        return Once(std::stoi(argv[2]));
    }
    int failures = 0;
    for (int run = 0; run < 6; ++run) {
        const std::string delay = std::to_string(5 + 7 * run);
        char once[] = "once";
        char* args[] = {argv[0], once, const_cast<char*>(delay.c_str()), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args, environ) != 0) {
            std::perror("posix_spawn");
            return 1;
        }
        int status = 0;
        pid_t ended = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (ended == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            std::printf("run %d (ending after %s ms) hangs\n", run, delay.c_str());
            ++failures;
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("run %d (ending after %s ms) ended with status %d\n", run, delay.c_str(),
                        status);
            ++failures;
        }
    }
    std::printf("%d of 6 runs ended cleanly\n", 6 - failures);
    return failures == 0 ? 0 : 1;
}
