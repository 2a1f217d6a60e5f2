/*
 * Turns the command line into one checked Arguments value, or throws a Failure with kUsage at the
 * first thing that does not fit. ParseArguments looks for help and version, then lets Split sort
 * the raw strings into a CommandLine; the Resolve and Take functions after it turn those strings
 * into numbers, formats and file names and check how they combine. For blur, the planned outputs
 * come from BlurJobs and are checked one by one before the arguments are accepted. No picture is
 * read or written here, though the file system is asked whether an input and its output are the
 * same file.
 */
#include "tools/cli/arguments.h"

#include <quorblend/quorblend.hpp>

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QMap>
#include <QSet>

#include "tools/cli/failure.h"

namespace cli {
namespace {

// The long spellings double as the keys of CommandLine::options, so a value is looked up by these
// constants whichever form was typed.
const QString kRadius = QStringLiteral("--radius");
const QString kRadiusX = QStringLiteral("--rx");
const QString kRadiusY = QStringLiteral("--ry");
const QString kQuality = QStringLiteral("--quality");
const QString kRepeat = QStringLiteral("--repeat");
const QString kThreads = QStringLiteral("--threads");
const QString kFormat = QStringLiteral("--format");
const QString kOutputFolder = QStringLiteral("--output-dir");
const QString kVerbose = QStringLiteral("--verbose");
const QString kStrip = QStringLiteral("--strip");
const QString kNoAutoOrient = QStringLiteral("--no-auto-orient");
// Ends the options: every argument after it names a picture, "-" and "--x" included.
const QString kEndOfOptions = QStringLiteral("--");

// The short forms, "-r 5" or "-r5": the same option as the long one, under its long name.
QString LongName(const QString& name) {
    static const QMap<QString, QString> kShort = {
        {QStringLiteral("-r"), kRadius},
        {QStringLiteral("-q"), kQuality},
        {QStringLiteral("-t"), kThreads},
        {QStringLiteral("-o"), kOutputFolder},
    };
    // A name outside the table comes back unchanged. Split relies on that: a two-character start
    // that LongName changes is a known short option.
    return kShort.value(name, name);
}

// Throws and so never returns, which lets the callers carry on after a failed check without a
// return of their own.
[[noreturn]] void Refuse(const QString& why) {
    throw Failure{kUsage, why + QStringLiteral("。用 quorblend-cli --help 查看用法。")};
}

// The whole text must be a decimal number that fits an int: "5x", an empty value and 99999999999
// all fail in toInt and are refused with the same message.
int Integer(const QString& option, const QString& value) {
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok) {
        Refuse(QStringLiteral("选项 %1 的值“%2”不是整数").arg(option, value));
    }
    return number;
}

// The comparison is exact and the writer's list is in lower case, so callers lower-case the name
// first. The empty name is ruled out here because it stands for "no format" elsewhere.
bool Writable(const QByteArray& format) {
    return !format.isEmpty() && QImageWriter::supportedImageFormats().contains(format);
}

// The image writer's name for the format that a file's extension names, or none.
QByteArray FormatOf(const QString& path) {
    // Only what follows the last dot counts: "a.b.PNG" gives "png". An extension that cannot be
    // written gives the same empty result as no extension at all.
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    return Writable(suffix) ? suffix : QByteArray();
}

// Two names of one format, as "jpg" and "jpeg".
bool SameFormat(const QByteArray& a, const QByteArray& b) {
    // The prefix test makes "tif" and "tiff" one format, as IsJpeg does for the two JPEG names.
    return a == b || (IsJpeg(a) && IsJpeg(b)) || (a.startsWith("tif") && b.startsWith("tif"));
}

// The command line taken apart: its command, the values of its options, and the pictures it
// names. Refuses an unknown command or option, a repeated option, and a value that is missing.
struct CommandLine {
    // Only a starting value: Split either sets Blur or Time or throws.
    Command command = Command::Help;
    QString name;  // the command as given
    QStringList pictures;
    QMap<QString, QString> options;
    QStringList switches;  // the options without a value that were given
};

// Sorts the arguments by form alone. Values stay text, and whether a number or a file name makes
// sense is left to the functions that use them.
CommandLine Split(const QStringList& arguments) {
    CommandLine line;
    if (arguments.isEmpty()) {
        Refuse(QStringLiteral("缺少命令（blur 或 time）"));
    }
    // The command must come first: in "--verbose blur a.png b.png" the word "--verbose" is taken
    // as the command and refused.
    line.name = arguments.front();
    // Options both commands share; each branch below adds its own, so --quality with time is
    // refused as an option that command does not have.
    QStringList known = {kRadius, kRadiusX, kRadiusY, kThreads};
    QStringList switches = {kVerbose};
    if (line.name == QLatin1String("blur")) {
        line.command = Command::Blur;
        known << kQuality << kFormat << kOutputFolder;
        switches << kStrip << kNoAutoOrient;
    } else if (line.name == QLatin1String("time")) {
        line.command = Command::Time;
        known << kRepeat;
    } else {
        Refuse(QStringLiteral("未知的命令“%1”（可用的命令：blur、time）").arg(line.name));
    }

    // Options take a value, as "--radius 5", "--radius=5", "-r 5" or "-r5"; --verbose and the
    // other switches take none. "-" and everything after "--" name pictures, as does whatever
    // does not begin with "-".
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Only the first "--" is dropped. With options off, a second one falls through to the next
        // test and is kept as a picture name.
        if (options && argument == kEndOfOptions) {
            options = false;
            continue;
        }
        if (!options || !argument.startsWith(QLatin1Char('-')) || argument == kStandardStream) {
            line.pictures << argument;
            continue;
        }
        // Switches match only as a whole word. "--strip=1" is not found here, goes on as an option
        // with a value, and is refused because "--strip" is not in known.
        if (switches.contains(argument)) {
            if (line.switches.contains(argument)) {
                Refuse(QStringLiteral("选项 %1 给了不止一次").arg(argument));
            }
            line.switches << argument;
            continue;
        }
        // "-r5" is -r with its value; "-frob" is an option unknown as a whole.
        const bool isShort =
            !argument.startsWith(kEndOfOptions) && LongName(argument.left(2)) != argument.left(2);
        // The index where the name ends, or -1 if the value is not attached. "-r5" gives 2,
        // "--radius=5" gives 8, "--radius" gives -1.
        const qsizetype split = isShort ? 2 : argument.indexOf(QLatin1Char('='));
        const QString given = split < 0 ? argument : argument.left(split);
        const QString name = LongName(given);
        if (!known.contains(name)) {
            Refuse(QStringLiteral("命令 %1 没有选项“%2”").arg(line.name, given));
        }
        // Checked under the long name, so "-r 5 --radius 6" counts as a repetition.
        if (line.options.contains(name)) {
            Refuse(QStringLiteral("选项 %1 给了不止一次").arg(name));
        }
        QString value;
        // For "-r" alone split is 2, equal to the size, so the value comes from the next argument.
        // "--radius=" has split 8 of size 9 and gives an empty value rather than taking the next
        // argument.
        if (split >= 0 && split < argument.size()) {
            value = argument.mid(isShort ? split : split + 1);
        } else if (i + 1 < arguments.size()) {
            // Takes the next argument whatever it looks like, so "--radius -5" reaches the check
            // for negative numbers instead of being read as an option. Advancing i keeps the loop
            // from seeing it again.
            value = arguments[++i];
        } else {
            Refuse(QStringLiteral("选项 %1 缺少值").arg(name));
        }
        line.options.insert(name, value);
    }
    return line;
}

// Gives `absent` only when the option was not typed; a value that was typed but is no integer is
// refused, not replaced.
int IntegerOption(const CommandLine& line, const QString& option, int absent) {
    return line.options.contains(option) ? Integer(option, line.options.value(option)) : absent;
}

// --radius for both directions, or --rx and --ry one each; the window's start radius for a
// direction not given. A negative radius is refused; the rest stay as given: the blur clamps
// them.
void ResolveRadii(const CommandLine& line, Arguments& parsed) {
    const QMap<QString, QString>& options = line.options;
    if (options.contains(kRadius) && (options.contains(kRadiusX) || options.contains(kRadiusY))) {
        Refuse(QStringLiteral("--radius 不能与 --rx、--ry 同时使用"));
    }
    // `both` is the fallback for each direction. "--radius 7" gives 7 and 7; "--rx 10" alone gives
    // 10 across and kWindowStartRadius down.
    const int both = IntegerOption(line, kRadius, kWindowStartRadius);
    parsed.radiusX = IntegerOption(line, kRadiusX, both);
    parsed.radiusY = IntegerOption(line, kRadiusY, both);
    // Goes through the options as typed rather than the resolved radii, so the message names the
    // one the user gave. An option not given reads as 0 and passes.
    for (const QString& option : {kRadius, kRadiusX, kRadiusY}) {
        if (IntegerOption(line, option, 0) < 0) {
            Refuse(QStringLiteral("%1 不能是负数（半径为 %2 到 %3，0 按 %2）")
                       .arg(option)
                       .arg(quorblend::kMinRadius)
                       .arg(quorblend::kMaxRadius));
        }
    }
}

void ResolveThreads(const CommandLine& line, Arguments& parsed) {
    // 0 stands for the processor's number of threads, so leaving the option out and giving 0 mean
    // the same.
    parsed.threads = IntegerOption(line, kThreads, 0);
    if (parsed.threads < 0) {
        Refuse(QStringLiteral("--threads 不能是负数（0 即处理器的线程数）"));
    }
}

void TakeTimeOperands(const CommandLine& line, Arguments& parsed) {
    if (line.pictures.size() != 1) {
        Refuse(QStringLiteral("time 需要一个输入文件名（- 表示标准输入）"));
    }
    parsed.inputs = line.pictures;
    // Read only here, since Split lets --repeat through for time alone. At least one run is
    // required.
    parsed.repeat = IntegerOption(line, kRepeat, kDefaultRepeat);
    if (parsed.repeat < 1) {
        Refuse(QStringLiteral("--repeat 至少为 1"));
    }
}

// Handles the two shapes of blur: one input with one output, or many inputs with a folder. Both
// then go through BlurJobs, so the checks at the end see the very names and formats that it plans.
void TakeBlurOperands(const CommandLine& line, Arguments& parsed) {
    parsed.strip = line.switches.contains(kStrip);
    parsed.autoOrient = !line.switches.contains(kNoAutoOrient);
    if (line.options.contains(kFormat)) {
        // Lower-cased before the check, so "--format PNG" is accepted and stored as "png".
        parsed.format = line.options.value(kFormat).toLower().toLatin1();
        if (!Writable(parsed.format)) {
            Refuse(QStringLiteral("--format 的“%1”不是能写出的图片格式（可用 bmp、png、jpg 等）")
                       .arg(line.options.value(kFormat)));
        }
    }
    if (line.options.contains(kOutputFolder)) {
        parsed.outputFolder = line.options.value(kOutputFolder);
        parsed.inputs = line.pictures;
        if (parsed.inputs.isEmpty()) {
            Refuse(QStringLiteral("blur 需要至少一个输入文件名"));
        }
        // An empty outputFolder is how BlurJobs recognises the shape with a single output, so
        // "--output-dir=" must be stopped before it is called.
        if (parsed.outputFolder.isEmpty()) {
            Refuse(QStringLiteral("-o 的文件夹名为空"));
        }
        if (parsed.inputs.contains(kStandardStream)) {
            Refuse(QStringLiteral("标准输入（-）没有文件名，不能与 -o 同用"));
        }
    } else {
        if (line.pictures.size() != 2) {
            Refuse(
                QStringLiteral("blur 需要输入和输出两个文件名（- 表示标准输入或标准输出）；"
                               "多个输入文件用 -o 文件夹 指定输出的文件夹"));
        }
        parsed.inputs = {line.pictures[0]};
        parsed.output = line.pictures[1];
        // Only an extension that names a writable format can contradict --format: "out.jpg" with
        // jpeg and "out.dat" with png pass, "out.bmp" with png is refused.
        if (!parsed.format.isEmpty() && parsed.output != kStandardStream &&
            !FormatOf(parsed.output).isEmpty() &&
            !SameFormat(FormatOf(parsed.output), parsed.format)) {
            Refuse(QStringLiteral("--format 与输出文件名“%1”的扩展名不符").arg(parsed.output));
        }
    }
    const QList<BlurJob> jobs = BlurJobs(parsed);
    QSet<QString> outputs;
    bool jpeg = false;
    for (const BlurJob& job : jobs) {
        // BlurJobs leaves the format empty when neither --format nor the extension settles it. The
        // message names the output for a single job, but the input's name with -o, since the
        // output takes its extension from there.
        if (job.format.isEmpty()) {
            Refuse(QStringLiteral("无法从文件名“%1”看出要写的图片格式（可用 .bmp、.png、.jpg，"
                                  "或用 --format 指定）")
                       .arg(parsed.outputFolder.isEmpty() ? job.output
                                                          : QFileInfo(job.input).fileName()));
        }
        jpeg = jpeg || IsJpeg(job.format);
        // The clash checks below concern names derived from the inputs; a single output named by
        // the user is taken as given.
        if (parsed.outputFolder.isEmpty()) {
            continue;
        }
        // Two inputs can meet in one output: "a/x.png" and "b/x.png" both become "x.png" in the
        // folder, as do "x.jpg" and "x.bmp" with --format png.
        const QString output = QFileInfo(job.output).absoluteFilePath();
        if (outputs.contains(output)) {
            Refuse(QStringLiteral("有两个输入文件都要写成“%1”").arg(job.output));
        }
        outputs.insert(output);
        const QFileInfo input(job.input);
        // The canonical paths also catch one file reached through a symbolic link. They are empty
        // for a file that does not exist, so without the exists() test a missing input and a
        // missing output would compare as equal.
        if (input.absoluteFilePath() == output ||
            (input.exists() &&
             input.canonicalFilePath() == QFileInfo(output).canonicalFilePath())) {
            Refuse(QStringLiteral("“%1”会被自己的模糊结果替换；请用另一个文件夹或 --format")
                       .arg(job.input));
        }
    }
    // One JPEG among the outputs is enough: "-o out a.jpg b.png -q 80" is accepted.
    if (line.options.contains(kQuality) && !jpeg) {
        Refuse(QStringLiteral("--quality 只用于 JPEG 输出（.jpg、.jpeg）"));
    }
    parsed.quality = IntegerOption(line, kQuality, kDefaultQuality);
    if (parsed.quality < kMinQuality || parsed.quality > kMaxQuality) {
        Refuse(QStringLiteral("--quality 应在 %1 到 %2 之间").arg(kMinQuality).arg(kMaxQuality));
    }
}

}  // namespace

// Matches lower-case names only, which is what FormatOf and the stored --format value hold.
bool IsJpeg(const QByteArray& format) {
    return format == "jpg" || format == "jpeg";
}

// Plans one job per output, in the order of the inputs, without refusing anything: a format that
// cannot be told is left empty for TakeBlurOperands to report.
QList<BlurJob> BlurJobs(const Arguments& arguments) {
    QList<BlurJob> jobs;
    if (arguments.outputFolder.isEmpty()) {
        const QString& output = arguments.output;
        QByteArray format = arguments.format;
        if (format.isEmpty()) {
            // Standard output has no extension to go by, so it gets PNG unless --format says
            // otherwise.
            format = output == kStandardStream ? QByteArray("png") : FormatOf(output);
        }
        jobs.append({arguments.inputs.value(0), output, format});
        return jobs;
    }
    for (const QString& input : arguments.inputs) {
        const QFileInfo name(input);
        QString file = name.fileName();
        // Without --format the file keeps its name exactly, "A.JPG" included, and only the format
        // is taken from the extension.
        QByteArray format = FormatOf(input);
        if (!arguments.format.isEmpty()) {
            format = arguments.format;
            // Only the last extension is replaced: "a.b.jpg" with png becomes "a.b.png", and
            // "photo" becomes "photo.png".
            file = name.completeBaseName() + QLatin1Char('.') + QString::fromLatin1(format);
        }
        jobs.append({input, QDir(arguments.outputFolder).filePath(file), format});
    }
    return jobs;
}

// Split must run first, as the later steps read its CommandLine. The radii and threads are settled
// before the operands of either command.
Arguments ParseArguments(const QStringList& arguments) {
    Arguments parsed;
    // Wherever they stand before "--", --help and --version win over the rest.
    const QStringList options = arguments.mid(0, arguments.indexOf(kEndOfOptions));
    // Without "--", indexOf gives -1, and mid with that length takes the whole list. The search
    // ignores position, so "-o --help" also asks for help.
    if (options.contains(QStringLiteral("--help")) || options.contains(QStringLiteral("-h"))) {
        // Returned with no command set, so help relies on the command that a fresh Arguments
        // holds.
        return parsed;
    }
    if (options.contains(QStringLiteral("--version")) || options.contains(QStringLiteral("-V"))) {
        parsed.command = Command::Version;
        return parsed;
    }
    const CommandLine line = Split(arguments);
    parsed.command = line.command;
    parsed.verbose = line.switches.contains(kVerbose);
    ResolveRadii(line, parsed);
    ResolveThreads(line, parsed);
    if (parsed.command == Command::Time) {
        TakeTimeOperands(line, parsed);
    } else {
        TakeBlurOperands(line, parsed);
    }
    return parsed;
}

// Each arg() call fills the lowest-numbered marker left, wherever it stands and however often it
// occurs, so the calls must follow the numbers %1 to %12, not the order of the text. Dropping a
// marker would shift every later value by one.
QString HelpText() {
    return QStringLiteral(
               "用法：quorblend-cli 命令 [选项…] [--] 文件…\n"
               "用与 Quorblend 窗口相同的盒式模糊处理图片文件。\n"
               "\n"
               "命令：\n"
               "  blur 输入 输出 [--radius R | --rx RX --ry RY] [--quality Q] [--threads N]\n"
               "      模糊一张图片并写入输出文件，打印模糊本身的用时（毫秒，三位小数）。\n"
               "      输入可以是窗口能打开的任何图片（BMP、JPEG、GIF、PNG 等）；\n"
               "      输出格式由扩展名决定：.bmp、.png、.jpg 或 .jpeg。\n"
               "      输入为 - 时从标准输入读取；输出为 - 时写到标准输出（默认 PNG），\n"
               "      用时改打印到标准错误。\n"
               "      灰度图片按灰度模糊和写出；带透明度的图片按预乘透明度模糊，\n"
               "      输出格式有透明度（PNG 等）时保留透明度，否则写出它在黑色上的颜色。\n"
               "      按 EXIF 方向把照片转正；保留颜色配置文件和分辨率，JPEG 到 JPEG 时保留 "
               "EXIF。\n"
               "      例：quorblend-cli blur photo.jpg blurred.png --radius 30\n"
               "  blur 输入… -o 文件夹 [--format 格式] [选项…]\n"
               "      把每个输入模糊后以原文件名写入文件夹，同时处理多个文件；\n"
               "      某个文件失败时报告一行并继续，最后以状态 %12 结束。\n"
               "      例：quorblend-cli blur *.jpg -o blurred --format png\n"
               "  time 输入 [--radius R | --rx RX --ry RY] [--repeat N] [--threads N]\n"
               "      每次都从未模糊的图片开始，模糊 N "
               "次，打印图片大小和单次模糊用时的最短、中位、最长值。\n"
               "      例：quorblend-cli time photo.jpg --repeat 50\n"
               "\n"
               "选项：\n"
               "  -r, --radius R   水平和垂直半径，默认 %1；0 按 %2，大于 %3 按 %3，不能是负数\n"
               "      --rx RX      水平半径（另一个方向默认 %1）\n"
               "      --ry RY      垂直半径（另一个方向默认 %1）\n"
               "  -q, --quality Q  JPEG 质量，%4 到 %5，默认 %6\n"
               "  -o, --output-dir 文件夹\n"
               "                   输出文件夹：命令中的文件名都是输入，结果用原文件名\n"
               "      --format 格式\n"
               "                   输出格式（bmp、png、jpg 等）：用于标准输出，\n"
               "                   或与 -o 同用时替换文件的扩展名\n"
               "      --strip      不写出颜色配置文件、EXIF 和文字说明（分辨率照旧）\n"
               "      --no-auto-orient\n"
               "                   不按 EXIF 方向旋转像素，保留原有的方向标记\n"
               "      --repeat N   time 模糊的次数，默认 %7\n"
               "  -t, --threads N  所用的线程数，默认（或 0）为处理器的线程数；1 "
               "即窗口所用的单线程模糊。\n"
               "                   较小的图片总在一个线程上模糊；多个文件时同时处理多个文件\n"
               "      --verbose    每个阶段（读取、模糊、写入）开始时在标准错误上打印一行；\n"
               "                   不加此选项时，只在标准错误是终端且该阶段超过一秒时打印，\n"
               "                   多个文件时在终端上显示进度条\n"
               "  -h, --help       显示本说明\n"
               "  -V, --version    显示版本号\n"
               "  --               结束选项：其后的参数都是文件名，即使以 - 开头\n"
               "\n"
               "退出状态：%8 成功，%9 命令行有误，%10 输入无法读取，%11 输出无法写出，\n"
               "%12 多个文件中有的没有写出。\n")
        .arg(kWindowStartRadius)
        .arg(quorblend::kMinRadius)
        .arg(quorblend::kMaxRadius)
        .arg(kMinQuality)
        .arg(kMaxQuality)
        .arg(kDefaultQuality)
        .arg(kDefaultRepeat)
        .arg(kSuccess)
        .arg(kUsage)
        .arg(kInput)
        .arg(kOutput)
        .arg(kSomeFailed);
}

// The version is joined to the text by the compiler, so QUORBLEND_VERSION_STRING has to be a
// string literal.
QString VersionText() {
    return QStringLiteral("quorblend-cli " QUORBLEND_VERSION_STRING "\n");
}

}  // namespace cli
