// The client's camera preview is the linked recorder library's: installed, a preview is made and
// its start reaches the library (which refuses a missing camera), where before it was refused.
#include "app/CTessalyApp.h"
#include "media/RecorderPreview.h"

#include <gtest/gtest.h>

using namespace tessaly;

TEST(RecorderPreviewInstall, TheClientsPreviewIsTheRecorderLibrarys)
{
    RecorderPreview::install({});
    EXPECT_EQ(RecorderPreview::create(), nullptr) << "nothing installed, nothing made";

    installRecorderPreview();
    void *preview = RecorderPreview::create();
    ASSERT_NE(preview, nullptr);
    // No such camera: one of the library's own failure codes (-10 to -80), not the missing entry
    // point's -1.
    const int result = RecorderPreview::start(preview, 99, HWND(0), RECT{1, 1, 241, 181});
    EXPECT_LE(result, -10);
    EXPECT_GE(result, -80);
    RecorderPreview::close(preview);
    RecorderPreview::install({});
}
