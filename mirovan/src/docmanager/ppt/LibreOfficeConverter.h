#pragma once
// Turns a presentation (.ppt, .pptx, .odp) into a PDF with LibreOffice, so the PowerPoint
// document can show its slides through the MuPDF page renderer, and reads each slide's click
// steps through LibreOffice's UNO interface (our script deck_convert.py under Python with
// python3-uno). Without python3-uno, or an office program that serves no UNO connection, the
// headless converter alone makes the PDF and the steps stay unknown. Each converter owns a private folder (mode 0700) holding its LibreOffice profile, the
// script and the output; the folder goes with the converter. Programs run by absolute path with
// an argument list (no shell) and are killed when they exceed the time limit.
#include <QString>
#include <QTemporaryDir>
#include <QVector>

class LibreOfficeConverter
{
public:
    // The Debian package's program; the setting "libreOfficeProgram" replaces it.
    static QString defaultProgram();
    // The Python with python3-uno; the setting "libreOfficePython" replaces "/usr/bin/python3".
    static QString defaultPython();

    explicit LibreOfficeConverter(const QString &program = defaultProgram(), int timeLimitMs = 60000,
                                  const QString &python = defaultPython());

    // Converts `source` and answers the PDF's path, empty on failure (errorText says why).
    QString convertToPdf(const QString &source);
    QString errorText() const { return error_; }
    // The click steps of each slide of the last conversion; empty when they could not be read.
    QVector<int> clickSteps() const { return steps_; }

private:
    enum class UnoResult { Done, Unavailable, Failed };
    UnoResult convertThroughUno(const QString &source, const QString &pdf);
    void convertHeadless(const QString &source, const QString &outDir);

    QString program_;
    QString python_;
    QVector<int> steps_;
    int timeLimitMs_;
    QTemporaryDir folder_;
    QString error_;
};
