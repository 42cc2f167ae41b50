#pragma once
// The library's log line: one debug call of Qt's message logger with the logger context and the
// prefix "[virovovu],<source path>,<line>,<Class::method>:" before the message's own format.
#include "logtext/LoggedMessage.h"

#include <QByteArray>
#include <QMessageLogger>
#include <QString>

namespace vlog {

// The source path relative to the library's source root ("interface/RoomImpl.cpp").
const char *relativePath(const char *file);
// "RoomImpl::setPenWidth" from a full function signature such as
// "void RoomImpl::setPenWidth(int)".
QByteArray qualifiedName(const char *signature);

} // namespace vlog

// VLOG("set pen width:%d", width): printf-style, goes to whatever handler the host installed.
#define VLOG(fmt, ...)                                                                             \
    QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO)                                                \
        .debug("[virovovu],%s,%d,%s:" fmt, vlog::relativePath(__FILE__), __LINE__,                 \
               vlog::qualifiedName(Q_FUNC_INFO).constData(), ##__VA_ARGS__)

// The same line at critical level.
#define VCRITICAL(fmt, ...)                                                                        \
    QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO)                                                \
        .critical("[virovovu],%s,%d,%s:" fmt, vlog::relativePath(__FILE__), __LINE__,              \
                  vlog::qualifiedName(Q_FUNC_INFO).constData(), ##__VA_ARGS__)

// A %s argument for a text from the server, a member or the host: cut and escaped, so that it
// keeps the line short and whole.
#define VTEXT(text) qUtf8Printable(loggedMessage(text))
