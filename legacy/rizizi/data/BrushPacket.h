#pragma once
// The shared stroke and cursor records as the legacy whiteboard service carries them: the page
// key that names a page on the wire, the conversions to and from the packet records of the
// whiteboard manager, and the two sends by which a stroke reaches the service.
// Free functions, not members: BrushData and the cursor record MouseMoveData are the whiteboard
// library's own classes, shared here unchanged.
#include "data/BrushData.h"
#include "data/MouseMoveData.h"
#include "parlo/CVirovovuMgr.h"

#include <QString>

#include <cstdint>
#include <string>

namespace legacy {

// "%1:%2" of the area id and the page id.
QString makePageKey(const QString &areaId, int pageId);
// Splits at every colon, empty parts skipped: first part the area id, second the page id (0
// when it is missing or not a number); later parts are ignored.
void parsePageKey(const QString &key, QString &areaId, int &pageId);
std::string pageKeyUtf8(const QString &areaId, int pageId);

// The room id text as the records' `cid`: an unsigned 64-bit decimal number, 0 when it is not.
std::int64_t roomCid(const QString &roomId);

void toPacket(const BrushData &stroke, parlo::SBrushData &out);
// A new stroke from a packet; its store index stays -1 for the caller to set.
BrushDataPtr fromPacket(const parlo::SBrushData &in);

void toPacket(const MouseMoveData &cursor, parlo::SMouseMoveData &out);
MouseMoveData fromPacket(const parlo::SMouseMoveData &in);

// A stroke as a new stroke of the page (0x80001), sent in the name of the local user of the
// process-wide room state; the stroke keeps its author.
void sendMessage(const BrushData &stroke);
// A stored stroke as changed (0x80006, command 13), in its author's name; nothing without a
// store index.
void sendUpdateMessage(const BrushData &stroke);
// The local user's cursor on the current page of the process-wide room state (0x80010).
void sendCursor(const MouseMoveData &cursor);

// Size of the 0x80001 message that would carry the stroke, and what one more point adds to it;
// the first is an upper bound for the fields around the points, exact for the points.
int strokeMessageBytes(const BrushData &stroke);
int pointMessageBytes(const Point &point);
// The most a message body may hold: its size travels in 16 bits.
constexpr int MaxMessageBytes = 65535;

} // namespace legacy
