#include "utils/log/ReportFileWriter.h"

#include "utils/log/FileWriter.h"

ReportFileWriter::ReportFileWriter()
    : m_writer(std::make_shared<FileWriter>())
{
}

bool ReportFileWriter::open(const QString &path)
{
    if (m_opened)
        return true;
    m_path = path;
    m_opened = m_writer->open(path, false);
    return m_opened;
}

bool ReportFileWriter::write(const QString &line)
{
    if (!m_opened)
        return false;
    m_writer->reopen();
    m_writer->write(line);
    m_writer->flush();
    return true;
}

void ReportFileWriter::close()
{
    if (!m_opened)
        return;
    m_writer->close();
    m_opened = false;
}
