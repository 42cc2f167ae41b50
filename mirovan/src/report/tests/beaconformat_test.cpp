// The beacon queries of every message class: golden texts, the encoding of values (once, when
// the query is built, except what the producer encoded already) and the stall JSON.
#include "report/AVQualityMsg.h"
#include "report/KeyEventMsg.h"
#include "report/ReportQuery.h"

#include "report-sink/ReportSink.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Builds report messages through their setters and compares the query text with golden texts or
// with the items that qortest::decodeBeacon reads back. The common items come first and derived
// classes append theirs, so checks of derived messages mostly look at the tail. Golden texts pin
// order and defaults, while decoded beacons show that a value survives one decoding. The constant
// is the common part of an untouched message: empty texts, and 0 for id, framework and
// instid_type.
const QString kCommonEmpty = QStringLiteral(
    "id=0&time=&guid=&uid=&os=&instid=&utype=&cv=&platform=&framework=0&uname=&uphone=&osv=&uemail=&instid_type=0"
    "&category=&course_id=&lid=&lessonType=&lesson_state=");

// Leaves the institution and the framework at their defaults. The setters run in another order
// than the items go out, so the golden text shows that the message fixes the order.
void fillUser(ReportMsgBase &msg)
{
    msg.setId(7);
    msg.setTime("2021-03-02 09:05:03:007");
    msg.setGuid("g1");
    msg.setUid("u1");
    msg.setUname("Ann");
    msg.setUphone("138");
    msg.setUtype("teacher");
    msg.setOs("linux");
    msg.setOsv("_x64");
    msg.setCv("2.3.0");
    msg.setPlatform("1");
    msg.setUemail("a@b.c");
    msg.setCategory("3");
    msg.setCourseId("r9");
    msg.setLid("c1_5");
    msg.setLessonType("0");
    msg.setLessonState("1");
}

} // namespace

// In the time a space becomes %20 and a colon %3A, in the mail address @ becomes %40. A second
// encoding would turn %20 into %2520 and fail the comparison.
TEST(BeaconFormat, CommonQueryInItsOrderWithValuesEncodedOnce)
{
    ReportMsgBase msg;
    fillUser(msg);
    msg.setInstId(1200);
    EXPECT_EQ(msg.toQueryString(),
              "id=7&time=2021-03-02%2009%3A05%3A03%3A007&guid=g1&uid=u1&os=linux&instid=1200&utype=teacher&cv=2.3.0"
              "&platform=1&framework=0&uname=Ann&uphone=138&osv=_x64&uemail=a%40b.c&instid_type=1&category=3"
              "&course_id=r9&lid=c1_5&lessonType=0&lesson_state=1");
    EXPECT_EQ(ReportMsgBase().toQueryString(), kCommonEmpty);
}

// A nonzero number wins over the text and its sign picks the type: 1200 gives type 1, -5 gives
// type 2. With 0 the text is sent instead, here "88" or nothing, and the type is 0.
TEST(BeaconFormat, InstitutionIdAndItsType)
{
    const struct
    {
        int instId;
        const char *text;
        const char *instid;
        const char *type;
    } cases[] = {{0, "88", "88", "0"}, {1200, "88", "1200", "1"}, {-5, "88", "-5", "2"}, {0, "", "", "0"}};
    for (const auto &c : cases) {
        ReportMsgBase msg;
        msg.setInstId(c.instId);
        msg.setInstIdText(c.text);
        const qortest::Beacon beacon = qortest::decodeBeacon("x/critical.gif?" + msg.toQueryString());
        EXPECT_EQ(beacon.value("instid"), c.instid) << c.instId;
        EXPECT_EQ(beacon.value("instid_type"), c.type) << c.instId;
    }
}

TEST(BeaconFormat, ReservedCharactersInNamesNeitherSplitNorCutTheQuery)
{
    ReportMsgBase msg;
    // The name holds characters that separate items, start a fragment or begin an escape. Its end,
    // %41, would come back as the letter A if the percent sign were sent as it stands.
    msg.setUname("A&B #1 100% = %41");
    msg.setUid("u1");
    const qortest::Beacon beacon = qortest::decodeBeacon("http://r/critical.gif?" + msg.toQueryString());
    EXPECT_EQ(beacon.value("uname"), "A&B #1 100% = %41");
    EXPECT_EQ(beacon.value("uid"), "u1");
    EXPECT_EQ(beacon.value("lesson_state"), "");
    // A raw # would start the fragment of the address and cut off the items after uname.
    EXPECT_FALSE(msg.toQueryString().contains('#'));
    EXPECT_EQ(ReportQuery::encode("plain-._~09AZaz"), "plain-._~09AZaz");
    EXPECT_EQ(ReportQuery::encode(QStringLiteral("名")), "%E5%90%8D");
}

// The subclasses put their own items after opt, extra and sdk_type. Values in the tails that no
// setter gave are defaults, such as mode=1 of the join result and itype=info of the common tip.
TEST(BeaconFormat, KeyEventMessagesAppendTheirItems)
{
    KeyEventMsg plain;
    plain.setOpt("channel_leave");
    plain.setSdkType("zego");
    EXPECT_EQ(plain.toQueryString(), kCommonEmpty + "&opt=channel_leave&extra=&sdk_type=zego");
    plain.setSubopt("sub one");
    EXPECT_TRUE(plain.toQueryString().endsWith("&sdk_type=zego&subopt=sub%20one"));

    ChannelResendMsg resend;
    resend.setOpt("channel_resend");
    resend.setCount(3);
    resend.setUcCount(2);
    resend.setCacheCount(1);
    EXPECT_TRUE(resend.toQueryString().endsWith("&opt=channel_resend&extra=&sdk_type=&count=3&uccount=2&cachecount=1"));

    ChannelJoinRetMsg join;
    join.setOpt("channel_join_ret");
    join.setStatus(1);
    join.setDuration(250);
    join.setConnDuration(240);
    EXPECT_TRUE(join.toQueryString().endsWith("&mode=1&status=1&duration=250&connduration=240"));

    ChannelKeyMsg key;
    key.setOpt("msg_send");
    key.setMsgSubopt("stream_control");
    key.setData("d");
    key.setStrJson(R"({"a":1})");
    const qortest::Beacon keyBeacon = qortest::decodeBeacon("x/critical.gif?" + key.toQueryString());
    // KeyEventMsg can carry a subopt too, so the key must occur once, with the value from
    // setMsgSubopt.
    EXPECT_EQ(keyBeacon.keys.count("subopt"), 1);
    EXPECT_EQ(keyBeacon.value("subopt"), "stream_control");
    EXPECT_EQ(keyBeacon.value("strjson"), R"({"a":1})");

    JoinclassroomMsg joinRoom;
    LeaveclassroomMsg leaveRoom;
    for (JoinclassroomMsg *msg : {&joinRoom, static_cast<JoinclassroomMsg *>(&leaveRoom)})
        msg->setInClassroom("2");
    joinRoom.setOpt("x");
    leaveRoom.setOpt("x");
    EXPECT_EQ(leaveRoom.toQueryString(), joinRoom.toQueryString());
    EXPECT_TRUE(leaveRoom.toQueryString().endsWith("&in_classroom=2"));

    commonTipmsg tip;
    EXPECT_TRUE(tip.toQueryString().endsWith("&opt=&extra=&sdk_type=&itype=info"));

    mediaTipmsg media;
    media.setModule("media");
    media.setCode("1006");
    media.setOrigCode("-3");
    EXPECT_TRUE(media.toQueryString().endsWith("&app=window_client&module=media&code=1006&status=0&origcode=-3"));

    interactionKeymsg interaction;
    interaction.setOptMode(2);
    interaction.setSuboptId("i&d");
    EXPECT_TRUE(interaction.toQueryString().endsWith("&opt_mode=2&subopt_id=i%26d&subopt_data=&subopt_error="));
}

TEST(BeaconFormat, ExtraIsEncodedWhenSetAndGoesOutAsStored)
{
    KeyEventMsg msg;
    // One character over the limit: 300 of the 301 are kept, and sdk_type right behind them shows
    // that the cut is exact.
    msg.setExtra(QString(301, 'a'));
    EXPECT_TRUE(msg.toQueryString().contains("&extra=" + QString(300, 'a') + "&sdk_type="));
    // A message the caller encoded already reaches the server encoded twice.
    msg.setExtra(ReportQuery::encode("a b&c"));
    // setExtra turns the caller's %20 and %26 into %2520 and %2526. The decoder undoes one level,
    // so the value still shows the caller's escapes.
    const qortest::Beacon beacon = qortest::decodeBeacon("x/critical.gif?" + msg.toQueryString());
    EXPECT_EQ(beacon.value("extra"), "a%20b%26c");
}

TEST(BeaconFormat, ExtraParametersInAscendingKeyOrderEncodedOnce)
{
    keyTipExtraParamMsg none;
    keyTipmsg bare;
    EXPECT_EQ(none.toQueryString(), bare.toQueryString());

    keyTipExtraParamMsg msg;
    msg.insertParam("toline", "2");
    msg.insertParam("fromline", "1&x");
    // This value is encoded already and is added as it is; encoding it again would leave escapes
    // in fromurl after decoding.
    msg.insertEncodedParam("fromurl", ReportQuery::encode("http://h/a?b=1"));
    const QString query = msg.toQueryString();
    EXPECT_LT(query.indexOf("&fromline="), query.indexOf("&fromurl="));
    EXPECT_LT(query.indexOf("&fromurl="), query.indexOf("&toline="));
    const qortest::Beacon beacon = qortest::decodeBeacon("x/critical.gif?" + query);
    EXPECT_EQ(beacon.value("fromline"), "1&x");
    EXPECT_EQ(beacon.value("fromurl"), "http://h/a?b=1");
    // setParams replaces the earlier parameters rather than adding to them.
    msg.setParams({{"only", "1"}});
    EXPECT_FALSE(msg.toQueryString().contains("toline"));
}

// Items that were not set stay in the query, empty or with a default such as mem_free=10000.
// Commas in values are encoded, so 1920,1080 goes out as 1920%2C1080.
TEST(BeaconFormat, QualityAndDeviceMessages)
{
    AVQualityMsgNew quality;
    quality.setType("mediaupqos");
    quality.setLostRate("5");
    quality.setDelay("40");
    EXPECT_TRUE(quality.toQueryString().endsWith(
        "&type=mediaupqos&sdk_type=&streamid=&streamuid=&quality=&delay=40&lostrate=5&vkbps=&vfps=&akbps=&afps="
        "&audio_state=&video_state=&resolution="));

    AVQualityMsg old;
    old.setQuality("3-3-2");
    EXPECT_TRUE(old.toQueryString().endsWith("&quality=3-3-2&bitrate=&lostrate=&delay=&fps="));

    DeviceInfoMsg device;
    device.setCpu("Intel(R) i5");
    device.setMem(8000);
    device.setRes("1920,1080");
    EXPECT_TRUE(device.toQueryString().endsWith(
        "&net=&netdesc=&cpu=Intel%28R%29%20i5&mem=8000&res=1920%2C1080&mv=&type=1"));

    MediaDeviceInfoMsg media;
    media.setCam("cam");
    EXPECT_TRUE(media.toQueryString().endsWith("&cam=cam&mic=&ep=&sk=&net=0&sdk_type=&cpu=&mem=0&type=2"));

    NetQualityMsg net;
    EXPECT_TRUE(net.toQueryString().endsWith(
        "&channel_delay_avg=0&channel_delay_max=0&sdk_type=&stream_quality=&cpu_usage=0&mem_usage=0&extra="
        "&mem_free=10000&memratio=0"));
}

// streamdownuid becomes a JSON number for the plain spelling of an integer, like 1024 or -3. The
// texts +12, 007 and 1e3 stay strings, because as numbers they would be invalid or lose their
// spelling. The quote in s"1 must be escaped, or the JSON would not parse.
TEST(BeaconFormat, StallDataIsValidJsonInTheTemplatesOrder)
{
    EXPECT_EQ(RemoteAVCatonMsg::catonJson({}), "[]");
    const struct
    {
        const char *downUid;
        QJsonValue expected;
    } cases[] = {{"1024", 1024}, {"-3", -3}, {"s\"1", "s\"1"}, {"", ""}, {"+12", "+12"}, {"007", "007"},
                 {" 12", " 12"}, {"1e3", "1e3"}};
    for (const auto &c : cases) {
        // The stall runs from 1000 to 4500, so caton_time must be 3500, sent as text like the
        // timestamps.
        CatonRecord record{"s1_1", "s1", c.downUid, "video", 1000, 4500};
        const QString json = RemoteAVCatonMsg::catonJson({record});
        QJsonParseError error{};
        const QJsonArray array = QJsonDocument::fromJson(json.toUtf8(), &error).array();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
        ASSERT_EQ(array.size(), 1);
        const QJsonObject item = array.first().toObject();
        EXPECT_EQ(item.value("caton_time"), "3500");
        EXPECT_EQ(item.value("caton_start_ts"), "1000");
        EXPECT_EQ(item.value("caton_end_ts"), "4500");
        EXPECT_EQ(item.value("caton_type"), "video");
        EXPECT_EQ(item.value("streamupuid"), "s1");
        EXPECT_EQ(item.value("streamdownuid"), c.expected) << c.downUid;
        EXPECT_TRUE(json.startsWith(R"([{"caton_time_start": ")"));
        // Order is checked in the raw text, since the parsed object does not keep it. Without its
        // quotes caton_time would already match inside caton_time_start.
        EXPECT_LT(json.indexOf("caton_time_end"), json.indexOf("\"caton_time\""));
        EXPECT_LT(json.indexOf("streamupuid"), json.indexOf("streamdownuid"));
    }
    RemoteAVCatonMsg msg;
    msg.setType("Caton");
    // The & inside the JSON must be encoded, or catondata would end there and no longer parse as
    // an array.
    msg.setRecords({CatonRecord{"a&b", "u", "7", "audio", 1, 2}});
    const qortest::Beacon beacon = qortest::decodeBeacon("x/common.gif?" + msg.toQueryString());
    EXPECT_EQ(beacon.value("type"), "Caton");
    EXPECT_TRUE(QJsonDocument::fromJson(beacon.value("catondata").toUtf8()).isArray());
}

TEST(BeaconFormat, OnlineDocumentsNameThemselvesWithoutAnExtra)
{
    OnlineDocOpenRetMsg msg;
    msg.setOpt("open_doc_ret");
    msg.setDocId("d1");
    msg.setDocType(5);
    // The caller encoded this address, and its %C4%E3 is not valid UTF-8. It must go out
    // untouched, because decoding it to text and encoding it again would lose these bytes.
    msg.setEncodedDocUrl("http%3A%2F%2Fh%2F%C4%E3");
    msg.setDuration(20000);
    msg.setStatus(2);
    const QString query = msg.toQueryString();
    EXPECT_TRUE(query.contains("&extra=docid-d1%2C5&"));
    EXPECT_TRUE(query.endsWith("&docid=d1&doctype=5&docurl=http%3A%2F%2Fh%2F%C4%E3&duration=20000&status=2"));
}

// If the type were filled in by a second QString::arg after the id, the id %1 would take the 5 and
// read docid-5. Each percent sign of the id must arrive as %25, with the type behind the comma.
TEST(BeaconFormat, ADocumentIdWithPercentSignsNamesTheDocumentWhole)
{
    // A percent sign and digits in the id are text, not a place for the document type.
    const struct
    {
        const char *docId;
        const char *extra;
    } cases[] = {
        {"d%2F1", "&extra=docid-d%252F1%2C5&"},
        {"%1", "&extra=docid-%251%2C5&"},
        {"a%2%3", "&extra=docid-a%252%253%2C5&"},
    };
    for (const auto &c : cases) {
        OnlineDocOpenRetMsg msg;
        msg.setOpt("open_doc_ret");
        msg.setDocId(QString::fromLatin1(c.docId));
        msg.setDocType(5);
        const QString query = msg.toQueryString();
        EXPECT_TRUE(query.contains(QLatin1String(c.extra))) << c.docId << ": " << query.toStdString();
    }
}
