#pragma once
// Runs the current test again in a copy of the test program under another file name, for code
// that reads the executable's own name (the test program's name is no valid URL scheme).
#include "ChildTestRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <unistd.h>

// True when the copy ran the test and it passed; otherwise a test failure, also when the copy
// could not be made, so that the test never passes unrun.
inline bool runCurrentTestUnderName(const QString &fileName)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        ADD_FAILURE() << "no temporary folder for the copy";
        return false;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString copy = dir.filePath(fileName);
    // A hard link keeps its own name in /proc/self/exe, where a symbolic link would not.
    if (::link(QFile::encodeName(self).constData(), QFile::encodeName(copy).constData()) != 0 &&
        !QFile::copy(self, copy)) {
        ADD_FAILURE() << "cannot copy the test program to " << copy.toStdString();
        return false;
    }

    return qortest::runOneTestProgram(copy, {qortest::currentTestFilter()}, QProcessEnvironment::systemEnvironment());
}

// The executable's name can stand as a launch URL scheme.
inline bool applicationNameIsScheme(const QString &name)
{
    return !QUrl(name + QStringLiteral("://x/")).scheme().isEmpty();
}
