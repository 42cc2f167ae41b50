#pragma once
// Fixtures of the Windows layer's tests: a private runtime folder for the test process and the
// peer program started under a name of its own, so parallel tests never see each other's.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace win32test {

// Message numbers the peer answers (see peers/win32peer).
constexpr unsigned kSleep = 0x0400 + 1;
constexpr unsigned kQuit = 0x0400 + 2;
constexpr unsigned kCallBack = 0x0400 + 3;
constexpr unsigned kRecord = 0x0400 + 4;
constexpr unsigned kReport = 0x0400 + 5;
constexpr unsigned kRename = 0x0400 + 6;
constexpr unsigned kAsked = 0x0400 + 10;

// Points QOR_RUNTIME_DIR at a folder of this test process (once; its children inherit it).
QString useTestRuntimeDir();

// A unique name, e.g. for guards and windows.
QString uniqueName(const QString &prefix);

// The peer program copied under `programName` into a folder of its own; reused per name.
QString peerCopy(const QString &programName);

// Starts a peer program and waits for its "ready" line; *readyLine gets that line.
std::unique_ptr<QProcess> startPeer(const QString &program, const QStringList &arguments,
                                    QByteArray *readyLine = nullptr);

} // namespace win32test
