/*
 * Converts shared stroke and cursor records to the whiteboard manager's packet records and back,
 * and hands outgoing ones to that manager. The three send functions build a request around a
 * toPacket result, take the room, user or page from the process-wide room state at the moment of
 * the call, and drop the request when there is no manager. Incoming packets come back through
 * fromPacket, which cuts wide fields to the widths the shared records hold. The size functions
 * work out lengths by protobuf's encoding rules without building a message.
 */
#include "data/BrushPacket.h"

#include "interface/VirovovuLog.h"
#include "parlo/CTransactMgr.h"
#include "user/RoomData.h"

#include <QDebug>
#include <QStringList>

namespace legacy {

namespace {

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

// Bytes of a protobuf varint holding the int32 value (negative values take ten).
int varintBytes(std::int32_t value)
{
    if (value < 0)
        return 10;
    // Seven bits go into a byte: 127 fits in one, 300 takes two because 300 >> 7 leaves 2.
    int bytes = 1;
    for (std::uint32_t v = std::uint32_t(value); v >= 0x80; v >>= 7)
        ++bytes;
    return bytes;
}

// A zero scalar is counted as left out of the message; any other costs a one-byte tag, enough for
// field numbers up to 15, plus its varint.
int fieldBytes(std::int32_t value)
{
    return value ? 1 + varintBytes(value) : 0;
}

// The length counts UTF-8 bytes, not characters: "hello" gives 1 tag, 1 length and 5 text bytes, 7
// in all. Empty text counts as absent.
int textBytes(const QString &text, int tagBytes = 1)
{
    const int n = text.toUtf8().size();
    return n ? tagBytes + varintBytes(n) + n : 0;
}

RoomData *room()
{
    return RoomData::instance();
}

// A transaction manager whose start failed has no packet manager: the send is dropped, not made
// through a null manager.
parlo::IVirovovuMgr *board()
{
    parlo::IVirovovuMgr *manager = parlo::TransactVirovovuMgr();
    if (!manager)
        qWarning("[virovovu] the whiteboard connection is not started; nothing sent");
    return manager;
}

} // namespace

QString makePageKey(const QString &areaId, int pageId)
{
    // Both values go in through one arg call, so a "%2" inside an area id stays text; chained
    // calls would replace it with the page id.
    return QStringLiteral("%1:%2").arg(areaId, QString::number(pageId));
}

void parsePageKey(const QString &key, QString &areaId, int &pageId)
{
    // Skipping empty parts moves later ones forward: "::5" yields area "5" and page 0. value()
    // gives an empty string for an absent part, so a short key needs no length check and both
    // outputs are overwritten whatever the key holds.
    const QStringList parts = key.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    areaId = parts.value(0);
    bool ok = false;
    const int page = parts.value(1).toInt(&ok);
    pageId = ok ? page : 0;
}

std::string pageKeyUtf8(const QString &areaId, int pageId)
{
    return utf8(makePageKey(areaId, pageId));
}

std::int64_t roomCid(const QString &roomId)
{
    bool ok = false;
    const qulonglong cid = roomId.toULongLong(&ok, 10);
    return ok ? std::int64_t(cid) : 0;
}

void toPacket(const BrushData &stroke, parlo::SBrushData &out)
{
    out.uid = std::int64_t(stroke.userId());
    out.page_type_id = pageKeyUtf8(stroke.docId(), stroke.pageId());
    out.page_id = stroke.pageId();
    out.id = stroke.strokeId();
    out.brush_status = stroke.action();
    out.area_width = stroke.areaWidth();
    out.area_height = stroke.areaHeight();
    out.width = stroke.width();
    out.height = stroke.height();
    out.color = std::int32_t(stroke.pen().color);
    // Keeps the low 16 bits: type 65537 leaves as 1.
    out.type = std::uint16_t(stroke.pen().type & 0xFFFF);
    out.rude = stroke.pen().size;
    out.index = stroke.index();
    out.offset = stroke.offset();
    out.show_flag = stroke.flags();
    out.texture_url = utf8(stroke.imageUrl());
    out.remote = stroke.remote();
    out.upload_texture = stroke.uploaded();
    out.text = utf8(stroke.text().text);
    out.font_name = utf8(stroke.text().family);
    out.font_size = static_cast<signed char>(stroke.text().size);
    // The count the stroke states, which need not equal the number of points that follow.
    out.point_cnt = stroke.pointCount();
    // Emptied first so that a packet used twice does not keep the earlier stroke's points.
    out.points.clear();
    out.points.reserve(size_t(stroke.points().size()));
    for (const Point &p : stroke.points())
        out.points.push_back({p.x, p.y, p.extra});
}

BrushDataPtr fromPacket(const parlo::SBrushData &in)
{
    BrushDataPtr stroke(new BrushData);
    stroke->setUserId(std::int32_t(in.uid));
    QString areaId;
    int pageId = 0;
    // The page comes from the key alone; the packet's separate page_id is not read.
    parsePageKey(fromUtf8(in.page_type_id), areaId, pageId);
    stroke->setDocId(areaId);
    stroke->setPageId(pageId);
    stroke->setStrokeId(in.id);
    stroke->setAction(in.brush_status);
    stroke->setAreaWidth(short(in.area_width));
    stroke->setAreaHeight(short(in.area_height));
    stroke->setWidth(short(in.width));
    stroke->setHeight(short(in.height));
    Pen pen;
    pen.color = QRgb(in.color);
    pen.type = int(in.type);
    // Keeps the low byte: 300 arrives as 44.
    pen.size = uchar(in.rude & 0xFF);
    stroke->setPen(pen);
    stroke->setIndex(in.index);
    stroke->setOffset(in.offset);
    stroke->setFlags(uchar(in.show_flag & 0xFF));
    stroke->setImageUrl(fromUtf8(in.texture_url));
    stroke->setRemote(in.remote);
    stroke->setUploaded(in.upload_texture);
    TextDrawable text;
    // A stroke's text keeps at most its first 16,384 characters, wherever it comes from.
    text.text = fromUtf8(in.text).left(TextDrawable::MaxTypedLength);
    text.family = fromUtf8(in.font_name);
    text.size = char(in.font_size & 0xFF);
    stroke->setText(text);
    QList<Point> points;
    points.reserve(int(in.points.size()));
    for (const parlo::SPoint &p : in.points)
        points.append(Point(p.x, p.y, p.interval));
    stroke->appendPoints(points);
    // Set after the points, so that the packet's own count stands whatever the appending left.
    stroke->setPointCount(in.point_cnt);
    return stroke;
}

void toPacket(const MouseMoveData &cursor, parlo::SMouseMoveData &out)
{
    out.x = cursor.x;
    out.y = cursor.y;
    out.width = cursor.width;
    out.height = cursor.height;
    bool ok = false;
    // Text that is no decimal number, or lies outside the int range, is sent as user 0.
    const int uid = cursor.userId.toInt(&ok, 10);
    out.uid = ok ? std::int64_t(uid) : 0;
    out.usr_name = utf8(cursor.userName);
    out.is_teacher = cursor.isTeacher;
    out.stroke_type = cursor.strokeType;
    out.is_show = cursor.shown;
}

MouseMoveData fromPacket(const parlo::SMouseMoveData &in)
{
    MouseMoveData cursor;
    cursor.x = in.x;
    cursor.y = in.y;
    cursor.width = in.width;
    cursor.height = in.height;
    cursor.userId = QString::number(quint64(in.uid));
    cursor.userName = fromUtf8(in.usr_name);
    cursor.isTeacher = in.is_teacher;
    cursor.strokeType = in.stroke_type;
    cursor.shown = in.is_show;
    return cursor;
}

void sendMessage(const BrushData &stroke)
{
    parlo::VirovovuMouseMsg_C2S request;
    request.rds_idx = 0;
    request.uid = std::int64_t(room()->getUserId());
    request.cid = roomCid(room()->getRoomId());
    request.command = 0;
    request.page_type_id = pageKeyUtf8(stroke.docId(), stroke.pageId());
    toPacket(stroke, request.brush);
    if (parlo::IVirovovuMgr *manager = board())
        manager->VirovovuMouseMsg(&request);
}

void sendUpdateMessage(const BrushData &stroke)
{
    // Index 0 passes: a negative index is what marks a stroke the service has not yet given a
    // place in its store.
    if (stroke.redisId() < 0) {
        qWarning("BrushData sendUpdateMessage, redisId is not set");
        return;
    }
    parlo::UpdateVirovovuMsg_C2S request;
    request.uid = std::int64_t(stroke.userId());
    request.cid = roomCid(room()->getRoomId());
    request.page_type_id = pageKeyUtf8(stroke.docId(), stroke.pageId());
    request.command = CmdStoreUpdate;
    parlo::SBrushDataEx element;
    element.rds_idx = stroke.redisId();
    element.uid = std::int64_t(stroke.userId());
    element.command = CmdStoreUpdate;
    element.page_type_id = request.page_type_id;
    toPacket(stroke, element.brush);
    request.brushes.push_back(std::move(element));
    if (parlo::IVirovovuMgr *manager = board())
        manager->UpdateVirovovuMsg(&request);
}

void sendCursor(const MouseMoveData &cursor)
{
    parlo::VirovovuMouseMove_C2S request;
    request.cid = roomCid(room()->getRoomId());
    request.page_type_id = pageKeyUtf8(room()->getCurrentAreaId(), room()->getCurrentPageId());
    toPacket(cursor, request.mouse);
    if (parlo::IVirovovuMgr *manager = board())
        manager->VirovovuMouseMove(&request);
}

int strokeMessageBytes(const BrushData &stroke)
{
    // The request's own fields and the stroke's scalar fields at their widest, the texts and
    // the page key as they are.
    const QString key = makePageKey(stroke.docId(), stroke.pageId());
    // Each 11 is a one-byte tag plus a ten-byte varint. With key "doc7:3" (8 bytes, counted twice)
    // this line gives 82 and the next adds 213; text "hello" (7), family "DejaVu Sans" (13) and
    // the last 11 make 326, and a point (10, 20, 0) brings it to 333.
    int bytes = 4 * 11 + 2 * 11 + textBytes(key) * 2;
    bytes += 16 * 11 + 3 * 11 + 4;
    bytes += textBytes(stroke.imageUrl()) + textBytes(stroke.text().text) + textBytes(stroke.text().family) + 11;
    for (const Point &p : stroke.points())
        bytes += pointMessageBytes(p);
    return bytes;
}

int pointMessageBytes(const Point &point)
{
    // Three fields of at most 11 bytes keep the body at 33 or less, so its length takes one byte.
    const int body = fieldBytes(point.x) + fieldBytes(point.y) + fieldBytes(point.extra);
    // Field 19 takes a two-byte tag, then the length and the point.
    return 2 + varintBytes(body) + body;
}

} // namespace legacy
