// Windows that delete themselves with their window, opened the client's way while the skin file
// each needs is missing: the opening fails with the skin's error logged, and the window object,
// already gone with its destroyed window, is not deleted a second time.
#include "dialogs/CMonitorContainerWnd.h"
#include "dialogs/CSettingWnd.h"
#include "dialogs/CTQMessageBox.h"

#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"

#include "TestSupport.h"
#include "Win32TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;

namespace {

class OwnerWnd : public WindowImplBase
{
protected:
    CDuiString GetSkinFile() override { return CDuiString(L"<Window size=\"900,700\"><VerticalLayout/></Window>"); }
    LPCTSTR GetWindowClassName() const override { return L"__qorMissingSkinOwner__"; }
};

// The client's skin folder copied without one of its files.
bool copySkinWithout(const QString &target, const QString &missing)
{
    const QDir source(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin"));
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = source.relativeFilePath(it.next());
        if (relative == missing)
            continue;
        const QString copy = target + "/" + relative;
        if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(it.filePath(), copy))
            return false;
    }
    return true;
}

class MissingSkinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        ASSERT_NE(owner.Create(0, L"Owner", UI_WNDSTYLE_FRAME, 0), 0u);
    }
    void TearDown() override
    {
        ::DestroyWindow(owner);
        duitest::settle();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
    }
    OwnerWnd owner;
};

TEST_F(MissingSkinTest, ASelfDeletingWindowWithoutItsSkinFailsOnceAndCleanly)
{
    const struct
    {
        const char *missing;
        // Opens the window the client's way; true when the opening reported its failure.
        std::function<bool(HWND owner)> open;
    } cases[] = {
        {"Skin/SettingWnd.xml", [](HWND owner) { return showSettingPage(owner, 1) == 0; }},
        {"Skin/TQMessageBox.xml", [](HWND owner) { return showTQMessageBox(owner, "Hello", "Caption", 0) == 0; }},
        {"Skin/LiveAVWnd.xml",
         [](HWND owner) {
             auto *monitor = new CMonitorContainerWnd; // deletes itself with its window
             if (!CWindowWnd::CreateOrDelete(monitor, owner, L"MonitorContainerWnd",
                                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 160,
                                             560))
                 return false;
             UserInfo user;
             user.userId = 10;
             user.role = 132;
             monitor->addMonitor(user);
             const bool failed = monitor->count() == 0;
             ::DestroyWindow(*monitor);
             return failed;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.missing);
        QTemporaryDir skin;
        ASSERT_TRUE(copySkinWithout(skin.path(), c.missing));
        CPaintManagerUI::SetResourcePath(skin.path().toStdWString().c_str());
        qortest::LogCapture log;
        EXPECT_TRUE(c.open(owner));
        duitest::settle();
        EXPECT_TRUE(log.contains("cannot load the skin")) << log.text().toStdString();
        EXPECT_TRUE(::IsWindow(owner));
    }
}

} // namespace
