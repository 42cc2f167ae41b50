#pragma once
// Keeps exactly one plain line in a file (the upload-info file of the log reporter): each write
// empties the file first. Used from the main thread only.
#include "utils/SafeSingleton.h"

#include <QString>
#include <memory>

class FileWriter;

class ReportFileWriter : public SafeSingleton<ReportFileWriter>
{
public:
    // Only the first successful open of the process takes effect.
    bool open(const QString &path);
    bool write(const QString &line);
    void close();

private:
    friend class SafeSingleton<ReportFileWriter>;
    ReportFileWriter();

    std::shared_ptr<FileWriter> m_writer;
    QString m_path;
    bool m_opened = false;
};
