/*
 * Sorts the pull lines by weight as they are inserted, so the url and name lists come out in order
 * of preference and match each other index by index.
 */
#include "adapter/largeclass/BackupLines.h"

#include <algorithm>

void BackupLines::addLine(const BLine &line)
{
    auto lower = std::find_if(m_lines.begin(), m_lines.end(),
                              [&line](const BLine &other) { return other.weight < line.weight; });
    m_lines.insert(lower, line);
}

QStringList BackupLines::lineUrls() const
{
    QStringList urls;
    for (const BLine &line : m_lines)
        urls << line.url;
    return urls;
}

QStringList BackupLines::lineNames() const
{
    QStringList names;
    for (const BLine &line : m_lines)
        names << line.name;
    return names;
}
