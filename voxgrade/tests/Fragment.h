// A result fragment (JSON members without braces) read as a JSON object.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <string>

namespace voxtest {

inline QJsonObject parsedFragment(const std::string &fragment)
{
    QJsonParseError error;
    const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString("{" + fragment + "}"), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << fragment;
    return doc.object();
}

} // namespace voxtest
