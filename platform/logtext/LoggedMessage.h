#pragma once
// How a log line carries a text that came from outside (a received message, a name, a reply):
// whole below 10240 characters, else its first 1024 characters and its size; control characters
// (NUL included) are written escaped, so that no text makes a log grow without bound or breaks a
// line in two. Every log line that carries such a text goes through one of these.
#include <cstddef>
#include <string>
#include <string_view>

class QString;
class QStringList;

namespace logtext {
constexpr std::size_t kWholeBelow = 10240; // code units logged whole
constexpr std::size_t kHead = 1024;        // code units kept of a longer text
} // namespace logtext

// UTF-8 text, counted in bytes; a cut never splits a character (library qor_logtext, no Qt).
std::string loggedMessage(std::string_view message);
// UTF-16 text, counted in code units; a cut never splits a pair (library qor_logtext_qt).
QString loggedMessage(const QString &message);
// A list of such texts as qDebug writes one, "(a, b)": the joined texts cut and escaped as one
// text, so that a long list is bounded too (library qor_logtext_qt).
QString loggedMessage(const QStringList &messages);
