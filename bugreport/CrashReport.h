#pragma once
// The text report of one crash: a fixed template whose $KEY$ tokens take values read from the
// crashed process, then the crash signature and the trailer; and the names of the report's
// and the minidump's files in the dump folder.
#include "CrashReader.h"
#include "StackWalk.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>

using ReportValues = QMap<QString, QString>;

// "$KEY$" takes the key's value (an unknown key nothing), "$$" gives "$", an open token at the
// end is dropped.
QString expandReportTemplate(const QString &templ, const ReportValues &values);
const QString &reportTemplate();

QString exceptionName(std::uint32_t code);
QString processStatusName(std::uint32_t status);
// Two upper-case hexadecimal digits and a blank per byte.
QString hexBytesText(const QByteArray &bytes);
// "Error: Read address 0x...\r\n" or the write form for an access violation; empty otherwise.
QString accessViolationText(const crash::ExceptionRecord32 &record, std::uint64_t faultAddress);
QString osInfoText();
// The file's four-part version, then ",YYYY-MM-DD hh:mm:ss GMT" of its modification time (UTC),
// since ELF files carry no link time stamp; empty for an unreadable file.
QString fileVersionText(const QString &path);
QString moduleListText(const QVector<crash::Module> &modules);
// Open descriptors and threads of the process, in the places of the GDI and USER object counts.
QString win32kInfoText(pid_t pid);

// The program's file name without folder and extension ("mirovan" for ".../mirovan").
QString programBaseName(const QString &path);

// "AppVer=<version packed>&eip=<low 16 bits of the crash record's EIP>&code=<code>&"
// and the pieces, lower-cased, digested by MD5.
QString crashSignature(const QString &version, std::uint64_t eip, std::uint32_t code,
                       const QByteArray &pieces);
// The reporter's version text in the report's heading, signature and trailer; a fixed text, not
// the program's file version, so one fault keeps one crash signature across releases.
constexpr char kReporterVersionText[] = "1.2.3.4";

// a.b.c.d as a·2^56 + b·2^48 + c·2^32 + d.
std::uint64_t packedVersion(const QString &version);

// Everything the report is made of.
struct ReportInput
{
    const CrashRecords *records = nullptr;
    const crash::RemoteProcess *process = nullptr;
    QVector<crash::Module> modules;
    CallStack callStack;
    QString reporterVersion;
};

// The report without the signature and the trailer.
QString generateCrashReport(const ReportInput &input, ReportValues *values = nullptr);

struct TrailerValues
{
    std::uint32_t processId = 0;
    std::uint32_t processType = 0;
    int dumpError = 0;
    int fullDumpError = 0;
    QString guid;
    QString version;
};
QString reportTrailer(const TrailerValues &values);

// The report file's bytes: the UTF-8 byte order mark and the text.
QByteArray reportFileBytes(const QString &text);
