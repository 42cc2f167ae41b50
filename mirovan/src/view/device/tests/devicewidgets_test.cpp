// The volume popup's silent set, its placement and its close on deactivation, and the style
// sheet reader.
#include "view/device/RyVolumePopupView.h"

#include "utils/stylesheetreader/StyleSheetReader.h"

#include "tests/LogCapture.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// With no media context running, the slider is the popup's only volume store. One spy records
// volume reports, the other the popup's request to hide.
TEST(VolumePopupTest, SetsSilentlyReportsMovesAndClosesWhenDeactivated)
{
    QWidget host;
    host.resize(300, 100);
    auto *anchor = new QWidget(&host);
    anchor->setGeometry(100, 10, 30, 20);
    host.show();
    // The popup deletes itself once deactivated, so the guarded pointer turns null where a raw one
    // would dangle.
    QPointer<RyVolumePopupView> popup = new RyVolumePopupView(&host);
    popup->initUi();
    QSignalSpy changed(popup.data(), &VolumePopupView::signal_volumeChanged);
    QSignalSpy hidden(popup.data(), &VolumePopupView::signal_hide);
    popup->setVolume(40);
    popup->showAt(anchor);
    EXPECT_EQ(popup->volume(), 40);  // no media context: the slider stays
    EXPECT_TRUE(changed.isEmpty());
    const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
    // The popup is 134 wide and centred on the 30 wide anchor, so it starts 52 left of it; its top
    // is 20 + 17 = 37 below the anchor's top.
    EXPECT_EQ(popup->pos(), QPoint(corner.x() - (134 - 30) / 2, corner.y() + 20 + 17));
    popup->slider()->setValue(41);
    popup->slider()->setValue(42);
    EXPECT_EQ(changed.size(), 2);

    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(popup.data(), &deactivate);
    EXPECT_EQ(hidden.size(), 1);
    // Deletion is only posted, and no event loop runs here to carry it out, so the test flushes
    // it.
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
    // The accented letter takes two bytes in UTF-8, so a reader decoding byte by byte would fail
    // the comparisons below.
    file.write(QString("QLabel{color:#fff;} /* é */").toUtf8());
    file.close();
    EXPECT_EQ(StyleSheetReader::instance()->readFile(path), "QLabel{color:#fff;} /* é */");
    EXPECT_EQ(QssLoader::instance()->readQss(path), "QLabel{color:#fff;} /* é */");
    LogCapture log;
    EXPECT_EQ(StyleSheetReader::instance()->readFile(folder.filePath("none.qss")), "");
    EXPECT_EQ(log.messagesWith("StyleSheetReader::readFile: cannot open " + folder.filePath("none.qss")).size(), 1)
        << log.text().toStdString();
    // A failed read must not create the file.
    EXPECT_FALSE(QFile::exists(folder.filePath("none.qss")));
}
