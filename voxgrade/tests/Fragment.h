// A result fragment (JSON members without braces) read as a JSON object.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <string>

namespace voxtest {

// A comma before a closing brace, blanks between them aside (the assessment log's last member keeps one) is read as
// the hosts read it: as nothing.
inline QJsonObject parsedFragment(const std::string &fragment)
{
    QByteArray text = "{";
    bool inString = false;
    for (size_t i = 0; i < fragment.size(); ++i) {
        const char c = fragment[i];
        if (inString && c == '\\' && i + 1 < fragment.size()) {
            text += c;
            text += fragment[++i];
            continue;
        }
        if (c == '"')
            inString = !inString;
        if (!inString && c == ',') {
            const size_t next = fragment.find_first_not_of(" \t\r\n", i + 1);
            if (next != std::string::npos && fragment[next] == '}')
                continue;
        }
        text += c;
    }
    text += "}";
    QJsonParseError error;
    const auto doc = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << fragment;
    return doc.object();
}

} // namespace voxtest
