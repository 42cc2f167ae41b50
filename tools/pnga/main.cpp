// pnga: builds a ".pnga" frame-animation file from PNG frames.
//
//   pnga --interval <ms> [--tag <n>] --output <file.pnga> <frame.png | folder>...
//
// A folder stands for the ".png" files in it, in file-name order. Every frame must be a
// readable PNG picture; its bytes go into the file unchanged.
#include "view/common/widgets/PngaFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>

namespace {

// Expands the arguments in the order given, which becomes the frame order. A path that is not a
// folder is passed on unchecked, so a missing file is reported only when main opens it.
QStringList framePaths(const QStringList &arguments)
{
    QStringList paths;
    for (const QString &argument : arguments) {
        const QFileInfo info(argument);
        if (!info.isDir()) {
            paths << argument;
            continue;
        }
        const QDir folder(argument);
        // Files directly in the folder only, without its subfolders. Names sort as text, so
        // frame10.png comes before frame2.png; numbers need leading zeros to play in order. A
        // folder without PNG files adds nothing.
        for (const QString &name : folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
            paths << folder.filePath(name);
    }
    return paths;
}

} // namespace

// Exit codes: 2 for bad arguments, 1 when a frame cannot be used or the output cannot be written,
// 0 on success.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds a .pnga frame animation from PNG frames."));
    parser.addHelpOption();
    const QCommandLineOption interval(QStringLiteral("interval"), QStringLiteral("Frame interval in milliseconds."),
                                      QStringLiteral("ms"));
    const QCommandLineOption tag(QStringLiteral("tag"), QStringLiteral("Format tag (default 34308)."),
                                 QStringLiteral("n"), QString::number(PngaFile::kFormatTag));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The .pnga file to write."), QStringLiteral("file"));
    parser.addOptions({interval, tag, output});
    parser.addPositionalArgument(QStringLiteral("frames"), QStringLiteral("PNG frames or folders of them."),
                                 QStringLiteral("<frame.png | folder>..."));
    parser.process(app);

    bool intervalOk = false;
    bool tagOk = false;
    PngaFile pnga;
    // A missing --interval gives an empty text, which fails the conversion, so the check below
    // covers both a missing and a malformed value.
    pnga.intervalMs = parser.value(interval).toInt(&intervalOk);
    // Without --tag this parses the option's default, the decimal text of kFormatTag, so tagOk is
    // false only for a value the user typed.
    pnga.formatTag = parser.value(tag).toInt(&tagOk);
    if (!intervalOk || pnga.intervalMs <= 0) {
        err << "pnga: --interval needs a positive number of milliseconds\n";
        return 2;
    }
    if (!tagOk) {
        err << "pnga: --tag needs a number\n";
        return 2;
    }
    if (parser.value(output).isEmpty()) {
        err << "pnga: --output is missing\n";
        return 2;
    }
    const QStringList paths = framePaths(parser.positionalArguments());
    // Also reached when the arguments were folders with no PNG files in them.
    if (paths.isEmpty()) {
        err << "pnga: no frames given\n";
        return 2;
    }
    // All frames are read and checked before anything is written, so one bad frame ends the run
    // with an existing output file untouched. The frames stay in memory until then.
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            err << "pnga: cannot read " << path << ": " << file.errorString() << "\n";
            return 1;
        }
        const QByteArray bytes = file.readAll();
        // The decoded picture serves only as a test and is dropped; what gets stored is the file's
        // own bytes, without re-encoding.
        if (QImage::fromData(bytes, "PNG").isNull()) {
            err << "pnga: not a PNG picture: " << path << "\n";
            return 1;
        }
        pnga.frames << bytes;
    }
    QString error;
    if (!pnga.write(parser.value(output), &error)) {
        err << "pnga: cannot write " << parser.value(output) << ": " << error << "\n";
        return 1;
    }
    return 0;
}
