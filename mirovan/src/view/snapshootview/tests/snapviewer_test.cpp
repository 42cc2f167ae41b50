// The chat picture viewer refuses file names with a folder part; the snapshot menu starts a
// chat snapshot or the QR-code upload once.
#include "view/headview/tests/HeaderFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "view/snapshootview/SnapImageViewer.h"
#include "view/snapshootview/SnappopupMenu.h"

#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class SnapViewerTest : public headertest::HeaderFixture
{
};

TEST_F(SnapViewerTest, AChatFileNameWithAFolderPartIsRefused)
{
    enter("student", "1vsN", 2);
    for (const char *name : {"../../.bashrc", "a/b.png", "a\\b.png", "..", "x..png"}) {
        SnapImageViewer viewer(mainWindow.get(), "http://127.0.0.1:9/pic.png");
        QSignalSpy loaded(&viewer, &SnapImageViewer::signal_loaded);
        viewer.showImage("http://127.0.0.1:9/pic.png", name, 10, 10);
        ASSERT_EQ(loaded.count(), 1) << name;
        EXPECT_FALSE(loaded.first().first().toBool()) << name;
    }
    EXPECT_TRUE(SnapImageViewer::isSafeFileName("s1_1700000000000.jpg"));
}

TEST_F(SnapViewerTest, TheMenuStartsAChatSnapshotOnce)
{
    enter("student", "1vs1", 2);
    SnappopupMenu menu(mainWindow.get());
    menu.setPopupWidth(138);
    menu.setPopupHeight(84);
    menu.initPopupStyle();
    QSignalSpy snapshot(NotificationCenter::instance(), &NotificationCenter::signal_takeSnapshot);
    QSignalSpy scan(NotificationCenter::instance(), &NotificationCenter::signal_scanuploadshot);
    auto *normal = menu.findChild<QPushButton *>("normalSnapButton");
    auto *upload = menu.findChild<QPushButton *>("scanUploadButton");
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(normal->text(), "Snapshot");
    normal->click();
    ASSERT_EQ(snapshot.count(), 1);
    EXPECT_EQ(snapshot.first().first().toString(), "im");
    EXPECT_FALSE(upload->isEnabled());
    upload->click();
    EXPECT_EQ(scan.count(), 0) << "disabled after the first use";
}

} // namespace
