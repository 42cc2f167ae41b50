/*
 * Checks through a signal spy that the list's current index starts at -1, moves only to a
 * different index of an existing entry, and returns to -1 once a clear has removed the entries.
 */
#include "adapter/mediaplayer/PlayList4QtAV.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(PlayList4QtAV, IndexChangesOnlyInsideTheListAndWhenDifferent)
{
    PlayList4QtAV list;
    QSignalSpy changed(&list, &PlayList4QtAV::currentIndexChanged);
    list.setCurrentIndex(0);
    EXPECT_EQ(list.currentIndex(), -1);

    list.addMedia("http://a/1.mp4");
    list.addMedia("http://a/2.mp4");
    EXPECT_EQ(list.currentMedia(), "") << "no entry is current until an index is set";
    // With two entries the valid indexes are 0 and 1, so these are the nearest values outside.
    for (int index : {-1, 2})
        list.setCurrentIndex(index);
    EXPECT_EQ(changed.count(), 0);

    list.setCurrentIndex(1);
    list.setCurrentIndex(1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(list.currentMedia(), "http://a/2.mp4");

    EXPECT_TRUE(list.clear());
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(list.currentMedia(), "");
    EXPECT_EQ(list.mediaCount(), 0);
}
