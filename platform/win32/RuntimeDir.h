#pragma once
// The per-user runtime folder that carries the system's named objects (local sockets, guards,
// window records) between the programs of one user.
#include <QString>

namespace win32 {

// $QOR_RUNTIME_DIR, else $XDG_RUNTIME_DIR/qor, else /tmp/qor-<uid>; created with mode 0700 on
// use. Empty (with a logged error) when the folder cannot be made or is not the user's own.
QString runtimeDir();

// The folder runtimeDir() names for a process with these two environment values (empty when
// unset), without making it.
QString runtimeDirPath(const QString &qorRuntimeDir, const QString &xdgRuntimeDir);

// The user's temporary folder (GetTempPathW), ending with "/": $TMPDIR when it is a folder of
// the user that no one else may write to (made with mode 0700 when missing, never changed),
// else "/tmp/qor-<uid>", made with mode 0700 and checked to be the user's own folder and no
// symbolic link. Empty (with a logged error) when neither can be used. Shared by the programs
// that leave files there for each other (the bug reporter's dumps, the uploader, the recorders).
QString tempPath();

// A folder of that name in tempPath() (for example "Qor_dmp", where crash dumps meet), made with
// mode 0700, without the final "/". Empty, with a logged error, when it is a link, not a folder
// or another user's.
QString privateTempFolder(const QString &name);

// Full path of the local socket that stands for the system name `name` (a named pipe on
// Windows), for QLocalServer::listen and QLocalSocket::connectToServer. Servers listen with
// QLocalServer::UserAccessOption. Empty when there is no runtime folder.
QString localSocketPath(const QString &name);

// A system object name as one safe file name: letters, digits, '.', '-' and '_' stay, every
// other byte of its UTF-8 form becomes %XX, so no name can reach outside its folder.
QString objectFileName(const QString &name);

} // namespace win32
