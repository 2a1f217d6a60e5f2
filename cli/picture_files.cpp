#include "cli/picture_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>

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

// Standard input may be a pipe, and some of Qt's readers need to seek.
platform::StdPicturePtr ReadStandardInput() {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        throw platform::Error("无法载入图片“标准输入”：标准输入无法读取");
    }
    QByteArray bytes = in.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return picture_loader::ReadPicture(buffer, QStringLiteral("标准输入"));
}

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
