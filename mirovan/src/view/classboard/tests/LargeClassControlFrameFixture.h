#pragma once
// The student's board joined to a large class in progress: its control frame over the core video.
// Skips where the join does not make a large class.
#include "view/classboard/tests/StudentBoardFixture.h"

#include "view/common/FrameBase.h"

#include <gtest/gtest.h>

namespace studentboardtest {

class LargeClassControlFrameTest : public StudentClassBoardTest
{
protected:
    void SetUp() override
    {
        StudentClassBoardTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(joinClass(QStringLiteral("student"), 2, "largeClass"));
        if (context()->getClassMode() != 3)
            GTEST_SKIP() << "not a large class here";
        frame = board()->largeClassControlFrame();
        ASSERT_NE(frame, nullptr);
        core = board()->coreVideoFrame();
        ASSERT_NE(core, nullptr);
    }

    FrameBase *frame = nullptr;
    QFrame *core = nullptr;
};

} // namespace studentboardtest
