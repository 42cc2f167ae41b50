#pragma once
// A running SDK over a freshly reset stand-in engine for each test.
#include "media/engine/MediaEngine.h"
#include "media/qormedia/QorMediaSdk.h"

#include <gtest/gtest.h>

class SdkFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mediaengine::Control::reset();
        ASSERT_TRUE(QorMediaSdk::InitMediaSdk());
    }
    void TearDown() override
    {
        QorMediaSdk::UnInitMediaSdk();
        mediaengine::Control::reset();
    }
};
