#include "tools/cli/picture_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/common/picture_file.h"
#include "platform/error.h"
#include "platform/qt/decoder_messages.h"
#include "platform/qt/file_names.h"
#include "platform/qt/picture_loader.h"
#include "tools/cli/arguments.h"
#include "tools/cli/failure.h"
#include "tools/cli/process_guard.h"

namespace cli {
namespace {

[[noreturn]] void RefuseOutput(const QString& path, const QString& why) {
    const QString name = path == kStandardStream
                             ? QStringLiteral("标准输出")
                             : picture_loader::Printable(QDir::toNativeSeparators(path));
    throw Failure{kOutput, QStringLiteral("无法写出图片“%1”：%2").arg(name, why)};
}

// Why a file cannot be made or written in the folder `dir`, from the system's error number.
QString WhyNotWritten(int error, int dir = -1) {
    switch (error) {
        case ENOSPC: {
            struct statvfs space {};
            if (dir >= 0 && fstatvfs(dir, &space) == 0 && space.f_files > 0 &&
                space.f_favail == 0) {
                return QStringLiteral("文件系统没有可用的索引节点（文件数已达上限）");
            }
            return QStringLiteral("磁盘已满");
        }
        case EDQUOT:
            return QStringLiteral("超出了磁盘配额");
        case EFBIG:
            return QStringLiteral("文件超出了允许的大小");
        case EACCES:
        case EPERM:
            return QStringLiteral("文件夹不可写（没有写入权限）");
        case EROFS:
            return QStringLiteral("文件系统是只读的");
        case ENOENT:
            if (dir >= 0) {  // the folder is there, and makes no files (as /proc)
                return QStringLiteral("这个文件夹里不能新建文件");
            }
            return QStringLiteral("文件夹不存在");
        case ENOTDIR:
            return QStringLiteral("文件夹不存在");
        case ENAMETOOLONG:
            return QStringLiteral("文件名太长");
        case ELOOP:
            return QStringLiteral("符号链接太多，或链接指向自己");
        case EISDIR:
            return QStringLiteral("这是一个文件夹，不是文件");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("打开的文件太多");
        default:
            return QStringLiteral("写入时出错（错误号 %1）").arg(error);
    }
}

[[noreturn]] void RefuseForError(const QString& path, int error) {
    RefuseOutput(path, WhyNotWritten(error));
}

// Writes straight to a file descriptor and keeps the system's error number of a failed write.
// After a failure it takes, and drops, whatever the encoder gives: the encoder finishes as if
// all went well (Qt's PNG writer leaks its row when libpng gives up on a failed write), and the
// failure is asked for afterwards.
class FdDevice final : public QIODevice {
  public:
    explicit FdDevice(int fd) : fd_(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    int Error() const { return error_; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        qint64 done = 0;
        while (done < size && error_ == 0) {
            const ssize_t wrote = ::write(fd_, data + done, static_cast<std::size_t>(size - done));
            if (wrote < 0) {
                if (errno != EINTR) {
                    error_ = errno;
                }
                continue;
            }
            done += wrote;
        }
        return size;
    }

  private:
    int fd_;
    int error_ = 0;
};

bool Encode(const QImage& image, QIODevice& device, const QByteArray& format, int quality) {
    QImageWriter writer(&device, format);
    if (IsJpeg(format)) {
        writer.setQuality(quality);
    }
    if (format == "bmp" && image.format() != QImage::Format_RGB32) {
        // Qt's BMP writer converts to this itself, and where the conversion finds no memory it
        // writes the header alone and reports success.
        const QImage converted = image.convertToFormat(QImage::Format_RGB32);
        if (converted.isNull()) {
            return false;
        }
        return writer.write(converted);
    }
    return writer.write(image);
}

// Standard input may be a pipe that never ends: the loader reads it only as far as a picture
// can need.
platform::StdPicturePtr ReadStandardInput() {
    QFile in;
    if (!in.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw platform::Error(platform::PictureRefusal("标准输入", "标准输入无法读取"));
    }
    return picture_loader::ReadPictureStream(in, QStringLiteral("标准输入"));
}

}  // namespace

// A device, a FIFO or a socket at the output's path, directly or through symbolic links, is
// left as it is: writing the result would replace it by a regular file. (What is there is
// asked again just before the write; a file put in its place in between only harms whoever
// put it there.)
void CheckOutput(const QString& path) {
    if (path == kStandardStream) {
        return;
    }
    if (picture_loader::NativeFileName(path) != QFile::encodeName(path)) {
        RefuseOutput(path, QStringLiteral("文件名不是有效的 UTF-8，无法按这个名称写出"));
    }
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno == ELOOP || errno == ENAMETOOLONG) {
            RefuseForError(path, errno);
        }
        return;  // nothing there yet, or a folder that is not there: said when writing
    }
    if (S_ISREG(status.st_mode)) {
        if (access(QFile::encodeName(path).constData(), W_OK) != 0 ||
            (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            RefuseOutput(path, QStringLiteral("文件是只读的，不会替换它"));
        }
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        RefuseOutput(path, QStringLiteral("这是一个文件夹，不是文件"));
    }
    if (S_ISFIFO(status.st_mode)) {
        RefuseOutput(path, QStringLiteral("这是一个命名管道（FIFO），不是普通文件，不会替换它"));
    }
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
        RefuseOutput(path, QStringLiteral("这是一个设备文件，不是普通文件，不会替换它"));
    }
    if (S_ISSOCK(status.st_mode)) {
        RefuseOutput(path, QStringLiteral("这是一个套接字，不是普通文件，不会替换它"));
    }
    RefuseOutput(path, QStringLiteral("这不是普通文件，不会替换它"));
}

namespace {

void WriteStandardOutput(const Encoder& encode) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!encode(buffer)) {
        RefuseOutput(kStandardStream, QStringLiteral("无法编码"));
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
        !out.flush()) {
        RefuseOutput(kStandardStream, QStringLiteral("写入时出错"));
    }
}

}  // namespace

platform::StdPicturePtr ReadPicture(const QString& path) {
    try {
        return path == kStandardStream ? ReadStandardInput() : picture_loader::LoadPicture(path);
    } catch (const platform::Error& error) {
        throw Failure{kInput, QString::fromUtf8(error.what())};
    }
}

void WriteImage(const QImage& image, const QString& path, const QByteArray& format, int quality) {
    WriteFile(path, [&](QIODevice& device) { return Encode(image, device, format, quality); });
}

void WriteFile(const QString& path, const Encoder& encode) {
    if (path == kStandardStream) {
        WriteStandardOutput(encode);
        return;
    }
    CheckOutput(path);

    // Through a symbolic link, the file it names is replaced.
    QByteArray target = QFile::encodeName(path);
    struct stat status {};
    const bool exists = stat(target.constData(), &status) == 0;
    if (exists) {
        if (char* resolved = realpath(target.constData(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0    ? QByteArray(".")
                              : slash == 0 ? QByteArray("/")
                                           : target.left(slash);
    const QByteArray base = slash < 0 ? target : target.mid(slash + 1);
    if (base.size() > 255) {
        RefuseForError(path, ENAMETOOLONG);
    }
    const mode_t umaskNow = umask(0);
    umask(umaskNow);
    const mode_t mode = exists ? (status.st_mode & 07777) : (0666 & ~umaskNow);

    const int dir = open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        RefuseForError(path, errno);
    }
    // The picture is written to a file without a name where the file system has them, which
    // no interruption can leave behind; it gets a short name beside the output once complete
    // and is renamed over it. Elsewhere it is written under that short name, which a later
    // run never meets again.
    QByteArray temporary;
    auto newName = [] {
        return QByteArray(".quorblend-") +
               QByteArray::number(QRandomGenerator::system()->generate64(), 36) + ".tmp";
    };
    int slot = -1;  // the temporary's, while a signal must remove it
    auto cleanUp = [&](int fd) {
        if (fd >= 0) {
            close(fd);
        }
        if (!temporary.isEmpty()) {
            unlinkat(dir, temporary.constData(), 0);
        }
        KeepOnSignal(std::exchange(slot, -1));
        close(dir);
    };
    // An unnamed file gets its name through /proc/self/fd; without /proc only a privileged
    // process could name it, so a named one is taken from the start.
    int fd = access("/proc/self/fd", X_OK) == 0
                 ? openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode)
                 : -1;
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        // Named before it is made, so that no signal comes between the two; a name already
        // taken is never removed, being never made here.
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temporary = newName();
            slot = RemoveOnSignal(dir, temporary.constData());
            fd = openat(dir, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0) {
                KeepOnSignal(std::exchange(slot, -1));
                if (errno != EEXIST) {
                    break;
                }
            }
        }
        if (fd < 0) {
            const QString why = WhyNotWritten(errno, dir);
            temporary.clear();
            cleanUp(-1);
            RefuseOutput(path, why);
        }
    }
    fchmod(fd, mode);  // the permissions of the file replaced, whatever the umask
    {
        FdDevice device(fd);
        bool encoded = false;
        {
            const picture_loader::DecoderOutputHidden quiet;  // libpng's own "Write Error"
            encoded = encode(device);
        }
        if (!encoded || device.Error() != 0) {
            const QString why = device.Error() != 0
                                    ? WhyNotWritten(device.Error(), dir)
                                    : QStringLiteral("无法编码（内存不足，或编码器出错）");
            cleanUp(fd);
            RefuseOutput(path, why);
        }
    }
    if (unnamed) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        int linked = -1;
        for (int attempt = 0; attempt < 100 && linked != 0; ++attempt) {
            temporary = newName();
            slot = RemoveOnSignal(dir, temporary.constData());
            linked =
                linkat(AT_FDCWD, self.constData(), dir, temporary.constData(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == ENOENT) {  // no /proc: the way that needs privilege
                linked = linkat(fd, "", dir, temporary.constData(), AT_EMPTY_PATH);
            }
            if (linked != 0) {
                const int error = errno;
                KeepOnSignal(std::exchange(slot, -1));
                errno = error;
                if (error != EEXIST) {
                    break;
                }
            }
        }
        if (linked != 0) {
            const QString why = WhyNotWritten(errno, dir);
            temporary.clear();
            cleanUp(fd);
            RefuseOutput(path, why);
        }
    }
    if (close(fd) != 0) {
        const QString why = WhyNotWritten(errno, dir);
        cleanUp(-1);
        RefuseOutput(path, why);
    }
    if (renameat(dir, temporary.constData(), dir, base.constData()) != 0) {
        const QString why = WhyNotWritten(errno, dir);
        cleanUp(-1);
        RefuseOutput(path, why);
    }
    KeepOnSignal(std::exchange(slot, -1));
    close(dir);
}

}  // namespace cli
