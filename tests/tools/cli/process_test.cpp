// quorblend-cli in a hostile process: standard streams closed, signals while it writes, a file
// size limit, and too little address space for its threads or a picture's decode.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/crafted_pictures.h"
#include "tests/support/process_memory.h"

// Spawn copies this list, less one variable, to make the tool's environment.
extern char** environ;

namespace {

const QByteArray kCli = QByteArrayLiteral(QUORBLEND_CLI);
// 64 bits wide, since 4096 * kMiB is 4,294,967,296 and would overflow a 32-bit int.
constexpr std::int64_t kMiB = 1024 * 1024;

// The tests fill this by position, so the order of the fields matters and a new one belongs at the
// end. For example {{"blur", in, out}, {}, {}, n} sets addressSpaceLimit to n and leaves the rest
// at their defaults.
struct Start {
    std::vector<QByteArray> arguments;
    std::vector<int> closed;                  // standard streams left closed
    std::optional<rlim_t> fileSizeLimit;      // RLIMIT_FSIZE
    std::optional<rlim_t> addressSpaceLimit;  // RLIMIT_AS
    bool withoutProc = false;                 // in a mount namespace where /proc is empty
    std::optional<rlim_t> fileLimit = {};     // RLIMIT_NOFILE
};

// An exit leaves signal at 0 and a signal leaves status at -1, so a test can tell the two apart.
// Both defaults stay when nothing was spawned.
struct Ended {
    int status = -1;  // exit status, or -1
    int signal = 0;   // the signal that ended it, or 0
    QByteArray err;
};

// Each test gets a fresh directory for its pictures and for stderr.txt. Since all runs of a test
// share that one stderr.txt, a spawned tool must be waited for before the next is spawned.
class ProcessTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QByteArray Path(const QByteArray& name) const {
        return QFile::encodeName(dir_.path()) + '/' + name;
    }

    // Replaces a file of the same name. The bytes are flushed when the QFile goes out of scope, so
    // the tool can read them as soon as this returns.
    QByteArray WriteFile(const QByteArray& name, const QByteArray& bytes) const {
        QFile file(QFile::decodeName(Path(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return Path(name);
    }

    // A picture of noise, which compresses little and so takes a while to write.
    QByteArray Noise(const QByteArray& name, int side) const {
        QImage image(side, side, QImage::Format_RGB32);
        // A fixed seed gives the same picture on every run.
        std::uint32_t state = 12345;
        for (int y = 0; y < side; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < side; ++x) {
                // Unsigned arithmetic wraps modulo 2^32. The low 8 bits, the least random of such
                // a generator, are shifted out and the other 24 become the colour under a full
                // alpha. The first step gives 87628868, hence the pixel 0xFF05391C.
                state = state * 1664525u + 1013904223u;
                row[x] = 0xFF000000u | (state >> 8);
            }
        }
        // The suffix of the name chooses the format.
        EXPECT_TRUE(image.save(QFile::decodeName(Path(name))));
        return Path(name);
    }

    // Hidden entries must be listed, because the tool's temporaries begin with a dot. stderr.txt
    // is the test's own and is left out, and the sort lets the result be compared with a literal
    // list.
    QStringList Entries() const {
        QStringList entries =
            QDir(dir_.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        entries.removeAll(QStringLiteral("stderr.txt"));
        entries.sort();
        return entries;
    }

    // Starts the tool without waiting and returns its process id, or -1 after a recorded failure.
    // The command is built from the inside out: the tool, then unshare and a shell around it if
    // /proc is to be empty, then prlimit in front of all. Each of these replaces itself by exec,
    // so the id ends up being the tool's own and a signal sent to it reaches the tool.
    pid_t Spawn(const Start& start) const {
        std::vector<QByteArray> command;
        if (start.withoutProc) {
            // The shell takes the word after its script as $0, here the tool, and the arguments
            // appended below as $@. Private propagation keeps the mount over /proc from reaching
            // the rest of the system.
            command = {"unshare",
                       "--mount",
                       "--propagation",
                       "private",
                       "sh",
                       "-c",
                       "mount -t tmpfs none /proc && exec \"$0\" \"$@\"",
                       kCli};
        } else {
            command = {kCli};
        }
        command.insert(command.end(), start.arguments.begin(), start.arguments.end());
        // The limits set for the tool alone (a limit of the test's own would hold for its spawn).
        std::vector<QByteArray> limits;
        if (start.fileSizeLimit) {
            limits.push_back("--fsize=" + QByteArray::number(qulonglong{*start.fileSizeLimit}));
        }
        if (start.addressSpaceLimit) {
            limits.push_back("--as=" + QByteArray::number(qulonglong{*start.addressSpaceLimit}));
        }
        if (start.fileLimit) {
            limits.push_back("--nofile=" + QByteArray::number(qulonglong{*start.fileLimit}));
        }
        if (!limits.empty()) {
            limits.insert(limits.begin(), "prlimit");
            limits.push_back("--");
            command.insert(command.begin(), limits.begin(), limits.end());
        }
        // The pointers are taken only once command is complete, as a later insertion could move or
        // free what they point to. The same holds for environment and envp below.
        std::vector<char*> argv;
        for (QByteArray& argument : command) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        std::vector<QByteArray> environment;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const QByteArray entry(*variable);
            // Left out so that a value set where the tests run does not reach the tool.
            if (!entry.startsWith("QUORBLEND_DECODER_MESSAGES=")) {
                environment.push_back(entry);
            }
        }
        std::vector<char*> envp;
        for (QByteArray& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const QByteArray errPath = Path("stderr.txt");
        const auto closed = [&](int fd) {
            return std::find(start.closed.begin(), start.closed.end(), fd) != start.closed.end();
        };
        // The streams are set up before prlimit or the shell starts, and the tool inherits them
        // through each exec. When 2 is closed, stderr.txt is neither made nor emptied, so Wait
        // then reads what an earlier run left there, if anything.
        for (int fd = 0; fd <= 2; ++fd) {
            if (closed(fd)) {
                posix_spawn_file_actions_addclose(&actions, fd);
            } else if (fd == 2) {
                posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(),
                                                 O_WRONLY | O_CREAT | O_TRUNC, 0600);
            } else {
                posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                                 fd == 0 ? O_RDONLY : O_WRONLY, 0);
            }
        }
        pid_t pid = 0;
        // The search through PATH finds prlimit and unshare. The result is an error number, not
        // -1, when the start fails.
        const int spawned =
            posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        return spawned == 0 ? pid : -1;
    }

    // Polls every 2 ms instead of blocking, so that a tool that hangs fails the test after 60 s.
    // It is then killed and reaped, and shows as ended by SIGKILL.
    Ended Wait(pid_t pid) const {
        Ended ended;
        // The -1 of a failed Spawn must stop here: waitpid would take it for any child, and kill
        // for every process the user may signal.
        if (pid <= 0) {
            return ended;
        }
        int status = 0;
        QElapsedTimer timer;
        timer.start();
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (timer.elapsed() > 60000) {
                ADD_FAILURE() << "the tool did not end within 60 s";
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            usleep(2000);
        }
        ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        QFile err(QFile::decodeName(Path("stderr.txt")));
        if (err.open(QIODevice::ReadOnly)) {
            ended.err = err.readAll();
        }
        return ended;
    }

    // The arguments' output file, if they name one, remains in the directory for the test to look
    // at.
    Ended Run(const Start& start) const { return Wait(Spawn(start)); }

    // The least address space, to 4 MiB, in which the tool runs `arguments` to the end.
    std::optional<rlim_t> LeastAddressSpace(const std::vector<QByteArray>& arguments) const {
        // A bisection: the tool has run within high, while low is a floor that is assumed and
        // never tried. The first span of 4080 MiB falls to 4 or less after 10 halvings, so this
        // costs 11 runs. No value is returned if even 4 GiB is too little or the limit cannot be
        // set.
        rlim_t low = 16 * kMiB;
        rlim_t high = 4096 * kMiB;
        Start start{arguments, {}, {}, high, false};
        if (Run(start).status != 0) {
            return std::nullopt;
        }
        while (high - low > 4 * kMiB) {
            const rlim_t middle = (low + high) / 2;
            start.addressSpaceLimit = middle;
            (Run(start).status == 0 ? high : low) = middle;
        }
        return high;
    }

    QTemporaryDir dir_;
};

// A file that is missing or cannot be opened reads as empty, so a comparison of two such files
// would succeed.
QByteArray Contents(const QByteArray& path) {
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ProcessTest, ClosedStandardStreamsNeverTakeTheFilesTheToolOpens) {
    const QByteArray picture = WriteFile("small.gif", testsupport::GifBomb(40, 30));
    // A new descriptor takes the lowest free number, so with 2 closed a picture could be opened as
    // standard error and receive the messages meant for it.
    const std::vector<std::vector<int>> cases = {{0, 1, 2}, {0, 2}, {1, 2}, {0}, {1}, {2}};
    for (const std::vector<int>& closed : cases) {
        std::string named;
        for (const int fd : closed) {
            named += std::to_string(fd) + " ";
        }
        SCOPED_TRACE("closed: " + named);
        const QByteArray out = Path("out.png");
        // Put back for each case: "old" is no picture, so the size check below passes only if this
        // run replaced it.
        WriteFile("out.png", "old");
        const Ended ended = Run({{"blur", picture, out}, closed, {}, {}, false});
        EXPECT_EQ(ended.status, 0) << ended.err.toStdString();
        EXPECT_EQ(QImage(QFile::decodeName(out)).size(), QSize(40, 30));
        EXPECT_EQ(Entries(), (QStringList{"out.png", "small.gif"}));
    }
}

TEST_F(ProcessTest, ASignalWhileWritingRemovesTheNamedTemporaryAndEndsTheTool) {
    // A cheap trial run: unshare or the mount fails here if this user may not do them.
    if (Run({{"--version"}, {}, {}, {}, true}).status != 0) {
        GTEST_SKIP() << "no mount namespace of its own: this user may not make one";
    }
    const QByteArray picture = Noise("noise.bmp", 3000);
    const QByteArray out = WriteFile("out.png", "old");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
        SCOPED_TRACE(strsignal(signal));
        // Without /proc the picture is written under a name from the start.
        const pid_t pid = Spawn({{"blur", picture, out, "--radius", "1"}, {}, {}, {}, true});
        QElapsedTimer timer;
        timer.start();
        bool temporary = false;
        // The temporary's appearance shows that writing has begun. The loop gives up after 30 s,
        // for instance if the tool ended early.
        while (!temporary && timer.elapsed() < 30000) {
            for (const QString& entry : Entries()) {
                temporary = temporary || entry.startsWith(QStringLiteral(".quorblend-"));
            }
            if (!temporary) {
                usleep(500);
            }
        }
        // This also returns before the kill below if Spawn gave -1.
        ASSERT_TRUE(temporary) << "no temporary seen";
        usleep(20000);  // well into the write
        kill(pid, signal);
        const Ended ended = Wait(pid);
        // The tool must die of the signal itself, not exit with a status of its own, so that its
        // parent sees the true cause.
        EXPECT_EQ(ended.signal, signal)
            << "status " << ended.status << ": " << ended.err.toStdString();
        EXPECT_EQ(Entries(), (QStringList{"noise.bmp", "out.png"})) << "the temporary removed";
        EXPECT_EQ(Contents(out), "old");
    }
}

TEST_F(ProcessTest, TheFileSizeLimitIsSaidAndLeavesTheOldFile) {
    const QByteArray picture = Noise("noise.bmp", 300);
    for (const QByteArray name : {"out.png", "out.bmp", "out.jpg"}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray out = WriteFile(name, "old");
        // The limit is 16,384 bytes, while 300 x 300 pixels of noise take 270,000 at 3 bytes each.
        // The input escapes the limit because the test process writes it.
        const Ended ended =
            Run({{"blur", picture, out, "--radius", "1"}, {}, 16 * 1024, {}, false});
        EXPECT_EQ(ended.signal, 0) << "not ended by SIGXFSZ";
        EXPECT_EQ(ended.status, 4);
        EXPECT_TRUE(ended.err.startsWith("quorblend-cli：") && ended.err.count('\n') == 1)
            << ended.err.toStdString();
        // The text says that the file exceeds the allowed size.
        EXPECT_TRUE(QString::fromUtf8(ended.err).contains(QStringLiteral("文件超出了允许的大小")))
            << ended.err.toStdString();
        EXPECT_EQ(Contents(out), "old");
        QStringList expected = {QString::fromLatin1(name), QStringLiteral("noise.bmp")};
        // The name comes first in the list above, but "noise.bmp" sorts before "out.png", as it
        // does in Entries.
        expected.sort();
        EXPECT_EQ(Entries(), expected);
        // Otherwise the next round would find this output too and its list of entries would not
        // match.
        QFile::remove(QFile::decodeName(out));
    }
}

TEST_F(ProcessTest, WithoutRoomForItsThreadsTheBlurRunsOnFewerWithTheSameBytes) {
    const QByteArray picture = Noise("noise.bmp", 2048);
    const QByteArray one = Path("one.bmp");
    // The search also leaves one.bmp behind, written by a run on one thread, to compare with
    // below.
    const std::optional<rlim_t> least = LeastAddressSpace({"blur", picture, one, "-t", "1"});
    if (!least) {
        GTEST_SKIP() << "the tool does not run under an address space limit here";
    }
    std::printf("[   NOTE   ] one thread runs in %llu MiB of address space\n",
                static_cast<unsigned long long>(*least / kMiB));
    // 16 threads would take 15 stacks of 8 MiB more.
    const QByteArray many = Path("many.bmp");
    // 24 MiB holds at most three such stacks, far from the 120 MiB that all 15 would need, so some
    // threads cannot be started.
    const Ended ended = Run({{"blur", picture, many, "-t", "16"}, {}, {}, *least + 24 * kMiB});
    EXPECT_EQ(ended.status, 0) << ended.err.toStdString();
    // Without this check, two missing files would compare as equal.
    ASSERT_TRUE(QFile::exists(QFile::decodeName(one)));
    EXPECT_EQ(Contents(many), Contents(one));
}

TEST_F(ProcessTest, APictureWhoseDecodeFindsNoMemoryIsSaidSo) {
    const QByteArray small = WriteFile("small.gif", testsupport::GifBomb(40, 30));
    const std::optional<rlim_t> least = LeastAddressSpace({"blur", small, Path("small.png")});
    if (!least) {
        GTEST_SKIP() << "the tool does not run under an address space limit here";
    }
    // 35 bytes whose decode takes 256 MiB, in 64 MiB more than a small picture needs.
    const QByteArray bomb = WriteFile("bomb.gif", testsupport::GifBomb(8192, 8192));
    // 8192 x 8192 pixels at 4 bytes are 256 MiB, four times the room added here.
    const Ended ended = Run({{"blur", bomb, Path("out.png")}, {}, {}, *least + 64 * kMiB});
    EXPECT_EQ(ended.status, 3);
    // The message must speak of too little memory and not, as the next check makes sure, of a
    // damaged file.
    EXPECT_TRUE(QString::fromUtf8(ended.err).contains(QStringLiteral("内存不足")))
        << ended.err.toStdString();
    EXPECT_FALSE(QString::fromUtf8(ended.err).contains(QStringLiteral("已损坏")))
        << ended.err.toStdString();
}

TEST_F(ProcessTest, WithFewFilesToOpenOnlyTheToolsOwnLineIsShown) {
    if (!testsupport::kPeaksAreTheProgramsOwn) {
        // The sanitizers' run time opens descriptors of its own (a pipe to test memory).
        GTEST_SKIP() << "under the sanitizers, which need files of their own";
    }
    const QByteArray picture = WriteFile("small.gif", testsupport::GifBomb(40, 30));
    // A limit of 5 allows descriptors 0 to 4, which is two beyond the standard streams; 6 and 7
    // allow three and four. Where the tool begins to succeed is left open: it must either succeed
    // or fail with its one line about too many open files.
    for (const rlim_t files : {rlim_t{5}, rlim_t{6}, rlim_t{7}, rlim_t{64}}) {
        SCOPED_TRACE(files);
        const Ended ended = Run({{"blur", picture, Path("out.png")}, {}, {}, {}, false, files});
        EXPECT_EQ(ended.signal, 0);
        if (ended.status != 0) {
            EXPECT_GE(ended.status, 3);
            EXPECT_TRUE(ended.err.startsWith("quorblend-cli：") && ended.err.count('\n') == 1)
                << ended.err.toStdString();
            EXPECT_TRUE(QString::fromUtf8(ended.err).contains(QStringLiteral("打开的文件太多")))
                << ended.err.toStdString();
        }
        // Checked after a success as well: Qt's own logging, whose categories begin with "qt.",
        // must not show.
        EXPECT_FALSE(ended.err.contains("qt.")) << ended.err.toStdString();
    }
}

}  // namespace
