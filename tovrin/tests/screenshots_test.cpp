// The window in both languages, saved for people to look at (under Xvfb through the screenshot
// test) and checked by its pixels.
#include "TestSupport.h"
#include "ui/UpgradeDialog.h"

#include <QApplication>
#include <QImage>
#include <QTranslator>

#include <gtest/gtest.h>

TEST(Screenshots, UpgradeWindowInChineseAndEnglish)
{
    for (const char *lang : {"cn", "en"}) {
        SCOPED_TRACE(lang);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QStringLiteral(":/translations/tovrin_%1.qm").arg(lang)));
        QCoreApplication::installTranslator(&translator);

        ui::UpgradeDialog running;
        running.setProgress(40);
        running.show();
        // A round trip to the display: each size the window asked for is confirmed and taken,
        // the show's before the result's, so no older confirmation lands after the grab.
        QGuiApplication::sync();
        const QImage progress = running.grab().toImage();
        EXPECT_EQ(progress.size(), QSize(310, 200));
        EXPECT_EQ(progress.pixelColor(5, 5), QColor(236, 236, 236)); // the window's background
        EXPECT_EQ(progress.pixelColor(20, 190).rgb(), QColor(236, 236, 236).rgb());
        // The bar's filled part (40 % of its 200 pixels from x 55) is green, the rest grey.
        bool green = false, grey = false;
        for (int y = 0; y < progress.height(); ++y) {
            green = green || progress.pixelColor(70, y) == QColor(0x56, 0xc8, 0xb4);
            grey = grey || progress.pixelColor(240, y) == QColor(0x97, 0x94, 0x88);
        }
        EXPECT_TRUE(green);
        EXPECT_TRUE(grey);
        qortest::saveArtefact(progress, QStringLiteral("tovrin_progress_%1").arg(lang));

        running.showUpgradeResult(true);
        QGuiApplication::sync();
        const QImage result = running.grab().toImage();
        EXPECT_EQ(result.size(), QSize(310, 180));
        // The result button is the green one, 270 x 40, centred.
        EXPECT_EQ(result.pixelColor(155 - 130, 180 - 25 - 5), QColor(0x56, 0xc8, 0xb4));
        qortest::saveArtefact(result, QStringLiteral("tovrin_result_%1").arg(lang));
        QCoreApplication::removeTranslator(&translator);
    }
}
