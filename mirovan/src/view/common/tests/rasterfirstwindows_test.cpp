/*
 * Checks a phase in which Qt is forced to raster widgets: begin opens it, end closes it and runs
 * the work given to begin, and hostGlContent treats a view by whether its window was made inside
 * the phase.
 */
#include "view/common/RasterFirstWindows.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

TEST(RasterFirstWindows, ThePhaseEndsOnceAndItsWorkRunsAtItsEnd)
{
    int beforeGl = 0;
    RasterFirstWindows::begin([&] { ++beforeGl; });
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets));
    EXPECT_EQ(beforeGl, 0);
    RasterFirstWindows::end();
    // The phase is already over here; the count of 1 below shows that the work is not run a second
    // time.
    RasterFirstWindows::end();
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets));
    EXPECT_EQ(beforeGl, 1);
}

TEST(RasterFirstWindows, OnlyAWindowMadeInThePhaseGivesItsGlContentAWindowOfItsOwn)
{
    RasterFirstWindows::begin(nullptr);
    QWidget early;
    auto *earlyView = new QWidget(&early);
    early.show();
    // show creates the native window, so early has to be shown before end for its surface to be
    // raster.
    ASSERT_EQ(early.windowHandle()->surfaceType(), QSurface::RasterSurface);
    RasterFirstWindows::end();

    QWidget late;
    auto *lateView = new QWidget(&late);
    late.show();
    EXPECT_TRUE(RasterFirstWindows::hostGlContent(earlyView));
    EXPECT_FALSE(RasterFirstWindows::hostGlContent(earlyView)) << "it has one already";
    EXPECT_FALSE(RasterFirstWindows::hostGlContent(lateView));
    EXPECT_TRUE(earlyView->testAttribute(Qt::WA_NativeWindow));
    ASSERT_TRUE(earlyView->windowHandle());
    EXPECT_FALSE(lateView->testAttribute(Qt::WA_NativeWindow));
}
