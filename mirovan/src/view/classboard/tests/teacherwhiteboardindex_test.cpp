// New whiteboard pages of a class entered again continue after the page names the local store
// kept for that class, so that no earlier page is reused.
#include "TeacherBoardFixture.h"

#include "model/serialization/serializationCenter.h"

#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

class TeacherWhiteboardIndexTest : public TeacherBoardFixture
{
protected:
    // The teacher enters class c1 whose store already holds that start index; the store's class
    // load has ended before the index is written, so that the load cannot replace it.
    void joinWithStoredStartIndex(int index)
    {
        startClassClient(QStringLiteral("teacher"));
        ASSERT_NO_FATAL_FAILURE(enterAndJoin(2, "1vsN", {}, [this, index] {
            ASSERT_NO_FATAL_FAILURE(startLocalStore());
            serializationCenter *store = serializationCenter::instance();
            store->setClassIdentity(QStringLiteral("0"), QStringLiteral("c1"));
            store->setWhiteBoardStartIndex(index);
            ASSERT_EQ(store->whiteboardStartIndex(), index);
        }));
        setInRoom(true);
        ASSERT_NO_FATAL_FAILURE(startSession("teacher"));
    }
};

} // namespace

TEST_F(TeacherWhiteboardIndexTest, NewPagesContinueAfterTheStoredStartIndex)
{
    ASSERT_NO_FATAL_FAILURE(joinWithStoredStartIndex(5));
    // The join's own load read the index back from the database.
    EXPECT_EQ(serializationCenter::instance()->whiteboardStartIndex(), 5);
    ASSERT_TRUE(waitForFrontDocument(QStringLiteral("0.blank")));
    board()->newWhiteBoard();
    ASSERT_TRUE(waitForFrontDocument(QStringLiteral("6.blank")));
    board()->newWhiteBoard();
    ASSERT_TRUE(waitForFrontDocument(QStringLiteral("7.blank")));
}

TEST_F(TeacherWhiteboardIndexTest, WithoutAStoredIndexTheFirstNewPageIsOne)
{
    ASSERT_NO_FATAL_FAILURE(joinWithStoredStartIndex(0));
    ASSERT_TRUE(waitForFrontDocument(QStringLiteral("0.blank")));
    board()->newWhiteBoard();
    ASSERT_TRUE(waitForFrontDocument(QStringLiteral("1.blank")));
}
