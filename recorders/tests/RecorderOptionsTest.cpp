// The recorder command line: every position is an option name, values are read in their turn,
// later options replace earlier ones, numbers that are not numbers read as 0.
#include "RecorderOptions.h"

#include <gtest/gtest.h>

namespace {

struct Row
{
    QStringList arguments; // after the program's own name
    QString startMode;
    QString hostName;
    quintptr hostHandle;
    QString dataPath;
    int audioSampleRate;
    int businessType;
};

} // namespace

TEST(RecorderOptions, ReadsEveryPositionAsAnOptionName)
{
    const QString folder = QStringLiteral("/opt/qor");
    const Row rows[] = {
        // Nothing given: the defaults, the program's folder as data path.
        {{}, "", "", 0, folder, 48000, 2},
        {{"-lmv", "-hostName", "LMVWindow", "-hostHandle", "77", "-datapath", "/data"}, "-lmv", "LMVWindow", 77, "/data",
         48000, 2},
        // The later mode decides.
        {{"-test", "-lmv"}, "-lmv", "", 0, folder, 48000, 2},
        {{"-lmv", "-test"}, "-test", "", 0, folder, 48000, 2},
        // A value is compared in its turn: it is the host name and the start mode.
        {{"-hostName", "-test"}, "-test", "-test", 0, folder, 48000, 2},
        // A later occurrence replaces an earlier one; an option at the last position is ignored.
        {{"-hostName", "a", "-hostName", "b", "-hostHandle", "5", "-hostHandle"}, "", "b", 5, folder, 48000, 2},
        // Not a number reads as 0, a handle included.
        {{"-hostHandle", "abc", "-audioSampleRate", "fast", "-businessType", "x"}, "", "", 0, folder, 0, 0},
        {{"-hostHandle", "-1", "-audioSampleRate", "16000", "-businessType", "7"}, "", "", 0, folder, 16000, 7},
    };
    for (const Row &row : rows) {
        const QStringList arguments = QStringList{QStringLiteral("/opt/qor/zegowriter")} + row.arguments;
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const recorder::RecorderOptions o = recorder::RecorderOptions::parse(arguments, folder);
        EXPECT_EQ(o.startMode, row.startMode);
        EXPECT_EQ(o.hostName, row.hostName);
        EXPECT_EQ(quintptr(o.hostHandle), row.hostHandle);
        EXPECT_EQ(o.dataPath, row.dataPath);
        EXPECT_EQ(o.audioSampleRate, row.audioSampleRate);
        EXPECT_EQ(o.businessType, row.businessType);
    }
}

TEST(RecorderOptions, TakesTheMediaServiceValuesAsTheyStand)
{
    const recorder::RecorderOptions o = recorder::RecorderOptions::parse(
        {"trtcwriter", "-sdkAppId", "1400", "-signKey", "c2ln", "-userId", "u1", "-appId", "a1", "-bizId", "b1"},
        QStringLiteral("/opt/qor"));
    EXPECT_EQ(o.sdkAppId, "1400");
    EXPECT_EQ(o.signKey, "c2ln");
    EXPECT_EQ(o.userId, "u1");
    EXPECT_EQ(o.appId, "a1");
    EXPECT_EQ(o.bizId, "b1");
}
