/*
 * Turns the values held by each measurement message into the query text it is reported with. Every
 * toQueryString here takes the common part from ReportMsgBase and hands it, with a ReportQuery of
 * its own items, to ReportQuery::joined, so the chains of add calls fix both the item names and
 * their order. The stream quality values arrive as text that AVQualityReporter has already joined
 * into series. Two messages do more work at this moment: RemoteAVCatonMsg builds a JSON array from
 * its records, and NimbaraMsg reads ClientContext. The methods are const and leave the message's
 * fields as they were.
 */
#include "report/AVQualityMsg.h"

#include "ClientContext.h"
#include "report/ReportQuery.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// A JSON string, escaped as JSON wants.
QString jsonString(const QString &text)
{
    // The text goes through a one-element array because a QJsonDocument is built from an array or
    // an object, not from a bare string. For a"b the compact form is ["a\"b"]; cutting one
    // character off each end leaves "a\"b" with its own quotes, so callers must not add quotes
    // around the result. Empty text gives "".
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}

} // namespace

QString AVQualityMsg::toQueryString() const
{
    // The measured values are strings, since each one can hold a whole series such as "15-14-15"
    // and not just one number.
    return ReportQuery::joined(ReportMsgBase::toQueryString(), ReportQuery()
                                                      .add(QStringLiteral("type"), m_type)
                                                      .add(QStringLiteral("sdk_type"), m_sdkType)
                                                      .add(QStringLiteral("streamid"), m_streamId)
                                                      .add(QStringLiteral("streamuid"), m_streamUid)
                                                      .add(QStringLiteral("quality"), m_quality)
                                                      .add(QStringLiteral("bitrate"), m_bitrate)
                                                      .add(QStringLiteral("lostrate"), m_lostRate)
                                                      .add(QStringLiteral("delay"), m_delay)
                                                      .add(QStringLiteral("fps"), m_fps));
}

QString AVQualityMsgNew::toQueryString() const
{
    // Bitrate and frame rate are split here into video (vkbps, vfps) and audio (akbps, afps)
    // items. The delay also comes before the loss rate, the reverse of AVQualityMsg, so the two
    // chains can't be swapped or merged without changing the text that is sent.
    return ReportQuery::joined(ReportMsgBase::toQueryString(), ReportQuery()
                                                      .add(QStringLiteral("type"), m_type)
                                                      .add(QStringLiteral("sdk_type"), m_sdkType)
                                                      .add(QStringLiteral("streamid"), m_streamId)
                                                      .add(QStringLiteral("streamuid"), m_streamUid)
                                                      .add(QStringLiteral("quality"), m_quality)
                                                      .add(QStringLiteral("delay"), m_delay)
                                                      .add(QStringLiteral("lostrate"), m_lostRate)
                                                      .add(QStringLiteral("vkbps"), m_vkbps)
                                                      .add(QStringLiteral("vfps"), m_vfps)
                                                      .add(QStringLiteral("akbps"), m_akbps)
                                                      .add(QStringLiteral("afps"), m_afps)
                                                      .add(QStringLiteral("audio_state"), m_audioState)
                                                      .add(QStringLiteral("video_state"), m_videoState)
                                                      .add(QStringLiteral("resolution"), m_resolution));
}

QString RemoteAVCatonMsg::timeText(qint64 ms)
{
    // The result depends on the machine's time zone, so the same ms value reads differently
    // elsewhere; catonJson therefore also writes the plain ms values. "zzz" pads the milliseconds
    // to three digits: 7 ms is written as "007".
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss zzz"));
}

QString RemoteAVCatonMsg::catonJson(const QList<CatonRecord> &records)
{
    // Written by hand in the servers' key order; a numeric down-user id stays bare, as the servers read it.
    // Values escaped and other ids quoted: put in raw, an empty or outside value breaks or reshapes the JSON.
    QStringList items;
    // The order of the records is kept and nothing is sorted or merged. An empty list skips the
    // loop and gives "[]", which is still valid JSON.
    for (const CatonRecord &record : records) {
        // Bare only as JSON writes an integer: "+12", "007" or " 12" would break the array.
        static const QRegularExpression jsonInteger(QStringLiteral("^-?(0|[1-9][0-9]*)$"));
        // "1024" goes in bare as 1024, while "u1024", "007" and an empty id become "u1024", "007"
        // and "" in quotes. Only the down-user id gets this choice; the up-user id is always
        // quoted.
        const QString downUid = jsonInteger.match(record.streamDownUid).hasMatch() ? record.streamDownUid
                                                                                    : jsonString(record.streamDownUid);
        // Placeholders %3 to %5 have quotes in the template because they take plain digits; %1, %2
        // and %6 to %8 have none because jsonString supplies them. All nine values go to one arg
        // call, which replaces them in a single pass: an id that contains "%2" stays as it is,
        // whereas chained arg calls would substitute inside it. A stall from 1000 to 3500 gets
        // "caton_time": "2500".
        items << QStringLiteral("{\"caton_time_start\": %1,  \"caton_time_end\": %2,  \"caton_time\": \"%3\",  "
                                "\"caton_start_ts\": \"%4\", \"caton_end_ts\": \"%5\", \"caton_type\": %6, "
                                "\"streamid\": %7, \"streamupuid\": %8, \"streamdownuid\": %9 }")
                     .arg(jsonString(RemoteAVCatonMsg::timeText(record.startMs)), jsonString(RemoteAVCatonMsg::timeText(record.endMs)),
                          QString::number(record.endMs - record.startMs), QString::number(record.startMs),
                          QString::number(record.endMs), jsonString(record.catonType), jsonString(record.streamId),
                          jsonString(record.streamUpUid), downUid);
    }
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString RemoteAVCatonMsg::toQueryString() const
{
    // The JSON is built anew from m_records on each call, so it reflects the records set last.
    return ReportQuery::joined(ReportMsgBase::toQueryString(), ReportQuery()
                                                      .add(QStringLiteral("type"), m_type)
                                                      .add(QStringLiteral("sdk_type"), m_sdkType)
                                                      .add(QStringLiteral("catondata"), catonJson(m_records)));
}

QString DeviceInfoMsg::toQueryString() const
{
    // "net" and "netdesc" are passed as empty strings, as this message has no fields for them. The
    // fixed type 1 tells it from MediaDeviceInfoMsg, which passes 2 under the same item name.
    return ReportQuery::joined(ReportMsgBase::toQueryString(), ReportQuery()
                                                      .add(QStringLiteral("net"), QString())
                                                      .add(QStringLiteral("netdesc"), QString())
                                                      .add(QStringLiteral("cpu"), m_cpu)
                                                      .add(QStringLiteral("mem"), m_mem)
                                                      .add(QStringLiteral("res"), m_res)
                                                      .add(QStringLiteral("mv"), m_mv)
                                                      .add(QStringLiteral("type"), 1));
}

QString MediaDeviceInfoMsg::toQueryString() const
{
    // Unlike DeviceInfoMsg, this message has a real "net" value, an int that stays 0 until setNet
    // is called.
    return ReportQuery::joined(ReportMsgBase::toQueryString(), ReportQuery()
                                                      .add(QStringLiteral("cam"), m_cam)
                                                      .add(QStringLiteral("mic"), m_mic)
                                                      .add(QStringLiteral("ep"), m_ep)
                                                      .add(QStringLiteral("sk"), m_sk)
                                                      .add(QStringLiteral("net"), m_net)
                                                      .add(QStringLiteral("sdk_type"), m_sdkType)
                                                      .add(QStringLiteral("cpu"), m_cpu)
                                                      .add(QStringLiteral("mem"), m_mem)
                                                      .add(QStringLiteral("type"), 2));
}

QString NetQualityMsg::toQueryString() const
{
    // Values that were never set go out as their defaults: 0 for the int fields, except mem_free,
    // which starts at 10000. A receiver can't tell such a default from a measured value.
    return ReportQuery::joined(ReportMsgBase::toQueryString(), ReportQuery()
                                                      .add(QStringLiteral("channel_delay_avg"), m_channelDelayAvg)
                                                      .add(QStringLiteral("channel_delay_max"), m_channelDelayMax)
                                                      .add(QStringLiteral("sdk_type"), m_sdkType)
                                                      .add(QStringLiteral("stream_quality"), m_streamQuality)
                                                      .add(QStringLiteral("cpu_usage"), m_cpuUsage)
                                                      .add(QStringLiteral("mem_usage"), m_memUsage)
                                                      .add(QStringLiteral("extra"), m_extra)
                                                      .add(QStringLiteral("mem_free"), m_memFree)
                                                      .add(QStringLiteral("memratio"), m_memRatio));
}

QString NimbaraMsg::toQueryString() const
{
    // Read here and not in a setter, so the product values are those in force when the query is
    // built. Without a context both items get empty strings, and the action is still reported.
    const ClientContext *context = ClientContext::instance();
    return ReportQuery::joined(ReportMsgBase::toQueryString(),
                  ReportQuery()
                      .add(QStringLiteral("tn"), context ? context->getProductTn() : QString())
                      .add(QStringLiteral("pn"), context ? context->getProductName() : QString())
                      .add(QStringLiteral("action"), m_action));
}
