// Fuzz target of the page carrier's bridge: the calls the control page's script makes into the
// carrier. The input's first byte picks the call, the rest gives its arguments, split at
// newlines. Any call with any texts gives carrier signals or a logged refusal, never a crash.
#include "adapter/channelmanager/channeljs/MsgChannelByJs.h"

#include "fuzz/ClientFuzzContext.h"

#include <QCoreApplication>
#include <QList>

#include <cstdint>

namespace {

struct Call
{
    const char *name;
    int texts; // the number of text arguments; -1 for the one whole number
};

// The page's calls that carry data; the bare notices (connect, login, failure) carry none.
const Call kCalls[] = {
    {"onReciveStream", 3},         {"onReciveLowQualityMsg", 3}, {"onServerPushMessage", 2},
    {"onSupervisorState", 1},      {"onRecordJsLog", 2},         {"onPong", 1},
    {"onSelfHealthReport", 2},     {"onRecvUnusualNOtify", 1},   {"onKeyMessageSent", 2},
    {"onDisplayClassOperate", 2},  {"onScanQRCodeUpload", 1},    {"onRecvOnlineMemberData", 1},
    {"onRecvSearchResultData", 1}, {"onRecvMemberStateChange", 1}, {"onMemberChanged", -1},
};

MsgChannelByJs *carrier = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (clientfuzz::startContext(argc, argv, R"({"appId":"app1"})"))
        carrier = new MsgChannelByJs(nullptr); // without a page: what it would run goes nowhere
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!carrier || size == 0)
        return 0;
    const Call &call = kCalls[data[0] % (sizeof kCalls / sizeof kCalls[0])];
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data) + 1, int(size - 1)).split('\n');
    QStringList texts;
    for (const QByteArray &part : parts)
        texts << QString::fromUtf8(part);
    while (texts.size() < 3)
        texts << QString();
    switch (call.texts) {
    case -1:
        QMetaObject::invokeMethod(carrier, call.name, Q_ARG(int, texts.at(0).toInt()));
        break;
    case 1:
        QMetaObject::invokeMethod(carrier, call.name, Q_ARG(QString, texts.at(0)));
        break;
    case 2:
        QMetaObject::invokeMethod(carrier, call.name, Q_ARG(QString, texts.at(0)), Q_ARG(QString, texts.at(1)));
        break;
    default:
        QMetaObject::invokeMethod(carrier, call.name, Q_ARG(QString, texts.at(0)), Q_ARG(QString, texts.at(1)),
                                  Q_ARG(QString, texts.at(2)));
        break;
    }
    QCoreApplication::processEvents();
    return 0;
}
