#pragma once
// Turns a presentation (.ppt, .pptx, .odp) into a PDF with LibreOffice's headless converter, so
// the PowerPoint document can show its slides through the MuPDF page renderer. Each converter
// owns a private folder (mode 0700) holding its LibreOffice profile and the output; the folder
// goes with the converter. The program runs by absolute path with an argument list (no shell)
// and is killed when it exceeds the time limit.
#include <QString>
#include <QTemporaryDir>

class LibreOfficeConverter
{
public:
    // The Debian package's program; the setting "libreOfficeProgram" replaces it.
    static QString defaultProgram();

    explicit LibreOfficeConverter(const QString &program = defaultProgram(), int timeLimitMs = 60000);

    // Converts `source` and answers the PDF's path, empty on failure (errorText says why).
    QString convertToPdf(const QString &source);
    QString errorText() const { return error_; }

private:
    QString program_;
    int timeLimitMs_;
    QTemporaryDir folder_;
    QString error_;
};
