/*
 * Turns the argument list into a checked Arguments value, or throws a Failure with kUsage at the
 * first mistake found. Help and version requests are settled first; then the command decides which
 * options are known, one pass sorts the remaining arguments into pictures and integer options, and
 * the checks that need the whole set come last. No picture is opened here: the output format is
 * judged from the file name alone.
 */
#include "cli/arguments.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QMap>

#include "cli/failure.h"
#include "quorblend_version.h"

namespace cli {
namespace {

const QString kRadius = QStringLiteral("--radius");
const QString kRadiusX = QStringLiteral("--rx");
const QString kRadiusY = QStringLiteral("--ry");
const QString kQuality = QStringLiteral("--quality");
const QString kRepeat = QStringLiteral("--repeat");

[[noreturn]] void Refuse(const QString& why) {
    throw Failure{kUsage, why + QStringLiteral("。用 quorblend-cli --help 查看用法。")};
}

// Refuses empty text, fractions and numbers beyond int. Ranges are left to ParseArguments, which
// passes the radii on as given.
int Integer(const QString& option, const QString& value) {
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok) {
        Refuse(QStringLiteral("选项 %1 的值“%2”不是整数").arg(option, value));
    }
    return number;
}

// The image writer's name for the format that a file's extension names, or none.
QByteArray FormatOf(const QString& path) {
    if (path == kStandardStream) {
        return "png";
    }
    // Only the last extension counts, in any case: "a.b.PNG" gives "png". The list depends on the
    // image plugins Qt finds at run time.
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix.isEmpty() || !QImageWriter::supportedImageFormats().contains(suffix)) {
        return {};
    }
    return suffix;
}

bool IsJpeg(const QByteArray& format) {
    return format == "jpg" || format == "jpeg";
}

}  // namespace

Arguments ParseArguments(const QStringList& arguments) {
    Arguments parsed;
    // Searched for anywhere and before any other check, so a command line with mistakes in it
    // still gets the help.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        return parsed;
    }
    if (arguments.contains(QStringLiteral("--version"))) {
        parsed.command = Command::Version;
        return parsed;
    }
    if (arguments.isEmpty()) {
        Refuse(QStringLiteral("缺少命令（blur 或 time）"));
    }
    // The command has to come first: "--radius 5 blur" is refused with "--radius" as the unknown
    // command.
    const QString& command = arguments.front();
    QStringList known = {kRadius, kRadiusX, kRadiusY};
    if (command == QLatin1String("blur")) {
        parsed.command = Command::Blur;
        known << kQuality;
    } else if (command == QLatin1String("time")) {
        parsed.command = Command::Time;
        known << kRepeat;
    } else {
        Refuse(QStringLiteral("未知的命令“%1”（可用的命令：blur、time）").arg(command));
    }

    // Options take a value, as "--radius 5" or "--radius=5"; everything else names a picture.
    QStringList pictures;
    QMap<QString, int> options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" is a picture, not an option. A file whose name begins with "-" has to be
        // written with a folder, as "./-a.png".
        if (!argument.startsWith(QLatin1Char('-')) || argument == kStandardStream) {
            pictures << argument;
            continue;
        }
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        if (!known.contains(name)) {
            Refuse(QStringLiteral("命令 %1 没有选项“%2”").arg(command, name));
        }
        if (options.contains(name)) {
            Refuse(QStringLiteral("选项 %1 给了不止一次").arg(name));
        }
        QString value;
        if (equals >= 0) {
            value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is the value whatever it begins with, so "--radius -5" gives -5.
            // Advancing i keeps the value from being read again as a picture.
            value = arguments[++i];
        } else {
            Refuse(QStringLiteral("选项 %1 缺少值").arg(name));
        }
        options.insert(name, Integer(name, value));
    }

    // Without this check "--radius 5 --rx 9" would quietly give 9 and 5 by the fallbacks below.
    if (options.contains(kRadius) && (options.contains(kRadiusX) || options.contains(kRadiusY))) {
        Refuse(QStringLiteral("--radius 不能与 --rx、--ry 同时使用"));
    }
    // Each direction takes its own option, then --radius, then the default: "--rx 5" alone leaves
    // radiusY at kDefaultRadius.
    parsed.radiusX = options.value(kRadiusX, options.value(kRadius, kDefaultRadius));
    parsed.radiusY = options.value(kRadiusY, options.value(kRadius, kDefaultRadius));

    if (parsed.command == Command::Time) {
        if (pictures.size() != 1) {
            Refuse(QStringLiteral("time 需要一个输入文件名（- 表示标准输入）"));
        }
        parsed.input = pictures[0];
        parsed.repeat = options.value(kRepeat, kDefaultRepeat);
        if (parsed.repeat < 1) {
            Refuse(QStringLiteral("--repeat 至少为 1"));
        }
        return parsed;
    }

    if (pictures.size() != 2) {
        Refuse(QStringLiteral("blur 需要输入和输出两个文件名（- 表示标准输入或标准输出）"));
    }
    parsed.input = pictures[0];
    parsed.output = pictures[1];
    parsed.format = FormatOf(parsed.output);
    if (parsed.format.isEmpty()) {
        Refuse(QStringLiteral("无法从输出文件名“%1”看出要写的图片格式（可用 .bmp、.png、.jpg）")
                   .arg(parsed.output));
    }
    // Standard output counts as PNG, so --quality is refused there too.
    if (options.contains(kQuality) && !IsJpeg(parsed.format)) {
        Refuse(QStringLiteral("--quality 只用于 JPEG 输出（.jpg、.jpeg）"));
    }
    parsed.quality = options.value(kQuality, kDefaultQuality);
    if (parsed.quality < 0 || parsed.quality > 100) {
        Refuse(QStringLiteral("--quality 应在 0 到 100 之间"));
    }
    return parsed;
}

QString HelpText() {
    return QStringLiteral(
        "用法：quorblend-cli 命令 参数…\n"
        "用与 Quorblend 窗口相同的盒式模糊处理图片文件。\n"
        "\n"
        "命令：\n"
        "  blur 输入 输出 [--radius R | --rx RX --ry RY] [--quality Q]\n"
        "      模糊一张图片并写入输出文件，打印模糊本身的用时（毫秒，三位小数）。\n"
        "      输入可以是窗口能打开的任何图片（BMP、JPEG、GIF、PNG 等）；\n"
        "      输出格式由扩展名决定：.bmp、.png、.jpg 或 .jpeg。\n"
        "      输入为 - 时从标准输入读取；输出为 - 时以 PNG 写到标准输出，用时改打印到标准错误。\n"
        "      例：quorblend-cli blur photo.jpg blurred.png --radius 30\n"
        "  time 输入 [--radius R | --rx RX --ry RY] [--repeat N]\n"
        "      每次都从未模糊的图片开始，模糊 N "
        "次，打印图片大小和单次模糊用时的最短、中位、最长值。\n"
        "      例：quorblend-cli time photo.jpg --repeat 50\n"
        "\n"
        "选项：\n"
        "  --radius R   水平和垂直半径，默认 20；小于 1 按 1，大于 100 按 100\n"
        "  --rx RX      水平半径（另一个方向默认 20）\n"
        "  --ry RY      垂直半径（另一个方向默认 20）\n"
        "  --quality Q  JPEG 质量，0 到 100，默认 75\n"
        "  --repeat N   time 模糊的次数，默认 20\n"
        "  --help       显示本说明\n"
        "  --version    显示版本号\n"
        "\n"
        "退出状态：0 成功，2 命令行有误，3 输入无法读取，4 输出无法写入。\n");
}

QString VersionText() {
    // The version macro must be a string literal, since it is joined to its neighbours at compile
    // time.
    return QStringLiteral("quorblend-cli " QUORBLEND_VERSION_TEXT "\n");
}

}  // namespace cli
