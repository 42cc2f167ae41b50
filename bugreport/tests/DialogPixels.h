#pragma once
// What a picture of the error dialog shows wherever it was taken: the two bands on either side
// of the split line and the icon's orange disc.
#include "WarningDialog.h"

#include <QColor>
#include <functional>
#include <gtest/gtest.h>

// `at` gives the colour at a point of the dialog's client area.
inline void expectBandsAndIcon(const WarningDialog &dialog, int splitLine, const std::function<QColor(int, int)> &at)
{
    EXPECT_EQ(at(dialog.width() - 4, 4), QColor(230, 238, 245));
    EXPECT_EQ(at(dialog.width() - 4, splitLine - 1), QColor(230, 238, 245));
    EXPECT_EQ(at(4, splitLine), QColor(216, 226, 235));
    EXPECT_EQ(at(4, dialog.height() - 2), QColor(216, 226, 235));
    // The disc, at the middle of the icon's 64 pixels, which are drawn at the icon area's origin.
    const QRect icon = dialog.dialogRect(18, 18, 56, 50);
    const QColor disc = at(icon.x() + 10, icon.y() + 32);
    EXPECT_GT(disc.red(), 200);
    EXPECT_LT(disc.blue(), 100);
}
