// The signal hub: its fixed table of signals in meta-object order, and emitting without receivers.
#include "adapter/imsession/NotificationCenter.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <thread>

namespace {

QString signature(int index)
{
    const QMetaObject *meta = NotificationCenter::instance()->metaObject();
    return QString::fromLatin1(meta->method(meta->methodOffset() + index).methodSignature());
}

TEST(NotificationCenter, HoldsExactlyTheSignalsOfItsTableAndNoSlots)
{
    const QMetaObject *meta = NotificationCenter::instance()->metaObject();
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), 124);
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        EXPECT_EQ(meta->method(i).methodType(), QMetaMethod::Signal) << meta->method(i).methodSignature().constData();

    // Receivers connect by signature text: the indices and spellings they rely on.
    const QPair<int, const char *> table[] = {
        {0, "signal_nativeMessage(PMSG)"},
        {2, "signal_controlUserStream(QString,StreamType)"},
        {6, "signal_startClass(const ClassEntry*)"},
        {16, "sinnal_lightweight_endClassResponse(QString,bool,QString)"},
        {20, "signal_refreshClassRoomReq(QString,QString,eLeaveFrom)"},
        {35, "signal_fetchservertime_success(QDateTime)"},
        {36, "signal_stop_join_waiting(eJoinStateResult)"},
        {57, "signal_showSmallClassChatViewHideAndSnapshot(bool,void*)"},
        {64, "signal_unmuteActor(QString&)"},
        {111, "signal_recv_sdk_message(QString)"},
        {115, "signal_abnormal_log_report(QString)"},
        {122, "signal_userLogin(QString)"},
        {123, "signal_userLogOut()"},
    };
    for (const auto &entry : table)
        EXPECT_EQ(signature(entry.first), QString::fromLatin1(entry.second)) << entry.first;
}

// The log writer's thread may reach the hub first (each test runs in its own process under
// ctest, so here it does): the hub still lives in the main thread.
TEST(NotificationCenter, BelongsToTheMainThreadWhicheverThreadCreatesIt)
{
    NotificationCenter *fromWriter = nullptr;
    std::thread writer([&fromWriter] { fromWriter = NotificationCenter::instance(); });
    writer.join();
    ASSERT_NE(fromWriter, nullptr);
    EXPECT_EQ(fromWriter, NotificationCenter::instance());
    EXPECT_EQ(fromWriter->thread(), QCoreApplication::instance()->thread());
}

TEST(NotificationCenter, SignalsWithoutReceiversAndQueuedDelivery)
{
    NotificationCenter *center = NotificationCenter::instance();
    EXPECT_EQ(center, NotificationCenter::instance());
    emit center->signal_rejoinStreamChannel();
    QString id = QStringLiteral("u1");
    emit center->signal_unmuteActor(id);

    QSignalSpy spy(center, &NotificationCenter::signal_leaveRoom);
    emit center->signal_leaveRoom(nullptr, LeaveFromSessionResume);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(1).value<eLeaveFrom>(), LeaveFromSessionResume);

    // The log writer's signal crosses threads: its text arrives queued.
    QString received;
    QObject receiver;
    QObject::connect(center, &NotificationCenter::signal_abnormal_log_report, &receiver,
                     [&](const QString &word) { received = word; }, Qt::QueuedConnection);
    emit center->signal_abnormal_log_report(QStringLiteral("log-write-not-enough-length"));
    EXPECT_TRUE(received.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(received, "log-write-not-enough-length");
}

} // namespace
