#pragma once
// A private runtime folder per test, so the sockets of parallel tests (and of their peers,
// which inherit the environment) never meet, and a fresh system name for each server.
#include "TestSupport.h"
#include "utils/ProcessFlag.h"

#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

class LocalSocketFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_TRUE(m_files.isValid());
        qputenv("QOR_RUNTIME_DIR", m_runtime.path().toUtf8());
    }

    static QString uniqueName() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    // A file holding `bytes` for a peer: a command-line argument is too small for long messages.
    QString bytesFile(const QByteArray &bytes)
    {
        const QString path = m_files.filePath(QStringLiteral("bytes-%1").arg(++m_fileCount));
        EXPECT_TRUE(qortest::writeFile(path, bytes));
        return path;
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_files;
    int m_fileCount = 0;
};

// Verbose logging on while it lives, off again after, whatever ends the test.
struct VerboseLogScope
{
    VerboseLogScope() { isVerboseLogEnabled = true; }
    ~VerboseLogScope() { isVerboseLogEnabled = false; }
    VerboseLogScope(const VerboseLogScope &) = delete;
    VerboseLogScope &operator=(const VerboseLogScope &) = delete;
};
