// The tool's command line: a command, its pictures and its options.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace cli {

// The radius of the window's scroll bar at start, which the tool takes when none is given.
inline constexpr std::int32_t kWindowStartRadius = 20;
inline constexpr int kDefaultRepeat = 20;
inline constexpr int kDefaultQuality = 75;
inline constexpr int kMinQuality = 0;
inline constexpr int kMaxQuality = 100;
// "-" for a picture: standard input, or standard output as PNG.
inline const QString kStandardStream = QStringLiteral("-");

enum class Command { Help, Version, Blur, Time };

struct Arguments {
    Command command = Command::Help;
    QString input;
    QString output;                 // blur only
    QByteArray format;              // of the output, from its name; blur only
    int quality = kDefaultQuality;  // JPEG only
    int repeat = kDefaultRepeat;    // time only
    int threads = 0;                // for the blur; 0: as many as the processor runs
    bool verbose = false;           // a line on standard error as each stage begins
    // As given: the blur clamps them.
    std::int32_t radiusX = kWindowStartRadius;
    std::int32_t radiusY = kWindowStartRadius;
};

// `arguments` without the program's name. Throws cli::Failure (kUsage) for a command line it
// does not take, before any file is touched.
Arguments ParseArguments(const QStringList& arguments);

QString HelpText();
// "quorblend-cli 1.00": the program's version, as the Windows version block gives it.
QString VersionText();

// True for the image writer's names of JPEG, the one format with a quality.
bool IsJpeg(const QByteArray& format);

}  // namespace cli
