// The tool's command line: a command, its pictures and its options.
#pragma once

#include <QByteArray>
#include <QList>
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
// "-" for a picture: standard input, or standard output (as PNG unless --format names another).
inline const QString kStandardStream = QStringLiteral("-");

enum class Command { Help, Version, Blur, Time };

struct Arguments {
    Command command = Command::Help;
    QStringList inputs;             // blur: one or more (more with an output folder); time: one
    QString output;                 // blur without an output folder: a file, or "-"
    QString outputFolder;           // blur: -o, where each input's result goes under its name
    QByteArray format;              // --format, or else empty: each output's name tells
    int quality = kDefaultQuality;  // JPEG only
    int repeat = kDefaultRepeat;    // time only
    int threads = 0;                // for the blur; 0: as many as the processor runs
    bool verbose = false;           // a line on standard error as each stage begins
    bool strip = false;             // blur: no colour profile, EXIF or texts written
    bool autoOrient = true;         // blur: the EXIF orientation applied to the pixels
    // At least 0 as given: the blur takes 0 as 1 and clamps the rest.
    std::int32_t radiusX = kWindowStartRadius;
    std::int32_t radiusY = kWindowStartRadius;
};

// One picture of a blur: where it comes from, where it goes, in which format.
struct BlurJob {
    QString input;
    QString output;
    QByteArray format;
};

// The pictures that a blur command line names, in its order: one job, or one for each input
// with an output folder.
QList<BlurJob> BlurJobs(const Arguments& arguments);

// `arguments` without the program's name. Throws cli::Failure (kUsage) for a command line it
// does not take, before any file is touched.
Arguments ParseArguments(const QStringList& arguments);

QString HelpText();
// "quorblend-cli 1.0.0": the project's version, as the packages and the library give it.
QString VersionText();

// True for the image writer's names of JPEG, the one format with a quality.
bool IsJpeg(const QByteArray& format);

}  // namespace cli
