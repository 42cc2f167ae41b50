// The reconnect watch of the channel and whiteboard connections, and the command switch.
#include "controller/connectstatehandler/CommandController.h"
#include "controller/connectstatehandler/ConnectStateHandler.h"

#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "tests/ContextFixture.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/common/ToastTipManager.h"
#include "view/common/toasttip/TipBarBase.h"

#include <QCoreApplication>
#include <QLabel>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace contexttest;

namespace {

// Records each value of signal_net_disconnect in order, so the tests can compare the whole
// sequence. The handler is a singleton that outlives each test, hence the reset() both before and
// after.
class ConnectStateHandlerTest : public ContextFixture
{
protected:
    ConnectStateHandler *handler = ConnectStateHandler::instance();
    std::unique_ptr<MainWindow> mainWindow;
    QList<bool> disconnects;
    QMetaObject::Connection connection;

    void SetUp() override
    {
        ContextFixture::SetUp();
        mainWindow = std::make_unique<MainWindow>();
        mainWindow->resize(1000, 600);
        // Toasts appear once a class board has attached the manager to its window.
        ToastTipManager::instance()->attach(mainWindow.get(), 0, 0);
        ToastTipManager::instance()->setReady();
        handler->reset();
        // The lambda captures the fixture and has no receiver object that would end the
        // connection, so TearDown() must disconnect it before the fixture dies.
        connection = QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_net_disconnect,
                                      [this](bool down) { disconnects.append(down); });
        start();
        signIn(QStringLiteral("student"));
        enterClass({{"id", "c1"}, {"status", 1}});
    }
    void TearDown() override
    {
        QObject::disconnect(connection);
        handler->reset();
        ToastTipManager::instance()->reset();
        mainWindow.reset();
        ContextFixture::TearDown();
    }

    int openToasts() const
    {
        // No event loop runs in the tests, so toasts waiting for deleteLater() are deleted here
        // first; otherwise they could still be found as children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<TipBarBase *> tips = mainWindow->findChildren<TipBarBase *>();
        return int(std::count_if(tips.begin(), tips.end(), [](TipBarBase *tip) { return !tip->isHidden(); }));
    }
};

// The channel returns first while the whiteboard is still down: no false is sent and the toast
// stays. The whiteboard's return then sends the single false and closes the toast.
TEST_F(ConnectStateHandlerTest, AllConnectionsMustBeBackBeforeTheAllClear)
{
    handler->start();
    handler->onChannelDisconnect();
    EXPECT_EQ(openToasts(), 1);
    handler->onVirovovuDisconnect();
    handler->onChannelReconnect();
    EXPECT_EQ(disconnects, QList<bool>({true, true}));
    EXPECT_EQ(openToasts(), 1);
    handler->onVirovovuReconnect();
    EXPECT_EQ(disconnects, QList<bool>({true, true, false}));
    EXPECT_EQ(openToasts(), 0);
    // Coming back twice announces nothing more.
    handler->onVirovovuReconnect();
    handler->onChannelReconnect();
    EXPECT_EQ(disconnects.size(), 3);
}

TEST_F(ConnectStateHandlerTest, AWhiteboardDropHasNoToast)
{
    handler->start();
    handler->onVirovovuDisconnect();
    EXPECT_EQ(disconnects, QList<bool>({true}));
    EXPECT_EQ(openToasts(), 0);
    handler->onVirovovuReconnect();
    EXPECT_EQ(disconnects, QList<bool>({true, false}));
}

TEST_F(ConnectStateHandlerTest, DropsBeforeTheStartOnlyLog)
{
    // onChannelDisconnect() logs before it checks for the start, so its line appears although the
    // drop is ignored.
    qortest::LogCapture log;
    handler->onChannelDisconnect();
    handler->onVirovovuDisconnect();
    handler->onChannelReconnect();
    EXPECT_TRUE(log.contains("ConnectStateHandler::onChannelDisconnect"));
    EXPECT_TRUE(disconnects.isEmpty());
    EXPECT_EQ(openToasts(), 0);
    // The drops before the start are not remembered.
    handler->start();
    handler->onChannelReconnect();
    EXPECT_TRUE(disconnects.isEmpty());
}

TEST_F(ConnectStateHandlerTest, OneToastPerDropAndNoneAfterTheClass)
{
    handler->start();
    handler->onChannelDisconnect();
    // A second drop without a return between sends true again but opens no second toast.
    handler->onChannelDisconnect();
    EXPECT_EQ(openToasts(), 1);
    EXPECT_EQ(disconnects, QList<bool>({true, true}));
    // reset() closes the toast without sending a signal, so the next drop below brings the list to
    // three entries, not four.
    handler->reset();
    EXPECT_EQ(openToasts(), 0);

    // Status 3 makes the class count as ended, which suppresses the toast but not the signal.
    context()->getCurrentClass()->setStatus(3);
    handler->start();
    handler->onChannelDisconnect();
    EXPECT_EQ(openToasts(), 0);
    EXPECT_EQ(disconnects, QList<bool>({true, true, true}));
    // The all-clear does not depend on a toast having been open.
    handler->onChannelReconnect();
    EXPECT_EQ(disconnects.last(), false);
}

TEST_F(ConnectStateHandlerTest, StartClosesAnOpenToast)
{
    handler->start();
    handler->onChannelDisconnect();
    EXPECT_EQ(openToasts(), 1);
    // A repeated start() closes the toast left from the earlier drop.
    handler->start();
    EXPECT_EQ(openToasts(), 0);
}

TEST(CommandController, EmitsOnlyOnChange)
{
    CommandController controller;
    QList<bool> changes;
    QObject::connect(&controller, &CommandController::signal_enabledChanged, [&](bool on) { changes.append(on); });
    EXPECT_FALSE(controller.isEnabled());
    // The switch starts disabled, so this call changes nothing; of the four calls only the second
    // and the fourth emit.
    controller.setEnabled(false);
    controller.setEnabled(true);
    controller.setEnabled(true);
    controller.setEnabled(false);
    EXPECT_EQ(changes, QList<bool>({true, false}));
}

} // namespace
