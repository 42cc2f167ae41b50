#include "Win32TestSupport.h"

#include "TestSupport.h"
#include "win32/msg/MessageWindow.h"
#include "win32/msg/Messages.h"
#include "win32/process/Process.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoreApplication>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

class MessagesTest : public ::testing::Test
{
protected:
    void SetUp() override { m_runtimeDir = win32test::useTestRuntimeDir(); }

    QStringList recordFiles() const { return QDir(m_runtimeDir + "/msg").entryList({"*.window"}, QDir::Files); }

    QString m_runtimeDir;
};

// What a window procedure saw.
struct Seen
{
    QList<UINT> messages;
    QList<LPARAM> lParams;
    QByteArray bytes;
    ULONG_PTR dwData = 0;
    QThread *thread = nullptr;
    qint64 senderPid = 0;
};

std::unique_ptr<win32::MessageWindow> recordingWindow(const QString &cls, const QString &title, Seen *seen)
{
    return std::make_unique<win32::MessageWindow>(cls, title, [seen](MSG *msg, LRESULT *result) {
        seen->messages.append(msg->message);
        seen->lParams.append(msg->lParam);
        seen->thread = QThread::currentThread();
        seen->senderPid = win32::senderProcessIdOfMessage();
        if (msg->message == WM_COPYDATA) {
            auto *data = reinterpret_cast<COPYDATASTRUCT *>(msg->lParam);
            seen->bytes = QByteArray(static_cast<const char *>(data->lpData), int(data->cbData));
            seen->dwData = data->dwData;
            static_cast<char *>(data->lpData)[0] = 'X'; // the receiver's copy only
            *result = 4242;
            return true;
        }
        *result = msg->lParam * 2;
        return msg->message != WM_USER + 99; // that one is left unhandled
    });
}

// A widget that records its native events.
class NativeWidget : public QWidget
{
public:
    QByteArray lastType;
    UINT lastMessage = 0;

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override
    {
        lastType = eventType;
        lastMessage = static_cast<MSG *>(message)->message;
        *result = 77;
        return lastMessage == WM_USER + 1;
    }
};

} // namespace

TEST_F(MessagesTest, SendOnTheWindowsOwnThreadRunsAtOnceAndCopiesData)
{
    Seen seen;
    auto window = recordingWindow("Cls", "Title", &seen);
    DWORD_PTR result = 0;
    EXPECT_EQ(win32::SendMessageTimeout(window->hwnd(), WM_USER + 5, 0, 21, SMTO_BLOCK, 0, &result), ERROR_SUCCESS);
    EXPECT_EQ(result, DWORD_PTR(42));
    EXPECT_EQ(seen.thread, QThread::currentThread());

    QByteArray payload("hello\0", 6);
    const COPYDATASTRUCT data{1036, DWORD(payload.size()), payload.data()};
    EXPECT_EQ(win32::SendMessageTimeout(window->hwnd(), WM_COPYDATA, 0, data, SMTO_NORMAL, 1000, &result),
              ERROR_SUCCESS);
    EXPECT_EQ(result, DWORD_PTR(4242));
    EXPECT_EQ(seen.bytes, payload);
    EXPECT_EQ(seen.dwData, ULONG_PTR(1036));
    EXPECT_EQ(payload, QByteArray("hello\0", 6)); // the sender's bytes are untouched

    // Not handled: the reply value is 0.
    result = 5;
    EXPECT_EQ(win32::SendMessageTimeout(window->hwnd(), WM_USER + 99, 0, 3, SMTO_NORMAL, 1000, &result), ERROR_SUCCESS);
    EXPECT_EQ(result, DWORD_PTR(0));
}

TEST_F(MessagesTest, MessagesOfThisProcessNameItAsTheirSender)
{
    Seen seen;
    auto window = recordingWindow(win32test::uniqueName("Own"), "own", &seen);
    EXPECT_EQ(win32::senderProcessIdOfMessage(), 0);
    DWORD_PTR result = 0;
    ASSERT_EQ(win32::SendMessageTimeout(window->hwnd(), WM_USER + 1, 0, 1, SMTO_NORMAL, 1000, &result), ERROR_SUCCESS);
    EXPECT_EQ(seen.senderPid, win32::currentProcessId());
    seen.senderPid = 0;
    std::thread other([&] {
        win32::SendMessageTimeout(window->hwnd(), WM_USER + 2, 0, 1, SMTO_NORMAL, 5000, &result);
    });
    EXPECT_TRUE(qortest::waitUntil([&] { return seen.senderPid != 0; }));
    other.join();
    EXPECT_EQ(seen.senderPid, win32::currentProcessId());
    EXPECT_EQ(win32::senderProcessIdOfMessage(), 0);
}

TEST_F(MessagesTest, InvalidHandlesAndGoneWindowsGiveError1400)
{
    DWORD_PTR result = 0;
    EXPECT_EQ(win32::SendMessageTimeout(0, WM_USER, 0, 0, SMTO_NORMAL, 100, &result), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(win32::SendMessageTimeout(0x7ffffff0, WM_USER, 0, 0, SMTO_NORMAL, 100, &result),
              ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(win32::PostMessage(0x7ffffff0, WM_USER, 0, 0), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(win32::IsWindow(0));

    Seen seen;
    auto window = recordingWindow(win32test::uniqueName("Gone"), "t", &seen);
    const HWND hwnd = window->hwnd();
    EXPECT_TRUE(win32::IsWindow(hwnd));
    EXPECT_EQ(win32::PostMessage(hwnd, WM_COPYDATA, 0, 0), ERROR_MESSAGE_SYNC_ONLY);
    window.reset();
    EXPECT_FALSE(win32::IsWindow(hwnd));
    EXPECT_EQ(win32::SendMessageTimeout(hwnd, WM_USER, 0, 0, SMTO_NORMAL, 100, &result), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(win32::PostMessage(hwnd, WM_USER, 0, 0), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(recordFiles().contains(QString::number(hwnd) + ".window"));
}

TEST_F(MessagesTest, SendFromAnotherThreadWaitsForTheWindowsThreadOrTimesOut)
{
    Seen seen;
    auto window = recordingWindow("Cls", "Title", &seen);
    std::atomic<DWORD> error{~0u};
    DWORD_PTR result = 0;

    std::thread sender([&] { error = win32::SendMessageTimeout(window->hwnd(), WM_USER, 0, 8, SMTO_BLOCK, 10000, &result); });
    const bool answered = qortest::waitUntil([&] { return error != ~0u; }, 10000);
    sender.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(error, ERROR_SUCCESS);
    EXPECT_EQ(result, DWORD_PTR(16));
    EXPECT_EQ(seen.thread, QThread::currentThread());

    // The window's thread does not take messages while it waits in join(): the send times out.
    std::thread blocked([&] { error = win32::SendMessageTimeout(window->hwnd(), WM_USER, 0, 9, SMTO_BLOCK, 100, &result); });
    blocked.join();
    EXPECT_EQ(error, ERROR_TIMEOUT);
    // The message stays queued and is still handled later, as on Windows.
    EXPECT_TRUE(qortest::waitUntil([&] { return seen.lParams.contains(9); }));
}

TEST_F(MessagesTest, WindowDestroyedBeforeHandlingAnswersTheWaitingSender)
{
    Seen seen;
    auto window = recordingWindow("Cls", "Title", &seen);
    const HWND hwnd = window->hwnd();
    std::atomic<DWORD> error{~0u};
    std::thread sender([&] { error = win32::SendMessageTimeout(hwnd, WM_USER, 0, 1, SMTO_BLOCK, 10000, nullptr); });
    // Give the send time to be queued, then drop the window without taking it. No sign of the
    // queueing reaches this thread; a send that comes later meets a gone window, answered alike.
    QThread::msleep(100);
    window.reset();
    sender.join();
    EXPECT_EQ(error, ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_TRUE(seen.messages.isEmpty());
}

TEST_F(MessagesTest, PostsArriveInOrderOnTheWindowsThread)
{
    QThread worker;
    QObject onWorker; // a context for running code on the worker thread
    onWorker.moveToThread(&worker);
    worker.start();
    Seen seen;
    std::unique_ptr<win32::MessageWindow> window;
    // The window goes on its own thread, and the worker that runs its procedure ends, before
    // `seen` is destroyed: also on an early return.
    const auto stopWorker = [&] {
        if (!worker.isRunning())
            return;
        QMetaObject::invokeMethod(&onWorker, [&] { window.reset(); }, Qt::BlockingQueuedConnection);
        worker.quit();
        worker.wait();
    };
    const auto stopOnEveryWayOut = qScopeGuard(stopWorker);
    QMetaObject::invokeMethod(&onWorker, [&] { window = recordingWindow("Cls", "Worker", &seen); },
                              Qt::BlockingQueuedConnection);
    for (int i = 1; i <= 100; ++i)
        ASSERT_EQ(win32::PostMessage(window->hwnd(), WM_USER, 0, i), ERROR_SUCCESS);
    DWORD_PTR result = 0;
    // A send after the posts is answered after them.
    EXPECT_EQ(win32::SendMessageTimeout(window->hwnd(), WM_USER + 1, 0, 1000, SMTO_NORMAL, 5000, &result),
              ERROR_SUCCESS);
    stopWorker();
    ASSERT_EQ(seen.lParams.size(), 101);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen.lParams.at(i), LPARAM(i + 1));
    EXPECT_EQ(seen.thread, &worker);
}

TEST_F(MessagesTest, FindWindowMatchesClassAndTitleWithoutCaseNewestFirst)
{
    const QString cls = win32test::uniqueName("FindCls");
    Seen seen;
    auto older = recordingWindow(cls, "VTMainWindow", &seen);
    auto newer = recordingWindow(cls, "Other", &seen);
    EXPECT_EQ(win32::FindWindow(cls.toUpper(), "vtmainwindow"), older->hwnd());
    EXPECT_EQ(win32::FindWindow(cls, QString()), newer->hwnd());
    EXPECT_EQ(win32::FindWindow(cls, "missing"), HWND(0));
    EXPECT_EQ(win32::FindWindow(cls + "x", QString()), HWND(0));

    newer->setWindowName("Renamed");
    EXPECT_EQ(win32::FindWindow(cls, "Renamed"), newer->hwnd());
    EXPECT_EQ(win32::FindWindow(cls, "Other"), HWND(0));
}

TEST_F(MessagesTest, WidgetsReceiveMessagesInNativeEventAndFollowTheirTitle)
{
    auto widget = std::make_unique<NativeWidget>();
    const QString title = win32test::uniqueName("LMVWindow");
    widget->setWindowTitle(title);
    const HWND hwnd = win32::hwndOf(widget.get());
    ASSERT_NE(hwnd, HWND(0));
    EXPECT_EQ(win32::hwndOf(widget.get()), hwnd);
    EXPECT_EQ(win32::registerWindow(widget.get(), "LMVClass"), hwnd);
    EXPECT_EQ(win32::FindWindow("lmvclass", title), hwnd);

    DWORD_PTR result = 0;
    EXPECT_EQ(win32::SendMessageTimeout(hwnd, WM_USER + 1, 0, 0, SMTO_NORMAL, 1000, &result), ERROR_SUCCESS);
    EXPECT_EQ(widget->lastType, QByteArray("windows_generic_MSG"));
    EXPECT_EQ(widget->lastMessage, UINT(WM_USER + 1));
    EXPECT_EQ(result, DWORD_PTR(77));
    EXPECT_EQ(win32::SendMessageTimeout(hwnd, WM_USER + 2, 0, 0, SMTO_NORMAL, 1000, &result), ERROR_SUCCESS);
    EXPECT_EQ(result, DWORD_PTR(0)); // not handled

    widget->setWindowTitle(title + "-2");
    EXPECT_EQ(win32::FindWindow(QString(), title + "-2"), hwnd);

    EXPECT_EQ(win32::PostMessage(hwnd, WM_USER + 3, 0, 0), ERROR_SUCCESS);
    EXPECT_TRUE(qortest::waitUntil([&] { return widget->lastMessage == WM_USER + 3; }));

    // Unregistered and registered again: a window once more, under a new handle.
    win32::unregisterWindow(widget.get());
    EXPECT_FALSE(win32::IsWindow(hwnd));
    EXPECT_EQ(win32::FindWindow(QString(), title + "-2"), HWND(0));
    const HWND again = win32::registerWindow(widget.get(), "LMVClass");
    ASSERT_NE(again, HWND(0));
    EXPECT_NE(again, hwnd);
    EXPECT_EQ(win32::FindWindow("lmvclass", title + "-2"), again);
    EXPECT_EQ(win32::hwndOf(widget.get()), again);
    EXPECT_EQ(win32::SendMessageTimeout(again, WM_USER + 1, 0, 0, SMTO_NORMAL, 1000, &result), ERROR_SUCCESS);
    EXPECT_EQ(result, DWORD_PTR(77));
    EXPECT_EQ(win32::SendMessageTimeout(hwnd, WM_USER + 1, 0, 0, SMTO_NORMAL, 1000, &result), DWORD(ERROR_INVALID_WINDOW_HANDLE));

    widget.reset();
    EXPECT_FALSE(win32::IsWindow(again));
    EXPECT_EQ(win32::FindWindow(QString(), title + "-2"), HWND(0));
}

// Two processes: this test and the peer program with a registered widget.
class TwoProcesses : public MessagesTest
{
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        m_class = win32test::uniqueName("PeerClass");
        QByteArray ready;
        m_peer = win32test::startPeer(win32test::peerCopy("msgpeer"), {"window", m_class, "VTMainWindow"}, &ready);
        ASSERT_TRUE(ready.startsWith("ready ")) << ready.constData();
        m_hwnd = HWND(ready.mid(6).toUInt());
        ASSERT_NE(m_hwnd, HWND(0));
    }

    QString m_class;
    std::unique_ptr<QProcess> m_peer;
    HWND m_hwnd = 0;
};

TEST_F(TwoProcesses, CopyDataGoesThereAndTheReplyComesBack)
{
    EXPECT_EQ(win32::FindWindow(m_class, "vtmainwindow"), m_hwnd);
    EXPECT_TRUE(win32::IsWindow(m_hwnd));

    Seen seen;
    auto mine = recordingWindow(win32test::uniqueName("Mine"), "LMVWindow", &seen);
    QByteArray payload("{\"cmd\":2000}\0", 13);
    const COPYDATASTRUCT data{2000, DWORD(payload.size()), payload.data()};
    DWORD_PTR result = 0;
    // The peer answers dwData * 1000 + cbData and, while handling it, sends the bytes back to
    // the window in wParam; that message reaches this thread while it waits.
    ASSERT_EQ(win32::SendMessageTimeout(m_hwnd, WM_COPYDATA, WPARAM(mine->hwnd()), data, SMTO_NORMAL, 10000, &result),
              ERROR_SUCCESS);
    EXPECT_EQ(result, DWORD_PTR(2000 * 1000 + 13));
    EXPECT_EQ(seen.messages, QList<UINT>{WM_COPYDATA});
    EXPECT_EQ(seen.dwData, ULONG_PTR(2001));
    EXPECT_EQ(seen.bytes, payload);
    // The message the peer sent back names the peer as its sender, as the kernel knows it.
    EXPECT_EQ(seen.senderPid, m_peer->processId());
    EXPECT_EQ(win32::senderProcessIdOfMessage(), 0);
}

TEST_F(MessagesTest, OwnWindowSearchesSeeNoWindowOfAnotherProcess)
{
    // This process's window first, then another program's of the same class and title: the
    // newer, so the search by class alone answers with the other program's window.
    const QString cls = win32test::uniqueName("OwnCls");
    Seen seen;
    auto mine = recordingWindow(cls, "CapTipWnd", &seen);
    QByteArray ready;
    auto peer = win32test::startPeer(win32test::peerCopy("msgpeer"), {"window", cls, "CapTipWnd"}, &ready);
    ASSERT_TRUE(ready.startsWith("ready ")) << ready.constData();
    const HWND theirs = HWND(ready.mid(6).toUInt());
    ASSERT_EQ(win32::FindWindow(cls, "CapTipWnd"), theirs);

    EXPECT_EQ(win32::findOwnWindow(cls, "CapTipWnd"), mine->hwnd());
    EXPECT_EQ(win32::findOwnWindow(cls.toLower(), QString()), mine->hwnd());
    EXPECT_EQ(win32::findOwnWindow(QString(), "captipwnd"), mine->hwnd());
    auto newer = recordingWindow(cls, "Other", &seen);
    EXPECT_EQ(win32::findOwnWindow(cls, QString()), newer->hwnd()) << "the newest first, as FindWindow";
    QList<HWND> listed;
    win32::enumOwnWindows(
        [](HWND hwnd, LPARAM list) {
            reinterpret_cast<QList<HWND> *>(list)->append(hwnd);
            return BOOL(TRUE);
        },
        LPARAM(&listed));
    EXPECT_FALSE(listed.contains(theirs));
    EXPECT_GE(listed.indexOf(mine->hwnd()), 1);
    EXPECT_EQ(listed.indexOf(newer->hwnd()), listed.indexOf(mine->hwnd()) - 1);

    // Without a window of its own the search finds nothing, though the other program's is there.
    mine.reset();
    newer.reset();
    EXPECT_EQ(win32::findOwnWindow(cls, QString()), HWND(0));
    EXPECT_EQ(win32::FindWindow(cls, QString()), theirs);
    EXPECT_EQ(win32::PostMessage(theirs, win32test::kQuit, 0, 0), ERROR_SUCCESS);
    EXPECT_TRUE(peer->waitForFinished(10000));
}

TEST_F(TwoProcesses, SlowWindowTimesOutWith1460AndTheNextSendStillWorks)
{
    DWORD_PTR result = 0;
    EXPECT_EQ(win32::SendMessageTimeout(m_hwnd, win32test::kSleep, 0, 1500, SMTO_BLOCK, 200, &result), ERROR_TIMEOUT);
    // The late reply to the first send is not taken for the second.
    EXPECT_EQ(win32::SendMessageTimeout(m_hwnd, win32test::kSleep, 0, 0, SMTO_BLOCK, 10000, &result), ERROR_SUCCESS);
    EXPECT_EQ(result, DWORD_PTR(7));
}

TEST_F(TwoProcesses, WindowOfAnEndedProcessGives1400)
{
    EXPECT_EQ(win32::PostMessage(m_hwnd, win32test::kQuit, 0, 0), ERROR_SUCCESS);
    ASSERT_TRUE(m_peer->waitForFinished(5000));
    EXPECT_FALSE(win32::IsWindow(m_hwnd));
    EXPECT_EQ(win32::FindWindow(m_class, QString()), HWND(0));
    EXPECT_EQ(win32::SendMessageTimeout(m_hwnd, WM_USER, 0, 0, SMTO_BLOCK, 1000, nullptr), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(win32::PostMessage(m_hwnd, WM_USER, 0, 0), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(TwoProcesses, RecordOfAKilledProcessIsIgnoredAndRemoved)
{
    ASSERT_TRUE(recordFiles().contains(QString::number(m_hwnd) + ".window"));
    m_peer->kill();
    ASSERT_TRUE(m_peer->waitForFinished(5000));
    EXPECT_EQ(win32::FindWindow(m_class, QString()), HWND(0));
    EXPECT_FALSE(recordFiles().contains(QString::number(m_hwnd) + ".window"));
    EXPECT_EQ(win32::SendMessageTimeout(m_hwnd, WM_USER, 0, 0, SMTO_BLOCK, 1000, nullptr), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(TwoProcesses, SendDuringASendIsHandledUnlessBlocked)
{
    Seen seen;
    auto mine = recordingWindow(win32test::uniqueName("Mine"), "LMVWindow", &seen);
    DWORD_PTR result = 0;
    // The peer sends kAsked(21) back to this thread's window and answers its reply (42) + 1.
    ASSERT_EQ(win32::SendMessageTimeout(m_hwnd, win32test::kCallBack, WPARAM(mine->hwnd()), 21, SMTO_NORMAL, 10000,
                                        &result),
              ERROR_SUCCESS);
    EXPECT_EQ(result, DWORD_PTR(43));
    EXPECT_EQ(seen.messages, QList<UINT>{win32test::kAsked});

    // With SMTO_BLOCK this thread does not take the peer's message while it waits.
    EXPECT_EQ(win32::SendMessageTimeout(m_hwnd, win32test::kCallBack, WPARAM(mine->hwnd()), 1, SMTO_BLOCK, 300, &result),
              ERROR_TIMEOUT);
}

TEST_F(TwoProcesses, PostsFromOneThreadArriveInOrder)
{
    for (int i = 1; i <= 300; ++i)
        ASSERT_EQ(win32::PostMessage(m_hwnd, win32test::kRecord, 0, i), ERROR_SUCCESS);
    DWORD_PTR result = 0;
    ASSERT_EQ(win32::SendMessageTimeout(m_hwnd, win32test::kReport, 0, 0, SMTO_BLOCK, 10000, &result), ERROR_SUCCESS);
    EXPECT_EQ(result, DWORD_PTR(300)); // none misordered, all received
}

TEST_F(TwoProcesses, MalformedInputClosesOnlyThatConnection)
{
    const QJsonObject record = QJsonDocument::fromJson(qortest::readFile(m_runtimeDir + "/msg/"
                                                                        + QString::number(m_hwnd) + ".window"))
                                   .object();
    const QString endpoint = record.value("endpoint").toString();
    ASSERT_FALSE(endpoint.isEmpty());
    for (const QByteArray &garbage : {QByteArray("\xff\xff\xff\xff junk", 9), QByteArray("\0\0\0\x03" "abc", 7)}) {
        QLocalSocket raw;
        raw.connectToServer(endpoint);
        ASSERT_TRUE(raw.waitForConnected(2000));
        raw.write(garbage);
        raw.flush();
        EXPECT_TRUE(qortest::waitUntil([&] { return raw.state() == QLocalSocket::UnconnectedState; }));
    }
    DWORD_PTR result = 0;
    EXPECT_EQ(win32::SendMessageTimeout(m_hwnd, win32test::kSleep, 0, 0, SMTO_BLOCK, 10000, &result), ERROR_SUCCESS);
    EXPECT_EQ(result, DWORD_PTR(7));
}

TEST_F(TwoProcesses, TitleChangeOfTheOtherProcessIsSeen)
{
    ASSERT_EQ(win32::SendMessageTimeout(m_hwnd, win32test::kRename, 0, 5, SMTO_BLOCK, 10000, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(win32::FindWindow(m_class, "renamed-5"), m_hwnd);
    EXPECT_EQ(win32::FindWindow(m_class, "VTMainWindow"), HWND(0));
}

TEST_F(TwoProcesses, TheOwnerOfAWindowIsItsProcess)
{
    DWORD pid = 0;
    EXPECT_EQ(win32::GetWindowThreadProcessId(m_hwnd, &pid), DWORD(m_peer->processId()));
    EXPECT_EQ(pid, DWORD(m_peer->processId()));

    Seen seen;
    auto mine = recordingWindow(win32test::uniqueName("Own"), "Own", &seen);
    EXPECT_EQ(win32::GetWindowThreadProcessId(mine->hwnd(), &pid), DWORD(QCoreApplication::applicationPid()));
    EXPECT_EQ(pid, DWORD(QCoreApplication::applicationPid()));

    pid = 99;
    EXPECT_EQ(win32::GetWindowThreadProcessId(0, &pid), DWORD(0));
    EXPECT_EQ(pid, DWORD(0));
    EXPECT_EQ(win32::GetWindowThreadProcessId(0x7ffffff0, nullptr), DWORD(0));
}
