#pragma once
// How the test peers report to the test that started them: one compact JSON object a line on
// standard output, flushed at once.
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace peer {

inline void report(const QJsonObject &line)
{
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

} // namespace peer
