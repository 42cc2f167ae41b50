/*
 * Checks the Win32 monitor, metrics and cursor calls against values the test sets itself. The
 * first rectangle given to setWorkAreaForTesting comes back as the work area and the second as the
 * whole screen, so heights of 1040 and 1080 tell the two apart. The closing call with empty
 * rectangles keeps that screen from staying set for later tests.
 */
#include "win/Monitor.h"
#include "win/Window.h"

#include <QRect>

#include <gtest/gtest.h>

namespace {

TEST(Monitor, WorkAreaScreenAndCursorFollowWhatTheTestSet)
{
    legacy::setWorkAreaForTesting(QRect(0, 0, 1920, 1040), QRect(0, 0, 1920, 1080));
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.bottom, 1040);
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(0, MONITOR_DEFAULTTONEAREST), &info));
    EXPECT_EQ(info.rcMonitor.bottom, 1080);
    EXPECT_EQ(info.rcWork.right, 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
    legacy::setCursorPosForTesting(POINT{12, 34});
    POINT at;
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 12);
    EXPECT_NE(LoadCursorW(nullptr, IDC_HAND), nullptr);
    // SetCursor returns the cursor it replaces, so null here relies on no cursor having been set
    // earlier.
    EXPECT_EQ(SetCursor(LoadCursorW(nullptr, IDC_HAND)), nullptr);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    legacy::setWorkAreaForTesting(QRect(), QRect());
}

} // namespace

TEST(Monitor, CursorsByNameAndProgramResources)
{
    EXPECT_NE(::LoadCursorW(nullptr, IDC_NO), nullptr);
    EXPECT_NE(::LoadCursorW(nullptr, IDC_NO), ::LoadCursorW(nullptr, IDC_ARROW));
    // This program has no cursor pictures: a number without one, and a name, give nothing.
    EXPECT_EQ(::LoadCursorW(nullptr, MAKEINTRESOURCEW(129)), nullptr);
    EXPECT_EQ(::LoadCursorW(nullptr, L"pen.cur"), nullptr);
}
