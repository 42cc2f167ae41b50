#pragma once
// The analytics kit's operations as the client uses them: one kit instance at a time stages
// tracked events in a file (one JSON object a line, owner-only) and a flush posts the staged
// events to the analytics server as a JSON array. Every operation takes the kit's lock, so
// tracking and flushing may run on different threads.
#include <QMap>
#include <QString>

namespace sensors {

using Properties = QMap<QString, QString>;

// Starts the kit; at most maxStaged records are kept (the oldest go first). False when the
// staging file cannot be opened; the kit is then not running.
bool init(const QString &stagingFile, const QString &serverUrl, const QString &distinctId, bool isLoginId,
          int maxStaged);
// Releases the kit instance; safe when none runs. A flush under way on another thread has ended
// when this returns.
void shutdown();
// Cuts a flush under way on another thread short (its events stay staged: a post the server took
// in may be sent again) and returns once it has ended; the kit goes on running.
void abortFlush();
bool isRunning();
// True: every tracked event is flushed at once; false (the default): only on flush.
void setFlushEachEvent(bool flushEach);
// Attached to every later event; an event's own property of the same name wins.
bool registerSuperProperties(const Properties &properties);
bool track(const QString &event, const Properties &properties = Properties());
// Posts the staged events; on success the staging file is emptied.
bool flush();

} // namespace sensors
