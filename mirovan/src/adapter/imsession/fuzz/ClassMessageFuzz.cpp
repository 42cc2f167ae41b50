// Fuzz target of the classroom session's message dispatch: a message as the carriers hand it
// over (its sender, then after the first newline the JSON text) to the session of a student
// who joined a started class. Never a crash.
#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/DefaultImSession.h"

#include "fuzz/ClientFuzzContext.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>

namespace {

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (!clientfuzz::startContext(argc, argv, R"({"appId":"app1"})"))
        return 0;
    ClientContext *context = ClientContext::instance();
    context->setCurrentUser(jsonText({{"id", "s1"}, {"name", "Student"}, {"type", "student"}, {"token", "tok"}}));
    context->setCurrentClass(jsonText({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"institutionId", 7}}));
    context->setConfigValue(QStringLiteral("streamSessionEnabledAfterJoinClass"), QStringLiteral("true"));
    DefaultImSession *session = DefaultImSession::instance();
    // What the session would send goes nowhere.
    session->setSendObserver([](const QString &, const QString &) {});
    session->open(QString());
    session->join(QStringLiteral("s1"), QStringLiteral("Student"), QStringLiteral("student"), QStringLiteral("app1"),
                  QStringLiteral("room1"));
    session->startSession();
    session->classStarted(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const int newline = bytes.indexOf('\n');
    const QString sender = newline < 0 ? QString() : QString::fromUtf8(bytes.left(newline));
    const QString message = QString::fromUtf8(newline < 0 ? bytes : bytes.mid(newline + 1));
    emit ChannelWithBypassAgent::instance()->signal_receiveStreamMsg(message, sender);
    // Work the message queued for later (timers at zero, queued signals) runs with it.
    QCoreApplication::processEvents();
    return 0;
}
