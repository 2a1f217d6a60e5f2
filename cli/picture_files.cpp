#include "cli/picture_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "cli/arguments.h"
#include "cli/failure.h"
#include "picture_loader/picture_loader.h"
#include "platform/error.h"

namespace cli {
namespace {

[[noreturn]] void RefuseOutput(const QString& path, const QString& why) {
    const QString name =
        path == kStandardStream ? QStringLiteral("标准输出") : QDir::toNativeSeparators(path);
    throw Failure{kOutput, QStringLiteral("无法写出图片“%1”：%2").arg(name, why)};
}

bool Encode(const QImage& image, QIODevice& device, const QByteArray& format, int quality) {
    QImageWriter writer(&device, format);
    if (IsJpeg(format)) {
        writer.setQuality(quality);
    }
    return writer.write(image);
}

// Standard input may be a pipe that never ends: the loader reads it only as far as a picture
// can need.
platform::StdPicturePtr ReadStandardInput() {
    QFile in;
    if (!in.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw platform::Error("无法载入图片“标准输入”：标准输入无法读取");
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
    if (stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode) ||
        S_ISDIR(status.st_mode)) {
        return;  // nothing there yet, a file to replace, or a folder that cannot be written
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

void WriteStandardOutput(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!Encode(image, buffer, "png", -1)) {
        RefuseOutput(kStandardStream, QStringLiteral("无法编码为 PNG"));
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
    if (path == kStandardStream) {
        WriteStandardOutput(image);
        return;
    }
    CheckOutput(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        RefuseOutput(path,
                     QStringLiteral("无法在此创建文件（文件夹不存在、不可写，或这是一个文件夹）"));
    }
    if (!Encode(image, file, format, quality)) {
        RefuseOutput(path, QStringLiteral("写入时出错"));
    }
    if (!file.commit()) {
        RefuseOutput(path, QStringLiteral("无法保存文件（磁盘已满，或文件夹不可写）"));
    }
}

}  // namespace cli
