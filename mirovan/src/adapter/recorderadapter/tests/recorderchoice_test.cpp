// The choice of recorder from "useZegoRecordFirst", "privacyRecord" and the recorders' readiness,
// and the one switch to a backup recorder.
#include "RecorderFixture.h"

#include "adapter/recorderadapter/OBSRecordAdapter.h"
#include "adapter/recorderadapter/TrtcRecordAdapter.h"
#include "adapter/recorderadapter/ZegoRecordAdapter.h"

using namespace recordertest;

namespace {

class RecorderChoice : public RecorderFixture
{
protected:
    void prepare(const char *zegoFirst, bool privacy, bool zegoReady, bool trtcReady)
    {
        setting("useZegoRecordFirst", QString::fromLatin1(zegoFirst));
        setting("privacyRecord", privacy ? "1" : "0");
        if (zegoReady) {
            installPeer("zegowriter");
            setting("zegorecordappid", "zapp");
            setting("zegorecordsignkey", "zkey");
        }
        if (trtcReady) {
            installPeer("trtcwriter");
            for (const char *key : {"trtcSdkAppId", "trtcAppId", "trtcBizId", "trtcUserId", "trtcUserSig"})
                setting(key, QStringLiteral("v-") + key);
        }
    }
    static QString kind()
    {
        RecordAdapter *current = RecordAdapter::current();
        return current ? QString::fromLatin1(current->metaObject()->className()) : QStringLiteral("none");
    }
};

struct ChoiceRow
{
    const char *zegoFirst;
    bool privacy, zegoReady, trtcReady;
    const char *adapter;
    bool backup;
};

TEST_F(RecorderChoice, EveryRowOfTheChoiceTable)
{
    const ChoiceRow rows[] = {
        {"1", false, true, false, "ZegoRecordAdapter", false},
        {"1", true, true, true, "ZegoRecordAdapter", false},
        {"1", true, false, true, "TrtcRecordAdapter", true},
        {"1", true, false, false, "none", true},
        {"1", false, false, true, "OBSRecordAdapter", true},
        {"0", true, false, true, "TrtcRecordAdapter", false},
        {"0", true, true, false, "ZegoRecordAdapter", true},
        {"0", true, false, false, "none", true},
        {"0", false, true, true, "OBSRecordAdapter", false},
        // Only exactly "1" counts as set.
        {"true", false, true, false, "OBSRecordAdapter", false},
    };
    for (const ChoiceRow &row : rows) {
        SCOPED_TRACE(testing::Message() << row.zegoFirst << " privacy " << row.privacy << " zego " << row.zegoReady
                                        << " trtc " << row.trtcReady);
        fresh();
        prepare(row.zegoFirst, row.privacy, row.zegoReady, row.trtcReady);
        RecordAdapter::initRecordAdapter();
        EXPECT_EQ(kind(), QString::fromLatin1(row.adapter));
        EXPECT_EQ(RecordAdapter::isBackup(), row.backup);
        RecordAdapter *first = RecordAdapter::current();
        RecordAdapter::initRecordAdapter();
        EXPECT_EQ(RecordAdapter::current(), first) << "a second call keeps the adapter";
    }
}

struct SwitchRow
{
    const char *zegoFirst;
    bool privacy, zegoReady, trtcReady;
    bool switched;
    const char *after;
};

TEST_F(RecorderChoice, OneSwitchToTheBackupAtMost)
{
    const SwitchRow rows[] = {
        {"1", false, true, false, true, "OBSRecordAdapter"},
        {"1", true, true, true, true, "TrtcRecordAdapter"},
        // The backup is not ready: the old adapter is gone and none replaces it.
        {"1", true, true, false, false, "none"},
        {"0", false, true, false, true, "ZegoRecordAdapter"},
        {"0", false, false, false, false, "none"},
        {"0", true, true, true, true, "ZegoRecordAdapter"},
        // ZEGO first but not ready: OBS already is the backup, its failure cannot switch.
        {"1", false, false, false, false, "OBSRecordAdapter"},
    };
    for (const SwitchRow &row : rows) {
        SCOPED_TRACE(testing::Message() << row.zegoFirst << " privacy " << row.privacy << " zego " << row.zegoReady
                                        << " trtc " << row.trtcReady);
        fresh();
        prepare(row.zegoFirst, row.privacy, row.zegoReady, row.trtcReady);
        RecordAdapter::initRecordAdapter();
        EXPECT_EQ(RecordAdapter::changeToBackup(), row.switched);
        EXPECT_EQ(kind(), QString::fromLatin1(row.after));
        EXPECT_TRUE(RecordAdapter::isBackup());
        RecordAdapter *after = RecordAdapter::current();
        EXPECT_FALSE(RecordAdapter::changeToBackup()) << "a second switch is refused";
        EXPECT_EQ(RecordAdapter::current(), after);
    }
}

TEST_F(RecorderChoice, ASwitchFromAnAdapterOfAnotherKindIsRefused)
{
    prepare("1", false, true, false);
    RecordAdapter::initRecordAdapter();
    ASSERT_EQ(kind(), QStringLiteral("ZegoRecordAdapter"));
    // The choice was made with ZEGO first; a later change of the setting does not move it.
    setting("useZegoRecordFirst", "0");
    EXPECT_TRUE(RecordAdapter::changeToBackup());
    EXPECT_EQ(kind(), QStringLiteral("OBSRecordAdapter"));
}

struct ParamsRow
{
    const char *sdkAppId, *userSig, *userId, *appId, *bizId, *service, *streamSdkAppId;
    bool ready;
    const char *usedSdkAppId;
};

TEST_F(RecorderChoice, TrtcCredentialsAndTheMediaServiceFallback)
{
    const ParamsRow rows[] = {
        {"s", "sig", "u", "a", "b", "zego", "x", true, "s"},
        {"s", "", "u", "a", "b", "trtc", "x", false, "x"},
        {"", "sig", "u", "a", "b", "trtc", "x", true, "x"},
        {"", "sig", "u", "a", "b", "TRTC", "x", false, ""},
        {"", "sig", "u", "a", "b", "zego", "x", false, ""},
        {"s", "sig", "u", "", "b", "trtc", "x", false, "s"},
        {"s", "sig", "u", "a", "", "trtc", "x", false, "s"},
    };
    installPeer("trtcwriter");
    for (const ParamsRow &row : rows) {
        SCOPED_TRACE(testing::Message() << row.sdkAppId << "/" << row.userSig << "/" << row.service);
        setting("trtcSdkAppId", row.sdkAppId);
        setting("trtcUserSig", row.userSig);
        setting("trtcUserId", row.userId);
        setting("trtcAppId", row.appId);
        setting("trtcBizId", row.bizId);
        setting("streamService", row.service);
        setting("streamSdkAppId", row.streamSdkAppId);
        RecorderParams params;
        EXPECT_EQ(TrtcRecordAdapter::readRecorderParams(params), row.ready);
        EXPECT_EQ(params.sdkAppId, QString::fromLatin1(row.usedSdkAppId));
        EXPECT_EQ(TrtcRecordAdapter::isReadyToStart(), row.ready);
    }
}

TEST_F(RecorderChoice, MissingProgramsOrCredentialsAreNotReady)
{
    setting("zegorecordappid", "zapp");
    setting("zegorecordsignkey", "zkey");
    EXPECT_FALSE(ZegoRecordAdapter::isReadyToStart()) << "no program";
    installPeer("zegowriter");
    EXPECT_TRUE(ZegoRecordAdapter::isReadyToStart());
    setting("zegorecordsignkey", "");
    EXPECT_FALSE(ZegoRecordAdapter::isReadyToStart()) << "no sign key";
    for (const char *key : {"trtcSdkAppId", "trtcAppId", "trtcBizId", "trtcUserId", "trtcUserSig"})
        setting(key, "v");
    EXPECT_FALSE(TrtcRecordAdapter::isReadyToStart()) << "no program";
}

} // namespace
