#include "kmrecordserver/VantorProxy.h"

#include "win32/msg/MessageWindow.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(VantorProxy, ExitCommandReachesTheGatewayWindowOrIsDroppedWithoutOne)
{
    QTemporaryDir runtime;
    qputenv("QOR_RUNTIME_DIR", runtime.path().toUtf8());
    EXPECT_FALSE(VantorProxy::instance()->sendCommand(VantorProxy::kExitCommand, "eixt"));

    ULONG_PTR kind = 0;
    QByteArray bytes;
    win32::MessageWindow gateway("VantorWindowClass", "VTMainWindow", [&](MSG *msg, LRESULT *result) {
        if (msg->message != WM_COPYDATA)
            return false;
        const auto *copy = reinterpret_cast<const COPYDATASTRUCT *>(msg->lParam);
        kind = copy->dwData;
        bytes = QByteArray(static_cast<const char *>(copy->lpData), int(copy->cbData));
        *result = 1;
        return true;
    });
    EXPECT_TRUE(VantorProxy::instance()->sendCommand(VantorProxy::kExitCommand, "eixt"));
    EXPECT_EQ(kind, 2000u);
    EXPECT_EQ(bytes, QByteArray("eixt"));
}
