// logdecode: prints the plain lines of client log files. An encrypted log is a sequence of
// records (a 4-byte big-endian length and that many cipher bytes of one line); a plain log is
// passed through unchanged.
#include "utils/crypto/StringCipher.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtEndian>

#include <cstdio>

namespace {

// Upper limit for one record's cipher bytes. Being 2^20, it keeps the first of the four length
// bytes at zero, which isEncrypted relies on; raising it to 2^24 or more would break that test.
constexpr quint32 kMaxRecord = 1048576;

// Messages go to stderr, so that stdout carries log text alone and can be redirected.
void printError(const QString &text)
{
    std::fprintf(stderr, "logdecode: %s\n", text.toUtf8().constData());
}

// True when every byte was taken. An empty array counts as success, since 0 of 0 bytes are
// written.
bool writeOut(const QByteArray &bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
}

// The key of an app.ini: its "stringCipherKey" when valid, else the built-in key, as the
// client's log writer chooses it.
bool keyFromAppIni(const QString &path, QByteArray &key)
{
    QFile file(path);
    // On failure the caller's key stays as it was.
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot read %1").arg(path));
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Text that is no JSON object, or an object without this entry, gives an empty string here,
    // which goes through the same validity check as a configured key.
    const QString value = document.object().value(QStringLiteral("stringCipherKey")).toString();
    key = stringCipherKeyFromText(value);
    if (key.isEmpty())
        key = defaultStringCipherKey();
    return true;
}

// Encrypted records always start with a zero byte (a length of at most 2^20); a plain log
// starts with the "[" of its first line.
bool isEncrypted(const QByteArray &data)
{
    // The size test comes first because at(0) needs a byte to read. An empty file counts as plain
    // and prints nothing.
    return !data.isEmpty() && data.at(0) == '\0';
}

// Records are printed as they are decoded, so a false result can follow lines already written.
// Decoding stops at the first bad record: without a trustworthy length, the start of the next one
// is unknown.
bool decodeFile(const QString &path, const QByteArray &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot read %1").arg(path));
        return false;
    }
    const QByteArray data = file.readAll();
    if (!isEncrypted(data))
        return writeOut(data);

    int pos = 0;
    while (pos < data.size()) {
        // One to three bytes are left, too few for a length. Checking this first also keeps the
        // subtraction in the next check from going below zero.
        if (data.size() - pos < 4) {
            printError(QStringLiteral("%1: truncated record length at offset %2").arg(path, QString::number(pos)));
            return false;
        }
        const quint32 length = qFromBigEndian<quint32>(data.constData() + pos);
        // AES cipher text comes in whole 16-byte blocks, so a length of 0 or 20 is refused. With
        // 24 bytes of data at offset 0, 20 follow the length: 16 passes, 32 does not.
        if (length == 0 || length % 16 != 0 || length > kMaxRecord || length > quint32(data.size() - pos - 4)) {
            printError(QStringLiteral("%1: bad record of length %2 at offset %3")
                           .arg(path, QString::number(length), QString::number(pos)));
            return false;
        }
        const QString line = aesDecryptQString(data.mid(pos + 4, int(length)), key);
        // Nothing is added between records, so line breaks have to come from the decrypted text
        // itself.
        if (!writeOut(line.toUtf8()))
            return false;
        // Step over the length and the cipher bytes: a 16-byte record at offset 0 puts the next
        // one at 20.
        pos += 4 + int(length);
    }
    return true;
}

} // namespace

// Exit codes: 0 when each file was printed, 1 for bad arguments or an unusable key, 2 when at
// least one file failed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the lines of client log files; encrypted logs are decrypted, plain logs pass through."));
    parser.addHelpOption();
    const QCommandLineOption keyOption(QStringLiteral("key"),
                                       QStringLiteral("The cipher key: 32 hexadecimal digits or a text of 16 bytes "
                                                      "(default: the built-in key)."),
                                       QStringLiteral("key"));
    const QCommandLineOption iniOption(QStringLiteral("app-ini"),
                                       QStringLiteral("Take the key from \"stringCipherKey\" of this app.ini."),
                                       QStringLiteral("path"));
    parser.addOption(keyOption);
    parser.addOption(iniOption);
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Log files to print."), QStringLiteral("file..."));
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    if (files.isEmpty() || (parser.isSet(keyOption) && parser.isSet(iniOption))) {
        printError(QStringLiteral("give one or more files, and at most one of --key and --app-ini"));
        return 1;
    }
    // The built-in key stands unless one of the two options replaces it.
    QByteArray key = defaultStringCipherKey();
    if (parser.isSet(keyOption)) {
        key = stringCipherKeyFromText(parser.value(keyOption));
        // A bad key on the command line is an error, whereas a bad one in an app.ini falls back to
        // the built-in key.
        if (key.isEmpty()) {
            printError(QStringLiteral("the key must be 32 hexadecimal digits or a text of 16 bytes"));
            return 1;
        }
    } else if (parser.isSet(iniOption) && !keyFromAppIni(parser.value(iniOption), key)) {
        return 1;
    }

    bool ok = true;
    // decodeFile stands left of the &&, so it runs for later files even after one has failed.
    for (const QString &path : files)
        ok = decodeFile(path, key) && ok;
    std::fflush(stdout);
    return ok ? 0 : 2;
}
