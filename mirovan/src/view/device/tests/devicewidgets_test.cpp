// The level bars (read back by pixels), the volume popup's silent set, its placement and its
// close on deactivation, and the style sheet reader.
#include "view/device/RyVolumePopupView.h"
#include "view/device/VolumeIndication.h"

#include "utils/stylesheetreader/StyleSheetReader.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor kLit(95, 162, 238);
const QColor kUnlit(210, 214, 217);

// The colour of each bar's first column in the widget's picture.
QList<QColor> barColours(VolumeIndication &bars, int first, int step)
{
    const QImage picture = bars.grab().toImage();
    QList<QColor> colours;
    for (int x = first; x < picture.width(); x += step)
        colours << QColor(picture.pixel(x, picture.height() / 2));
    return colours;
}

} // namespace

TEST(VolumeIndicationTest, LightsTheFirstBarsInProportionToTheLevel)
{
    VolumeIndication bars;
    bars.resize(40, 10);
    bars.show();
    EXPECT_EQ(bars.barCount(), 11);
    struct Case
    {
        int level;
        int lit;
    };
    for (const Case &c : QList<Case>{{0, 0}, {50, 5}, {100, 11}}) {
        bars.setLevel(c.level);
        EXPECT_EQ(bars.litCount(), c.lit) << c.level;
        const QList<QColor> colours = barColours(bars, 0, 4);
        ASSERT_EQ(colours.size(), 10);  // the eleventh line lies on the right edge, outside
        for (int i = 0; i < colours.size(); ++i)
            EXPECT_EQ(colours.at(i), i < c.lit ? kLit : kUnlit) << c.level << " bar " << i;
    }
}

TEST(VolumeIndicationTest, WideBarsUseTheColoursSet)
{
    VolumeIndication bars;
    bars.setStyle(1);
    bars.setColors(Qt::red, Qt::darkGray);
    bars.resize(40, 10);
    bars.show();
    EXPECT_EQ(bars.barCount(), 6);
    bars.setLevel(50);
    const QList<QColor> colours = barColours(bars, 2, 9);
    ASSERT_GE(colours.size(), 4);
    EXPECT_EQ(colours.at(0), QColor(Qt::red));
    EXPECT_EQ(colours.at(2), QColor(Qt::red));
    EXPECT_EQ(colours.at(3), QColor(Qt::darkGray));
}

TEST(VolumePopupTest, SetsSilentlyReportsMovesAndClosesWhenDeactivated)
{
    QWidget host;
    host.resize(300, 100);
    auto *anchor = new QWidget(&host);
    anchor->setGeometry(100, 10, 30, 20);
    host.show();
    QPointer<RyVolumePopupView> popup = new RyVolumePopupView(&host);
    popup->initUi();
    QSignalSpy changed(popup.data(), &VolumePopupView::signal_volumeChanged);
    QSignalSpy hidden(popup.data(), &VolumePopupView::signal_hide);
    popup->setVolume(40);
    popup->showAt(anchor);
    EXPECT_EQ(popup->volume(), 40);  // no media context: the slider stays
    EXPECT_TRUE(changed.isEmpty());
    const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(popup->pos(), QPoint(corner.x() - (134 - 30) / 2, corner.y() + 20 + 17));
    popup->slider()->setValue(41);
    popup->slider()->setValue(42);
    EXPECT_EQ(changed.size(), 2);

    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(popup.data(), &deactivate);
    EXPECT_EQ(hidden.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

TEST(StyleSheetReaderTest, ReadsFilesAndGivesNothingForAMissingOne)
{
    EXPECT_EQ(StyleSheetReader::instance(), StyleSheetReader::instance());
    QTemporaryDir folder;
    const QString path = folder.filePath("a.qss");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString("QLabel{color:#fff;} /* é */").toUtf8());
    file.close();
    EXPECT_EQ(StyleSheetReader::instance()->readFile(path), "QLabel{color:#fff;} /* é */");
    EXPECT_EQ(QssLoader::readQss(path), "QLabel{color:#fff;} /* é */");
    EXPECT_EQ(StyleSheetReader::instance()->readFile(folder.filePath("none.qss")), "");
    EXPECT_FALSE(QFile::exists(folder.filePath("none.qss")));
}
