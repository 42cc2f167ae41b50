#pragma once
// Runs the current test again in a copy of this test program whose folder also holds companion
// programs, for code that starts a companion beside the running executable; and reads what the
// stand-in companion (companion_peer) recorded of its command line.
#include "ChildTestRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

// Set in the copy's environment.
inline bool runningInCopy()
{
    return qEnvironmentVariableIsSet("QOR_TEST_IN_COPY");
}

inline bool linkOrCopy(const QString &source, const QString &target)
{
    return ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0 ||
           QFile::copy(source, target);
}

// companions: file name in the copy's folder -> the program to put there. The copy and what it
// starts get a runtime folder of their own, so that no other program finds the windows they
// register. True when the copy ran the test and it passed; otherwise a test failure, also when
// the copy could not be laid out (a companion not built), so that the test never passes unrun.
inline bool runCurrentTestBeside(const QMap<QString, QString> &companions)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        ADD_FAILURE() << "no temporary folder for the copy";
        return false;
    }
    const QString copy = dir.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!linkOrCopy(QCoreApplication::applicationFilePath(), copy)) {
        ADD_FAILURE() << "cannot copy the test program to " << copy.toStdString();
        return false;
    }
    for (auto it = companions.begin(); it != companions.end(); ++it) {
        if (!linkOrCopy(it.value(), dir.filePath(it.key()))) {
            ADD_FAILURE() << "cannot place the companion " << it.value().toStdString() << " as "
                          << it.key().toStdString() << " beside the copy";
            return false;
        }
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOR_TEST_IN_COPY"), QStringLiteral("1"));
    env.insert(QStringLiteral("QOR_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    return qortest::runOneTestProgram(copy, {qortest::currentTestFilter()}, env);
}

// The command line companion_peer wrote to its record file (QOR_COMPANION_RECORD), the program
// path first; empty while there is no record.
inline QStringList recordedCommandLine(const QString &record)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("arg="))
            arguments.append(QString::fromUtf8(line.mid(4)));
    }
    return arguments;
}
