/*
 * Owns the pull lines, sorted by weight, and walks them in a circle with one index. Pointers
 * handed out still belong to the list and dangle after clear(), so code that holds one while other
 * code may run has to compare generation() first. getNextLine() gives nothing until rewind() has
 * run once.
 */
#include "adapter/largeclasslinemanager/BackupLines.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>

#include <algorithm>

BackupLines::~BackupLines() = default;

void BackupLines::clear()
{
    m_lines.clear();
    ++m_generation;
    rewind();
}

void BackupLines::rewind()
{
    m_ready = true;
    m_currentIndex = -1;
}

void BackupLines::addLine(std::unique_ptr<BLine> line)
{
    if (!line)
        return;
    const int weight = line->weight;
    auto lower = std::find_if(m_lines.begin(), m_lines.end(),
                              [weight](const std::unique_ptr<BLine> &other) { return other->weight < weight; });
    m_lines.insert(lower, std::move(line));
}

BLine *BackupLines::getNextLine()
{
    if (!m_ready || m_lines.empty())
        return nullptr;
    // From -1 the first step gives 0; with three lines, index 2 wraps to 0.
    m_currentIndex = m_currentIndex + 1 >= count() ? 0 : m_currentIndex + 1;
    BLine *line = m_lines[size_t(m_currentIndex)].get();
    qDebug().noquote() << QStringLiteral("BackupLines::getNextLine:%1, currentIndex=%2").arg(count()).arg(m_currentIndex)
                       << "--current line url=" + loggedMessage(line->currentline);
    return line;
}

BLine *BackupLines::currentLine() const
{
    // The default line counts only while useLines is off and setOriginalUrl() has created it.
    if (!useLines && m_defaultLine)
        return m_defaultLine.get();
    if (m_lines.empty())
        return nullptr;
    // An index of -1, or one past the end, reads as the first line without being stored.
    const int index = m_currentIndex < 0 || m_currentIndex >= count() ? 0 : m_currentIndex;
    return m_lines[size_t(index)].get();
}

BLine *BackupLines::findLine(const QString &url) const
{
    for (const auto &line : m_lines) {
        if (line->url == url)
            return line.get();
    }
    return nullptr;
}

int BackupLines::indexOf(const BLine *line) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_lines[size_t(i)].get() == line)
            return i;
    }
    return -1;
}

BLine *BackupLines::lineAt(int index) const
{
    return index >= 0 && index < count() ? m_lines[size_t(index)].get() : nullptr;
}

void BackupLines::setOriginalUrl(const QString &url)
{
    if (!m_defaultLine)
        m_defaultLine = std::make_unique<BLine>();
    m_defaultLine->currentline = url;
    // "a/b/c" gives the template "a/b/". Without a slash the address is kept but the template
    // stays as it was.
    const int slash = url.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        qWarning().noquote() << "error setOriginalUrl url:" + loggedMessage(url);
        return;
    }
    m_defaultLine->url = url.left(slash + 1);
}

QStringList BackupLines::lineUrls() const
{
    QStringList urls;
    for (const auto &line : m_lines)
        urls << line->url;
    return urls;
}

QStringList BackupLines::lineNames() const
{
    QStringList names;
    for (const auto &line : m_lines)
        names << line->name;
    return names;
}
