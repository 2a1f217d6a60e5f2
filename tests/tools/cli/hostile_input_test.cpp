// quorblend-cli handed what a hostile user would hand it: special files for input and output,
// standard input that never ends, pictures whose header asks for the most memory, decoders
// that talk, names with control characters or bytes that are not UTF-8. The tool is started
// here with its arguments as exact bytes, and its own peak of resident memory is read when it
// ends; memory has a ceiling, time is only reported.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/picture_loader.h"
#include "tests/support/bmp_header.h"
#include "tests/support/crafted_pictures.h"
#include "tests/support/process_memory.h"

// POSIX leaves it to the program to declare this one. Cli walks it to hand the test runner's own
// environment on to the tool.
extern char** environ;

namespace {

using testsupport::Big32;
using testsupport::GifBomb;
using testsupport::PngCrc;

// The build defines the macro as a string literal holding the tool's path. Cli passes it to
// posix_spawn, which does not search PATH, so it has to name the file itself.
const QByteArray kCli = QByteArrayLiteral(QUORBLEND_CLI);
constexpr std::int64_t kMiB = 1024 * 1024;

// A BMP header of width x height pixels at 24 bits, without the pixels.
QByteArray BmpHeader(std::int32_t width, std::int32_t height) {
    // A negative height keeps its 32 bits through the cast: -20000 becomes 4294947296, which a BMP
    // reader takes back as -20000, a picture stored from the top row down.
    return QByteArray::fromStdString(testsupport::BmpHeader24(
        static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 54));
}

// A PNG's signature and header chunk for width x height pixels of 8-bit RGB; what follows is
// the caller's.
QByteArray PngHeader(std::uint32_t width, std::uint32_t height) {
    // The literal holds zero bytes, so its length of 5 is given; without it the array would end
    // after the second byte. Those five are bit depth 8, colour type 2 (RGB), and zero for
    // compression, filter and interlace.
    const QByteArray ihdr = "IHDR" + Big32(width) + Big32(height) + QByteArray("\x08\x02\0\0\0", 5);
    // The length 13 counts the chunk's data alone, 4 + 4 + 5 bytes, while the CRC runs over the
    // type and the data together. Both are right, so a reader gets past the header and acts on the
    // size it states.
    return "\x89PNG\r\n\x1a\n" + Big32(13) + ihdr + Big32(PngCrc(ihdr));
}

// What one run of the tool left behind, filled in by Cli. The tests expect status 0 for success, 3
// when the input is refused, 4 when the output is, and 2 for an output name ending in .tga2. The
// -1 also stands when the tool could not be started, so it matches none of these.
struct Outcome {
    int status = -1;  // the exit status; -1 when it did not exit by itself
    // Standard error byte for byte. Error() turns bytes that are not UTF-8 into replacement
    // characters, so checks on control characters or raw bytes look here instead.
    QByteArray err;
    std::int64_t peakBytes = 0;
    double seconds = 0;

    QString Error() const { return QString::fromUtf8(err); }
    // True for exactly one message by the tool itself: its prefix first, and a single newline that
    // is also the last byte. A decoder's line before or after it breaks one of the three
    // conditions, and empty output fails as well.
    bool OneLine() const {
        return err.startsWith("quorblend-cli：") && err.count('\n') == 1 && err.endsWith('\n');
    }
};

// Where the tool's standard input comes from: a file (/dev/null unless told), or a pipe that
// the test writes `head` into, then `tail` over and over when `endless`, until the tool stops
// reading.
struct Input {
    // Looked at only when `head` is not set.
    QByteArray file = "/dev/null";
    // Being set is what selects the pipe. A head that is set but empty still gives a pipe, one
    // that is closed at once, so the tool reads an immediate end of file.
    std::optional<QByteArray> head;
    QByteArray tail;
    bool endless = false;
};

// The tool gets the file opened as its standard input, so it sees a descriptor and not a name.
Input FromFile(const QByteArray& path) {
    Input input;
    input.file = path;
    return input;
}

// Without a tail the pipe is closed after `head`, and the tool sees an ordinary end of file; any
// tail at all makes the input endless.
Input Piped(const QByteArray& head, const QByteArray& tail = {}) {
    Input input;
    input.head = head;
    input.tail = tail;
    input.endless = !tail.isEmpty();
    return input;
}

// googletest builds a new fixture for each test, so a test starts with an empty folder of its own.
// Within a test the runs share that folder, and each run overwrites its stderr.txt, which is why
// listings of the folder have to allow for that name.
class HostileInputTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // An ignored signal stays ignored across posix_spawn, so the tool starts with SIGPIPE
        // ignored too.
        signal(SIGPIPE, SIG_IGN);  // a tool that stops reading fails the test's write instead
    }

    // The name is appended as bytes and never passes through QString, so it may hold newlines,
    // escape characters or bytes that are not UTF-8.
    QByteArray Path(const QByteArray& name) const {
        return QFile::encodeName(dir_.path()) + '/' + name;
    }

    // By the name's own bytes, which need not be UTF-8.
    QByteArray Write(const QByteArray& name, const QByteArray& bytes) const {
        const QByteArray path = Path(name);
        // Plain open() takes the path as it stands, where QFile would first have to make a QString
        // of it. An existing file is emptied, so a test may write the same name twice.
        const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0) << path.toStdString();
        // One write() is expected to take everything; a short one fails the test here and not
        // later as a puzzling message about a damaged picture.
        EXPECT_EQ(write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())),
                  bytes.size());
        close(fd);
        return path;
    }

    // The tool with exactly these arguments, no display, given at most 60 s.
    Outcome Cli(const std::vector<QByteArray>& arguments, const Input& input = {},
                const std::vector<QByteArray>& environment = {}) const {
        // posix_spawn's parameter type wants char*, but the strings are not modified. The pointers
        // lead into kCli and the caller's arguments, both of which outlive the call.
        std::vector<char*> argv{const_cast<char*>(kCli.constData())};
        for (const QByteArray& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.constData()));
        }
        argv.push_back(nullptr);
        // The caller's entries go in before the filter below and are not subject to it. So a
        // QUORBLEND_DECODER_MESSAGES set in the runner's shell is dropped, while one passed by a
        // test reaches the tool.
        std::vector<QByteArray> keptEnvironment = environment;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const QByteArray entry(*variable);
            // Without these three variables the tool cannot lean on a display or a platform plugin
            // that happens to be set where the tests run.
            if (!entry.startsWith("DISPLAY=") && !entry.startsWith("WAYLAND_DISPLAY=") &&
                !entry.startsWith("QT_QPA_PLATFORM=") &&
                !entry.startsWith("QUORBLEND_DECODER_MESSAGES=")) {
                keptEnvironment.push_back(entry);
            }
        }
        // The pointers are taken once the list is complete. data() gives each entry bytes of its
        // own if they were shared, and they stay put because the list is not changed again before
        // the spawn.
        std::vector<char*> envp;
        for (QByteArray& entry : keptEnvironment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);

        // A file and not a pipe: the tool can write as much as it likes without blocking, and
        // nothing has to drain it while the loop below is busy feeding standard input.
        const QByteArray errPath = Path("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int pipeEnds[2] = {-1, -1};
        if (input.head) {
            // Close-on-exec keeps the tool from inheriting the write end. If it held that end
            // itself, it would never see the end of its input. The copy made on descriptor 0 by
            // the next line does not carry the flag.
            EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
        } else {
            posix_spawn_file_actions_addopen(&actions, 0, input.file.constData(), O_RDONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QElapsedTimer timer;
        // Started before the spawn, so the reported seconds include starting the process.
        timer.start();
        pid_t pid = 0;
        // posix_spawn returns its error number and does not report through errno, hence the
        // comparison with 0.
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        Outcome run;
        if (spawned != 0) {
            return run;
        }

        int waitStatus = 0;
        rusage usage{};
        bool ended = false;
        if (input.head) {
            // The tool must hold the sole read end. With this copy still open, a tool that stopped
            // reading would leave the pipe full instead of making the write fail.
            close(pipeEnds[0]);
            // A full pipe then gives EAGAIN instead of blocking, and the loop can go on watching
            // the clock and the tool. The flag belongs to the write end, so the tool's own reads
            // block as usual.
            fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
            QByteArray pending = *input.head;
            qsizetype at = 0;
            // Four things end the loop: the tool has ended, 60 s are over, a finite input is fully
            // written, or a write fails because nobody reads any more.
            while (!ended && timer.elapsed() < 60000) {
                // Everything pending is written. A finite input stops here; an endless one starts
                // again at the beginning of its tail.
                if (at == pending.size()) {
                    if (!input.endless || input.tail.isEmpty()) {
                        break;
                    }
                    pending = input.tail;
                    at = 0;
                }
                pollfd writable{pipeEnds[1], POLLOUT, 0};
                // Waits at most 50 ms, so that the tool's end is noticed even while the pipe is
                // full. poll() also returns when the read end is closed, and the write after it
                // then fails and leaves the loop.
                if (poll(&writable, 1, 50) > 0) {
                    const ssize_t wrote = write(pipeEnds[1], pending.constData() + at,
                                                static_cast<std::size_t>(pending.size() - at));
                    if (wrote < 0 && errno != EAGAIN) {
                        break;  // the tool has closed its end
                    }
                    // Writes may be partial: with Linux's usual pipe of 64 KiB, a 1 MiB chunk
                    // takes at least 16 rounds. EAGAIN gives -1 and moves nothing.
                    at += wrote > 0 ? wrote : 0;
                }
                // With WNOHANG this returns 0 while the tool runs and its pid once it has been
                // reaped, which is also when `usage` is filled. A child can be reaped once only,
                // so `ended` keeps the later calls from waiting for it again.
                ended = wait4(pid, &waitStatus, WNOHANG, &usage) == pid;
            }
            // This is the end of file a finite input needs. It has to come before the loop below,
            // or a tool that reads to the end would wait for more until the time is up.
            close(pipeEnds[1]);
        }
        // wait4 has no time limit of its own, so it is asked again about every 2 ms; that is also
        // about the most this adds to the measured time.
        while (!ended && timer.elapsed() < 60000) {
            ended = wait4(pid, &waitStatus, WNOHANG, &usage) == pid;
            if (!ended) {
                usleep(2000);
            }
        }
        if (!ended) {
            ADD_FAILURE() << "the tool did not end within 60 s";
            // After the kill the wait may block, since the end is certain. It reaps the child and
            // fills `usage`, and a death by signal leaves the status at -1.
            kill(pid, SIGKILL);
            wait4(pid, &waitStatus, 0, &usage);
        }
        run.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
        // Linux gives ru_maxrss in KiB. It is the peak of this one child, as wait4 reports on the
        // process it reaped.
        run.peakBytes = std::int64_t{usage.ru_maxrss} * 1024;
        QFile err(QFile::decodeName(errPath));
        EXPECT_TRUE(err.open(QIODevice::ReadOnly));
        run.err = err.readAll();
        return run;
    }

    static void Report(const char* what, const Outcome& run) {
        std::printf("[   COST   ] %s: status %d, %.3f s, peak %.1f MiB resident\n", what,
                    run.status, run.seconds, static_cast<double>(run.peakBytes) / kMiB);
    }

    // Deletes the folder and what is in it when the fixture goes, after the locals of the test
    // body are gone.
    QTemporaryDir dir_;
};

// A Unix socket bound at `path`, open while the returned descriptor is.
int BindSocket(const QByteArray& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The struct starts zeroed and at most size - 1 bytes are copied, so the path stays
    // terminated.
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    // bind() is enough to make the socket appear in the file system; nothing listens on it.
    // Closing the descriptor does not remove that entry, so the folder's cleanup does.
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0)
        << path.toStdString();
    return fd;
}

TEST_F(HostileInputTest, AnInputThatIsNotARegularFileIsRefusedAtOnce) {
    // Opening a named pipe for reading normally waits until someone opens it for writing, and
    // nobody does here. A tool that opened it before looking at its type would hang until Cli
    // kills it.
    const QByteArray fifo = Path("fifo.png");
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    const QByteArray fifoLink = Path("fifo-link.jpg");
    ASSERT_EQ(symlink(fifo.constData(), fifoLink.constData()), 0);
    const QByteArray deviceLink = Path("null.jpg");
    ASSERT_EQ(symlink("/dev/null", deviceLink.constData()), 0);
    const QByteArray socketPath = Path("socket.gif");
    const int socketFd = BindSocket(socketPath);
    const QByteArray out = Path("blurred.png");

    struct Case {
        QByteArray input;
        const char* says;
    };
    std::vector<Case> cases = {
        {fifo, "命名管道"},        {fifoLink, "命名管道"}, {deviceLink, "设备文件"},
        {"/dev/zero", "设备文件"}, {socketPath, "套接字"},
    };
    const QByteArray node = Path("node.bmp");
    // Making a device node needs a privilege. Without it the case is left out, and /dev/zero and
    // the link to /dev/null still cover devices.
    if (mknod(node.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        cases.push_back({node, "设备文件"});  // the same device as /dev/null, made here
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // Both commands read a picture, so both must refuse. Only `blur` takes an output path,
        // which is why it is added for that one.
        for (const char* command : {"blur", "time"}) {
            std::vector<QByteArray> arguments = {command, c.input};
            if (std::strcmp(command, "blur") == 0) {
                arguments.push_back(out);
            }
            const Outcome run = Cli(arguments);
            EXPECT_EQ(run.status, 3);
            EXPECT_TRUE(run.OneLine()) << run.err.toStdString();
            EXPECT_TRUE(run.Error().contains(QString::fromUtf8(c.says))) << run.err.toStdString();
            // Half of the 60 s after which Cli kills the tool, so a slow refusal fails here even
            // with the right status.
            EXPECT_LT(run.seconds, 30) << "refused, not waited on";
        }
    }
    close(socketFd);
    // Checked once after all the runs: `out` was given to each `blur`, and none may have created
    // it.
    EXPECT_FALSE(QFile::exists(QFile::decodeName(out)));
}

TEST_F(HostileInputTest, AnOutputThatIsNotARegularFileIsLeftAsItIs) {
    // A picture that loads, so that status 4 can come from the output alone; a refused input would
    // give 3.
    const QByteArray picture = Write("small.gif", GifBomb(40, 30));
    const QByteArray fifo = Path("fifo.png");
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    const QByteArray fifoLink = Path("fifo-link.png");
    ASSERT_EQ(symlink(fifo.constData(), fifoLink.constData()), 0);
    const QByteArray socketPath = Path("socket.png");
    const int socketFd = BindSocket(socketPath);

    // `type` is what stat() must still find after the run, with links followed. That is why the
    // link to the pipe is listed as a pipe.
    struct Case {
        QByteArray output;
        mode_t type;
        const char* says;
    };
    std::vector<Case> cases = {
        {fifo, S_IFIFO, "命名管道"},
        {fifoLink, S_IFIFO, "命名管道"},
        {socketPath, S_IFSOCK, "套接字"},
    };
    // A device node of the test's own (the device of /dev/null), where this user may make one:
    // never a link to the system's, which a fault here would replace.
    const QByteArray node = Path("node.png");
    if (mknod(node.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        const QByteArray nodeLink = Path("node-link.bmp");
        EXPECT_EQ(symlink(node.constData(), nodeLink.constData()), 0);
        cases.push_back({node, S_IFCHR, "设备文件"});
        cases.push_back({nodeLink, S_IFCHR, "设备文件"});
    } else {
        std::printf("[   NOTE   ] no device node made: this user may not (%s)\n",
                    std::strerror(errno));
    }
    // Taken before the first run, so stderr.txt is not in it yet. QDir::System is needed for
    // pipes, sockets and devices to be listed at all.
    const QStringList before =
        QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        const Outcome run = Cli({"blur", picture, c.output});
        EXPECT_EQ(run.status, 4);
        EXPECT_TRUE(run.OneLine()) << run.err.toStdString();
        EXPECT_TRUE(run.Error().contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        struct stat status {};
        // stat() follows links. Had the tool put a regular file in place of the link or of its
        // target, the type would now be S_IFREG.
        ASSERT_EQ(stat(c.output.constData(), &status), 0);
        EXPECT_EQ(status.st_mode & S_IFMT, c.type) << "still what it was";
    }
    // stderr.txt sorts after the other names here, so adding it at the end gives the order
    // entryList returns.
    EXPECT_EQ(QDir(dir_.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              before + QStringList{"stderr.txt"})
        << "nothing written beside them";
    close(socketFd);

    // A link to a regular file: the file it names is replaced, and the link stays a link.
    const QByteArray target = Write("target.png", "old");
    const QByteArray link = Path("link.png");
    ASSERT_EQ(symlink(target.constData(), link.constData()), 0);
    const Outcome run = Cli({"blur", picture, link});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(QImage(QFile::decodeName(target)).size(), QSize(40, 30));
    struct stat status {};
    // lstat() looks at the link and not at its target. Renaming a new file over `link` would have
    // left a regular file here.
    ASSERT_EQ(lstat(link.constData(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST_F(HostileInputTest, StandardInputIsReadOnlyAsFarAsAPictureCanNeed) {
    const QByteArray out = Path("blurred.png");
    const QByteArray zeros(1 << 20, '\0');

    // The same endless zeros come twice, from a character device and through a pipe, because
    // standard input can be either and both have to stop early.
    const Outcome fromZero = Cli({"blur", "-", out}, FromFile("/dev/zero"));
    Report("/dev/zero", fromZero);
    const Outcome endlessZeros = Cli({"blur", "-", out}, Piped(zeros, zeros));
    Report("endless zeros through a pipe", endlessZeros);
    for (const Outcome& run : {fromZero, endlessZeros}) {
        EXPECT_EQ(run.status, 3);
        EXPECT_TRUE(run.OneLine()) << run.err.toStdString();
        EXPECT_TRUE(run.Error().contains(QStringLiteral("开头不是可识别的图片")))
            << run.err.toStdString();
        EXPECT_LT(run.peakBytes, 64 * kMiB) << "refused from its first bytes";
    }

    // A picture's header, then more than any picture needs: refused at the cap, with no more
    // than the cap held.
    const Outcome endlessPicture = Cli({"blur", "-", out}, Piped(PngHeader(8000, 8000), zeros));
    Report("a PNG header, then endless zeros", endlessPicture);
    EXPECT_EQ(endlessPicture.status, 3);
    EXPECT_TRUE(endlessPicture.OneLine()) << endlessPicture.err.toStdString();
    // The number in the expected message is computed from the loader's constant, so changing the
    // cap does not break this check.
    EXPECT_TRUE(endlessPicture.Error().contains(
        QStringLiteral("%1 MiB 的上限").arg(picture_loader::kMaxStreamBytes / kMiB)))
        << endlessPicture.err.toStdString();
    // Ceilings that depend on how much data is held are checked only where this constant is true;
    // status and message are checked in either case.
    if (testsupport::kPeaksAreTheProgramsOwn) {
        EXPECT_LT(endlessPicture.peakBytes, picture_loader::kMaxStreamBytes + 64 * kMiB);
    }

    // An ordinary picture through the same pipe is read as before.
    const Outcome picture = Cli({"blur", "-", out}, Piped(GifBomb(300, 200)));
    EXPECT_EQ(picture.status, 0) << picture.err.toStdString();
    EXPECT_EQ(QImage(QFile::decodeName(out)).size(), QSize(300, 200));
}

TEST_F(HostileInputTest, TheLargestPictureStaysWithinEightBytesAPixel) {
    // 35 bytes that ask for 8192 x 8192 pixels, the most that is loaded.
    const QByteArray bomb = Write("bomb.gif", GifBomb(8192, 8192));
    // Guards the premise of the test: the memory comes from the size the header asks for and not
    // from the size of the file.
    ASSERT_EQ(QFile(QFile::decodeName(bomb)).size(), 35);
    constexpr std::int64_t kPixels = std::int64_t{8192} * 8192;
    // 8192 x 8192 is 67108864 pixels, so 8 bytes each make 512 MiB, and 64 MiB for everything else
    // brings the ceiling to 576 MiB.
    const std::int64_t ceiling = 8 * kPixels + 64 * kMiB;
    for (const QByteArray& out : {Path("bomb.bmp"), Path("bomb.jpg")}) {
        SCOPED_TRACE(out.toStdString());
        const Outcome run = Cli({"blur", bomb, out});
        Report(("8192 x 8192 GIF to " + QFileInfo(QFile::decodeName(out)).suffix()).toUtf8(), run);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        if (testsupport::kPeaksAreTheProgramsOwn) {
            EXPECT_LE(run.peakBytes, ceiling);
        }
        // An uncompressed picture of this size can take hundreds of megabytes on disk, so it goes
        // before the next run.
        QFile::remove(QFile::decodeName(out));
    }
    // From standard input the tool has no file name to reopen, and the same ceiling must hold.
    const Outcome fromInput = Cli({"blur", "-", Path("bomb.bmp")}, FromFile(bomb));
    Report("8192 x 8192 GIF from standard input", fromInput);
    EXPECT_EQ(fromInput.status, 0) << fromInput.err.toStdString();
    if (testsupport::kPeaksAreTheProgramsOwn) {
        EXPECT_LE(fromInput.peakBytes, ceiling);
    }
}

TEST_F(HostileInputTest, APictureTooLargeIsCalledTooLargeWhoeverFindsIt) {
    struct Case {
        QByteArray name;
        QByteArray bytes;
        const char* says;
    };
    // Each expected text names the width and height, so it passes only if the tool read the size
    // itself, whatever Qt made of the file. The top-down BMP states -20000 and must be reported as
    // 20000.
    const Case cases[] = {
        {"screen-65535.gif", GifBomb(65535, 65535), "图片太大（65535 × 65535 像素）"},
        // One pixel over the limit: Qt's reader refuses it for its allocation limit.
        {"screen-8193.gif", GifBomb(8193, 8192), "图片太大（8193 × 8192 像素）"},
        // Qt's BMP reader refuses more than 16384 pixels a side as damaged.
        {"wide.bmp", BmpHeader(16385, 16385), "图片太大（16385 × 16385 像素）"},
        {"top-down.bmp", BmpHeader(20000, -20000), "图片太大（20000 × 20000 像素）"},
        {"huge.png", PngHeader(100000, 100000), "图片太大（100000 × 100000 像素）"},
        // Qt's readers of text formats call these damaged, or no picture at all.
        {"huge.ppm", "P6\n# made by hand\n100000 100000\n255\n" + QByteArray(48, '\0'),
         "图片太大（100000 × 100000 像素）"},
        {"huge.pbm", "P4 70000 70000\n" + QByteArray(48, '\0'), "图片太大（70000 × 70000 像素）"},
        {"huge.xbm", "#define b_width 30000\n#define b_height 30000\nstatic char b_bits[] = {0};\n",
         "图片太大（30000 × 30000 像素）"},
        {"huge.xpm",
         "/* XPM */\nstatic char *x[] = {\n\"40000 30000 1 1\",\n\"a c #ff0000\",\n};\n",
         "图片太大（40000 × 30000 像素）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const Outcome run = Cli({"blur", Write(c.name, c.bytes), Path("out.png")});
        EXPECT_EQ(run.status, 3);
        EXPECT_TRUE(run.OneLine()) << run.err.toStdString();
        EXPECT_TRUE(run.Error().contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        // Decoding could not stay under this: 65535 x 65535 pixels at 4 bytes each would take
        // about 16 GiB.
        EXPECT_LT(run.peakBytes, 64 * kMiB) << "refused from the header";
    }
}

// A JPEG's bytes with the height in its frame header set to 0.
QByteArray JpegOfHeightZero() {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "jpeg"));
    }
    // Walks the segments from byte 2, after the start marker. Each has a marker of 2 bytes and a
    // big-endian length that counts itself but not the marker, so a segment of length 16 at byte 2
    // leads to byte 20. The bound keeps the height bytes within the array.
    for (qsizetype at = 2; at + 8 < jpeg.size();) {
        const auto marker = static_cast<std::uint8_t>(jpeg[at + 1]);
        // C0 is a baseline frame header and C2 a progressive one. Marker, length and precision
        // take 5 bytes, so the two bytes of the height are at 5 and 6.
        if (marker == 0xC0 || marker == 0xC2) {
            jpeg[at + 5] = 0;
            jpeg[at + 6] = 0;
            break;
        }
        // The casts matter because char may be signed: a length byte of 0x80 or more would
        // otherwise be negative and spoil the sum.
        at += 2 + (static_cast<std::uint8_t>(jpeg[at + 2]) << 8 |
                   static_cast<std::uint8_t>(jpeg[at + 3]));
    }
    return jpeg;
}

TEST_F(HostileInputTest, DecodersSayNothingUnlessAskedTo) {
    QByteArray badCheck = PngHeader(1, 1);
    const QByteArray idat =
        QByteArray("IDAT") + QByteArray("\x78\x9c\x63\x60\x00\x00\x00\x00\x00\x00", 10);
    // The chunk's length and CRC match its content, so the chunk itself passes, and the trouble is
    // met only when the compressed data are unpacked.
    badCheck += Big32(10) + idat + Big32(PngCrc(idat));
    const QByteArray iend("IEND");
    badCheck += Big32(0) + iend + Big32(PngCrc(iend));
    struct Case {
        QByteArray name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"zero-width.png", PngHeader(0, 10)},
        {"bad-check.png", badCheck},  // libpng writes this one to standard error itself
        {"zero-height.jpg", JpegOfHeightZero()},
        {"over-limit.gif", GifBomb(8193, 8192)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QByteArray path = Write(c.name, c.bytes);
        const Outcome quiet = Cli({"blur", path, Path("out.png")});
        EXPECT_EQ(quiet.status, 3);
        EXPECT_TRUE(quiet.OneLine()) << quiet.err.toStdString();
        // The same bytes again as standard input, since a picture that arrives without a file name
        // must be just as quiet.
        const Outcome fromInput = Cli({"blur", "-", Path("out.png")}, FromFile(path));
        EXPECT_EQ(fromInput.status, 3);
        EXPECT_TRUE(fromInput.OneLine()) << fromInput.err.toStdString();
    }
    // The counter-check: asked to, the tool lets libpng's message through. This shows that the
    // picture does provoke one and that the silence above comes from the tool.
    const Outcome talking = Cli({"blur", Write("again.png", badCheck), Path("out.png")}, {},
                                {"QUORBLEND_DECODER_MESSAGES=1"});
    EXPECT_EQ(talking.status, 3);
    // Not OneLine() here, as the decoder's own text is expected beside the tool's message.
    EXPECT_TRUE(talking.err.contains("libpng error")) << talking.err.toStdString();
}

TEST_F(HostileInputTest, FileNamesAreShownEscapedAndOpenWhateverTheirBytes) {
    const QByteArray picture = GifBomb(40, 30);

    // A newline and an escape sequence: one line, nothing sent to the terminal.
    const Outcome missing = Cli({"blur", Path("a\nb\x1b[31mc.gif"), Path("out.png")});
    EXPECT_EQ(missing.status, 3);
    EXPECT_TRUE(missing.OneLine()) << missing.err.toStdString();
    // The doubled backslashes stand for single ones: the message must hold a backslash and a
    // letter in place of the newline and of the escape byte.
    EXPECT_TRUE(missing.err.contains("a\\nb\\e[31mc.gif")) << missing.err.toStdString();
    EXPECT_FALSE(missing.err.contains('\x1b'));
    // The input is a good picture, so the name of the output is what gets refused, and its newline
    // must not split the message in two.
    const Outcome badOutput = Cli({"blur", Write("ok.gif", picture), Path("out\n.tga2")});
    EXPECT_EQ(badOutput.status, 2);
    EXPECT_TRUE(badOutput.OneLine()) << badOutput.err.toStdString();

    // Bytes that are not UTF-8: the file opens, and a message shows them as \xNN.
    const QByteArray latin1 = Write("caf\xe9.gif", picture);
    const Outcome opened = Cli({"blur", latin1, Path("out.png")});
    EXPECT_EQ(opened.status, 0) << opened.err.toStdString();
    EXPECT_EQ(QImage(QFile::decodeName(Path("out.png"))).size(), QSize(40, 30));
    const Outcome timed = Cli({"time", latin1, "--repeat", "1"});
    EXPECT_EQ(timed.status, 0) << timed.err.toStdString();
    const Outcome notThere = Cli({"blur", Path("na\xefve.gif"), Path("out.png")});
    EXPECT_EQ(notThere.status, 3);
    EXPECT_TRUE(notThere.err.contains("na\\xefve.gif")) << notThere.err.toStdString();
    EXPECT_TRUE(notThere.Error().contains(QStringLiteral("文件不存在")));
    // The rule differs by direction: the same kind of name that may be read from is refused as an
    // output, and the message has to say that UTF-8 is the reason.
    const Outcome notWritten = Cli({"blur", latin1, Path("caf\xe9-out.png")});
    EXPECT_EQ(notWritten.status, 4);
    EXPECT_TRUE(notWritten.Error().contains(QStringLiteral("UTF-8")))
        << notWritten.err.toStdString();
}

// A small file system of its own at `path` while it lives, where this user may mount one.
class SmallFileSystem {
  public:
    // Mounting needs a privilege. If it fails, the folder remains as a plain one without the
    // limits, so a test has to ask Mounted() before relying on them.
    SmallFileSystem(const QByteArray& path, const char* options) : path_(path) {
        mkdir(path.constData(), 0700);
        mounted_ = mount("none", path.constData(), "tmpfs", 0, options) == 0;
    }
    // A copy would unmount the same path a second time from its own destructor.
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    ~SmallFileSystem() {
        if (mounted_) {
            // MNT_DETACH takes the mount out of the tree even if a file on it is still open. As a
            // local of the test, the object goes before the fixture deletes the folder around it.
            umount2(path_.constData(), MNT_DETACH);
        }
    }
    bool Mounted() const { return mounted_; }

  private:
    QByteArray path_;
    bool mounted_ = false;
};

// Hidden and system entries are included, so a temporary file whose name starts with a dot, or a
// broken link, shows up too. Names come sorted, which the comparisons with fixed lists rely on.
QStringList Entries(const QByteArray& folder) {
    return QDir(QFile::decodeName(folder))
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST_F(HostileInputTest, AnOutputThatCannotBeWrittenSaysWhyAndLeavesWhatIsThere) {
    const QByteArray picture = Write("small.gif", GifBomb(40, 30));

    // A symbolic link that leads back to itself, through one other.
    const QByteArray loop = Path("loop.png");
    const QByteArray back = Path("back.png");
    // The target of a symbolic link need not exist, so the first link can point at the second
    // before that one is made.
    ASSERT_EQ(symlink(back.constData(), loop.constData()), 0);
    ASSERT_EQ(symlink(loop.constData(), back.constData()), 0);
    // A read-only file in a folder that may be written.
    const QByteArray readOnly = Write("read-only.png", "old");
    // Renaming a new file over this one needs permission on the folder alone, so the file's mode
    // would not stop it. The tool has to look at the mode itself.
    ASSERT_EQ(chmod(readOnly.constData(), 0444), 0);

    struct Case {
        QByteArray output;
        const char* says;
    };
    // The third name has 260 bytes, over the 255 that Linux file systems usually allow, and the
    // fourth path is over the 4096 of a whole path. The last has parts of 200 bytes, each within
    // the limit, so there the missing folder must be reported and not a length.
    const Case cases[] = {
        {loop, "符号链接太多"},
        {readOnly, "只读"},
        {Path(QByteArray(256, 'n') + ".png").replace(".png", "").append(".png"), "文件名太长"},
        {Path(QByteArray(2100, 'p') + "/" + QByteArray(2100, 'p') + ".png"), "文件名太长"},
        {Path(QByteArray(200, 'd') + "/" + QByteArray(200, 'd') + "/" + "out.png"), "文件夹不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.left(80).toStdString());
        const Outcome run = Cli({"blur", picture, c.output});
        EXPECT_EQ(run.status, 4);
        EXPECT_TRUE(run.OneLine()) << run.err.toStdString();
        EXPECT_TRUE(run.Error().contains(QString::fromUtf8(c.says))) << run.err.toStdString();
    }
    struct stat status {};
    ASSERT_EQ(lstat(loop.constData(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link is left";
    ASSERT_EQ(lstat(back.constData(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    QFile old(QFile::decodeName(readOnly));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    // None of the refused outputs and no temporary file may appear; stderr.txt is Cli's own.
    EXPECT_EQ(Entries(QFile::encodeName(dir_.path())),
              (QStringList{"back.png", "loop.png", "read-only.png", "small.gif", "stderr.txt"}))
        << "nothing left beside them";
}

TEST_F(HostileInputTest, AnExistingFileWithTheLongestNameIsReplaced) {
    const QByteArray picture = Write("small.gif", GifBomb(40, 30));
    // All three names are valid, but a temporary name made by lengthening them need not be: 249
    // bytes plus .XXXXXX and 252 plus .tmp both make 256, one over the limit, and 255 leaves no
    // room at all.
    for (const int length : {249, 252, 255}) {
        SCOPED_TRACE(length);
        // The four bytes of ".png" count towards the length.
        const QByteArray name = QByteArray(length - 4, 'x') + ".png";
        const QByteArray path = Write(name, "old");
        const Outcome run = Cli({"blur", picture, path});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(QImage(QFile::decodeName(path)).size(), QSize(40, 30));
        QFile::remove(QFile::decodeName(path));
    }
    EXPECT_EQ(Entries(QFile::encodeName(dir_.path())), (QStringList{"small.gif", "stderr.txt"}));
}

TEST_F(HostileInputTest, AFullFileSystemIsSaidInOneLineAndLeavesTheOldFile) {
    const QByteArray noise = Path("noise.bmp");
    {
        QImage image(1000, 1000, QImage::Format_RGB32);
        for (int y = 0; y < 1000; ++y) {
            for (int x = 0; x < 1000; ++x) {
                // qRgb keeps the low 8 bits of each value, so the channels change from pixel to
                // pixel. Such a picture compresses badly and stays far above the small limits
                // below, even as PNG or JPEG.
                image.setPixel(x, y, qRgb((x * 37) ^ y, (y * 11) ^ x, x * y));
            }
        }
        ASSERT_TRUE(image.save(QFile::decodeName(noise)));
    }

    // A file grown past the limit of its size: libpng's own "Write Error" is not shown.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays, so the saved value can be set again
    // after each run.
    small.rlim_cur = 16 * 1024;
    // By default this signal kills a process that writes past the limit. Ignored, and inherited so
    // by the tool, it lets the write fail with an error the tool can report.
    signal(SIGXFSZ, SIG_IGN);
    for (const char* name : {"big.png", "big.bmp", "big.jpg"}) {
        SCOPED_TRACE(name);
        // The limit is inherited by the tool, but it holds for the test's process as well, so it
        // is in force just for the length of the run.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const Outcome run = Cli({"blur", noise, Path(name), "--radius", "1"});
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(run.status, 4);
        EXPECT_TRUE(run.OneLine()) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("libpng")) << run.err.toStdString();
    }
    signal(SIGXFSZ, SIG_DFL);

    const QByteArray spaceless = Path("spaceless");
    const SmallFileSystem noSpace(spaceless, "size=64k");
    const QByteArray inodeless = Path("inodeless");
    // The root folder of the mount takes one of the two inodes and the old file below the other,
    // so no second file can be made. The 4 MiB are room enough for the picture, about 2.9 MiB raw
    // at 24 bits, so space is not what runs out.
    const SmallFileSystem noInodes(inodeless, "size=4m,nr_inodes=2");
    // The checks with RLIMIT_FSIZE above need no privilege and have already run by now; just the
    // rest is skipped.
    if (!noSpace.Mounted() || !noInodes.Mounted()) {
        GTEST_SKIP() << "no file system of its own: this user may not mount one ("
                     << std::strerror(errno) << ")";
    }
    // The file system's one free inode taken by the old file.
    const QByteArray oldInInodeless = inodeless + "/out.png";
    const QByteArray oldInSpaceless = spaceless + "/out.png";
    for (const QByteArray& old : {oldInInodeless, oldInSpaceless}) {
        QFile file(QFile::decodeName(old));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    struct Case {
        QByteArray output;
        const char* says;
    };
    for (const Case& c :
         {Case{oldInSpaceless, "磁盘已满"}, Case{oldInInodeless, "没有可用的索引节点"}}) {
        SCOPED_TRACE(c.output.toStdString());
        const Outcome run = Cli({"blur", noise, c.output});
        EXPECT_EQ(run.status, 4);
        EXPECT_TRUE(run.OneLine()) << run.err.toStdString();
        EXPECT_TRUE(run.Error().contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        // Linux reports ENOSPC both for a lack of space and for a lack of inodes, so the tool must
        // tell them apart by other means. The comparison demands the word about inodes in the one
        // case and its absence in the other.
        EXPECT_EQ(run.Error().contains(QStringLiteral("索引节点")), c.output == oldInInodeless)
            << run.err.toStdString();
        QFile old(QFile::decodeName(c.output));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old");
        const QByteArray folder = c.output.left(c.output.lastIndexOf('/'));
        // On either file system the old file must be the single entry, since a partial temporary
        // would go on holding what little room there is.
        EXPECT_EQ(Entries(folder), QStringList{"out.png"}) << "no temporary left";
    }
}

TEST_F(HostileInputTest, ALeftoverTemporaryFileDoesNotDisturbALaterRun) {
    const QByteArray picture = Write("small.gif", GifBomb(40, 30));
    // What a run killed during its write leaves where the file system has no unnamed
    // temporary files: a partial file under a name of the tool's own, beside the output.
    const QByteArray out = Path("out.png");
    const QStringList leftovers = {".quorblend-0.tmp", ".quorblend-zzzzzzzzzzzz.tmp", "out.png.tmp",
                                   "out.png.XXXXXX"};
    for (const QString& leftover : leftovers) {
        Write(QFile::encodeName(leftover), "partial");
        // Without any permissions the leftovers cannot be opened by an ordinary user, so a run
        // that tried to reuse one would fail.
        chmod(Path(QFile::encodeName(leftover)).constData(), 0);
    }
    // The first run creates the output and the other two replace it, so both ways are taken with
    // the leftovers present.
    for (int run = 0; run < 3; ++run) {
        const Outcome blurred = Cli({"blur", picture, out});
        EXPECT_EQ(blurred.status, 0) << blurred.err.toStdString();
    }
    EXPECT_EQ(QImage(QFile::decodeName(out)).size(), QSize(40, 30));
    QStringList expected = leftovers + QStringList{"out.png", "small.gif", "stderr.txt"};
    // Both lists are sorted by the same rule, so the comparison does not depend on how QDir orders
    // names that start with a dot.
    expected.sort();
    QStringList entries = Entries(QFile::encodeName(dir_.path()));
    entries.sort();
    EXPECT_EQ(entries, expected) << "the leftovers left alone, nothing added";
}

TEST_F(HostileInputTest, PicturesInTextFormatsAreReadFromStandardInputAsFromFiles) {
    // The blank lines, and the long comment below, put 5000 bytes and more between the start of a
    // file and the rest of its text, so a look at the first 4096 bytes would not show the whole
    // beginning.
    const QByteArray blank(5000, '\n');
    const QByteArray comment = "/*" + QByteArray(6000, '*') + "*/\n";
    struct Case {
        QByteArray name;
        QByteArray bytes;
        QSize size;
    };
    const Case cases[] = {
        {"blank-lines.xbm",
         "#define t_width 8\n#define t_height 2\n" + blank + "static char t_bits[] = {0xff,0};\n",
         {8, 2}},
        {"plain.xbm",
         "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {0xff,0};\n",
         {8, 2}},
        {"commented.xpm",
         "/* XPM */\n" + comment + "static char *x[] = {\"2 1 1 1\", \"a c #ff0000\", \"aa\"};\n",
         {2, 1}},
        {"plain.ppm", "P3\n1 1\n255\n255 0 0\n", {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QByteArray path = Write(c.name, c.bytes);
        const QByteArray out = Path("out.png");
        const Outcome fromFile = Cli({"blur", path, out});
        ASSERT_EQ(fromFile.status, 0) << fromFile.err.toStdString();
        // A regular file on standard input can be read again from its start and a pipe cannot, so
        // both are tried.
        for (const Input& input : {FromFile(path), Piped(c.bytes)}) {
            // Otherwise the output of the run before could pass for the result of this one.
            QFile::remove(QFile::decodeName(out));
            const Outcome fromInput = Cli({"blur", "-", out}, input);
            EXPECT_EQ(fromInput.status, 0) << fromInput.err.toStdString();
            EXPECT_EQ(QImage(QFile::decodeName(out)).size(), c.size);
        }
    }
    // Endless text is still refused, having held no more than what text is read for.
    const Outcome endless =
        Cli({"blur", "-", Path("out.png")}, Piped("text ", QByteArray(64 * 1024, 't')));
    EXPECT_EQ(endless.status, 3);
    EXPECT_TRUE(endless.Error().contains(QStringLiteral("开头不是可识别的图片")))
        << endless.err.toStdString();
    // The text never ends, so a tool that collected it before deciding would go past this.
    EXPECT_LT(endless.peakBytes, 64 * kMiB);
}

// A PNG of width x height at 16 bits a channel of colour type `colourType` (2 RGB, 6 RGBA),
// every byte of its data zero, compressed here by hand: a literal zero, then copies of 258
// bytes at distance 1, in one block of deflate's fixed codes. A few megabytes for the largest.
QByteArray ZeroPng16(std::uint32_t width, std::uint32_t height, int colourType) {
    const std::uint64_t channels = colourType == 6 ? 4 : 3;
    // A row is one filter byte and then 2 bytes for each channel of each pixel. For 8192 x 8192
    // RGBA that is 8192 x 65537 = 536879104 bytes.
    const std::uint64_t total = std::uint64_t{height} * (1 + 2 * channels * width);
    QByteArray deflate("\x78\x01", 2);
    std::uint32_t bits = 0;
    int held = 0;
    // Fewer than 8 bits are held between calls and at most 8 are added, so 32 bits are ample.
    // Whole bytes move on to `deflate` as soon as they are full.
    const auto put = [&](std::uint32_t value, int count) {  // least significant bit first
        bits |= value << held;
        held += count;
        while (held >= 8) {
            deflate.append(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            held -= 8;
        }
    };
    // Deflate packs Huffman codes starting from their top bit, the opposite of its other fields,
    // so the code is mirrored before it goes to `put`. For example 0xC5, 11000101, is handed on as
    // 10100011.
    const auto code = [&](std::uint32_t value, int count) {  // Huffman codes: most first
        std::uint32_t reversed = 0;
        for (int i = 0; i < count; ++i) {
            reversed |= (value >> i & 1) << (count - 1 - i);
        }
        put(reversed, count);
    };
    put(1, 1);      // the last block
    put(1, 2);      // fixed codes
    code(0x30, 8);  // literal 0
    // One zero is already out as a literal, because a copy needs something to copy from. The
    // subtraction needs a total of at least 1, so the height must not be 0.
    std::uint64_t left = total - 1;
    for (; left >= 258; left -= 258) {
        // Length 258 is symbol 285, whose fixed code is 0xC0 + (285 - 280) = 0xC5, with no extra
        // bits. With 5 bits for the distance, 13 bits stand for 258 bytes: 2080926 copies for the
        // largest picture, about 3.4 MB.
        code(0xC5, 8);  // length 258
        code(0, 5);     // distance 1
    }
    // Fewer than 258 bytes are left, 195 for the largest picture, and they are written one literal
    // at a time.
    for (; left > 0; --left) {
        code(0x30, 8);
    }
    code(0, 7);  // end of block
    // The checksum after the block starts on a byte boundary, so the last byte is filled up with
    // zero bits.
    if (held > 0) {
        put(0, 8 - held);
    }
    // With all bytes zero, the low half of the sum stays at its starting 1, and the high half
    // grows by 1 a byte, modulo 65521. For 536879104 bytes it is 30, which gives 0x001E0001.
    deflate += Big32(static_cast<std::uint32_t>(total % 65521) << 16 | 1);  // Adler-32
    const QByteArray ihdr = "IHDR" + Big32(width) + Big32(height) + QByteArray(1, '\x10') +
                            QByteArray(1, static_cast<char>(colourType)) + QByteArray(3, '\0');
    const QByteArray idat = "IDAT" + deflate;
    const QByteArray iend("IEND");
    // The length of IDAT is that of `deflate` alone, as the four bytes of the type are not
    // counted, though the CRC covers them.
    return "\x89PNG\r\n\x1a\n" + Big32(13) + ihdr + Big32(PngCrc(ihdr)) +
           Big32(static_cast<std::uint32_t>(deflate.size())) + idat + Big32(PngCrc(idat)) +
           Big32(0) + iend + Big32(PngCrc(iend));
}

TEST_F(HostileInputTest, AValidSixteenBitPngOverQtsAllocationLimitIsLoaded) {
    struct Case {
        std::uint32_t side;
        int colourType;
    };
    // 5793 is the first side at which 8 bytes a pixel pass 256 MiB, Qt's default limit: 5793 x
    // 5793 x 8 = 268470792 against 268435456, while 5792 still fits. 8192 with an alpha channel is
    // the largest picture, at 512 MiB.
    for (const Case& c : {Case{5793, 2}, Case{8192, 6}}) {
        SCOPED_TRACE(c.side);
        const QByteArray path = Write("sixteen.png", ZeroPng16(c.side, c.side, c.colourType));
        const Outcome run = Cli({"blur", path, Path("out.bmp")});
        Report(QByteArray::number(c.side) + " x " + QByteArray::number(c.side) + " 16-bit PNG",
               run);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        // size() reads the header alone, so the test does not decode the large output in its own
        // process.
        EXPECT_EQ(QImageReader(QFile::decodeName(Path("out.bmp"))).size(),
                  QSize(static_cast<int>(c.side), static_cast<int>(c.side)));
        if (testsupport::kPeaksAreTheProgramsOwn) {
            const std::int64_t pixels = std::int64_t{c.side} * c.side;
            // At 16 bits a channel, an RGBA pixel is itself 8 bytes, so the ceiling leaves no room
            // for a second full copy of the picture.
            EXPECT_LE(run.peakBytes, 8 * pixels + 64 * kMiB);
        }
        QFile::remove(QFile::decodeName(Path("out.bmp")));
    }
}

// `jpeg` with its last scan repeated `times` more times.
QByteArray WithLastScanRepeated(const QByteArray& jpeg, int times) {
    // FF DA starts a scan and FF D9 ends the picture. Within compressed data an FF byte is
    // followed by a zero, so these pairs do not turn up there by chance.
    const qsizetype last = jpeg.lastIndexOf(QByteArray("\xff\xda", 2));
    const qsizetype end = jpeg.lastIndexOf(QByteArray("\xff\xd9", 2));
    const QByteArray scan = jpeg.mid(last, end - last);
    // The copies go in before the end marker and bring their own scan headers, so the result still
    // has the shape of a progressive JPEG.
    return jpeg.left(end) + scan.repeated(times) + jpeg.mid(end);
}

TEST_F(HostileInputTest, WhatWouldTakeUnboundedTimeOrMemoryIsRefusedBeforeDecoding) {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x, y, x ^ y));
        }
    }
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        // A progressive JPEG may have many scans over the same pixels. Each repeated one costs the
        // decoder another pass, while the picture stays at 64 x 48.
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(image));
    }
    const QByteArray scanBomb = Write("scans.jpg", WithLastScanRepeated(jpeg, 20000));
    // The same with a byte before its frame header, which the decoder passes over.
    QByteArray strayByte = WithLastScanRepeated(jpeg, 20000);
    // The byte goes before the first FF C2, the progressive frame header. A check that steps
    // strictly from segment to segment would lose its way there.
    strayByte.insert(strayByte.indexOf(QByteArray("\xff\xc2", 2)), '\0');
    const QByteArray strayBomb = Write("stray.jpg", strayByte);
    // 144 bytes: a text chunk that announces 2 GiB.
    QByteArray textBomb = PngHeader(1, 1);
    // 0x7FFFFFFF is the greatest length a PNG chunk may state, and only 106 bytes follow the type.
    // A reader that reserved the stated length first would take 2 GiB for nothing.
    textBomb += Big32(0x7FFFFFFFu) + "tEXtComment" + QByteArray(99, 'x');
    const QByteArray chunkBomb = Write("text.png", textBomb);
    for (const QByteArray& path : {scanBomb, strayBomb, chunkBomb}) {
        SCOPED_TRACE(path.toStdString());
        for (const Input& input : {Input{}, FromFile(path)}) {
            // A default Input reads /dev/null and stands for the run by path. For the other one
            // the file is opened as standard input and "-" takes the place of its name.
            const bool piped = input.file != "/dev/null";
            const Outcome run =
                Cli({"blur", piped ? QByteArray("-") : path, Path("out.png")}, input);
            Report((QFileInfo(QFile::decodeName(path)).fileName() +
                    (piped ? " from standard input" : ""))
                       .toUtf8(),
                   run);
            EXPECT_EQ(run.status, 3);
            EXPECT_TRUE(run.OneLine()) << run.err.toStdString();
            EXPECT_TRUE(run.Error().contains(QStringLiteral("已损坏"))) << run.err.toStdString();
            // The pictures are tiny, 64 x 48 and 1 x 1, so memory beyond this could only come from
            // the repeated scans or the stated chunk length.
            EXPECT_LT(run.peakBytes, 96 * kMiB);
        }
    }
}

}  // namespace
