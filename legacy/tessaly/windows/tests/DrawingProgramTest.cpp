// A drawing program that is neither running nor beside the client: nothing is started or ended,
// and the share that asked for it goes on (the window's tests cover starting and finding one).
#include "windows/DrawingProgram.h"

#include <gtest/gtest.h>

using namespace tessaly;

TEST(DrawingProgram, AMissingProgramStartsNothingAndEndsNothing)
{
    DrawingProgram program(QStringLiteral("NoSuchDrawingProgram"));
    EXPECT_FALSE(program.ensureRunning());
    EXPECT_EQ(program.processId(), 0);
    EXPECT_FALSE(program.startedHere());
    program.end();
    EXPECT_EQ(program.processId(), 0);
}
