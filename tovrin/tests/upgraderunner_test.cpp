// The upgrade runner without a run: how download and command progress fill its window's bar, and
// the slots and bases its meta-object (and the silent runner's, on the same machine) answers with.
#include "runner/SilentRunner.h"
#include "runner/UpgradeRunner.h"
#include "ui/UpgradeDialog.h"

#include <QMetaMethod>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A runner placed in one state with its window, without a description or an application.
class PlacedRunner : public runner::UpgradeRunner
{
public:
    PlacedRunner(int weight, int state)
    {
        createDialog();
        mainPackageWeight = weight;
        currentState = state;
    }
};

} // namespace

TEST(UpgradeRunner, ProgressSharesTheBarBetweenTheMainAndTheThirdpartyPackage)
{
    enum Kind { Download, Commands };
    struct Case
    {
        const char *name;
        int weight; // 100 alone, 30 with a thirdparty package
        int state;
        Kind kind;
        qint64 done;
        qint64 total;
        int expected;
    };
    const Case cases[] = {
        {"half of the full package's download", 100, runner::DownloadFullPackage, Download, 1, 2, 30},
        {"the whole download fills sixty", 100, runner::DownloadFullPackage, Download, 2, 2, 60},
        {"a value between steps is truncated", 100, runner::DownloadFullPackage, Download, 1, 7, 8},
        {"half of the full package's commands", 100, runner::UpgradeFullPackage, Commands, 1, 2, 80},
        {"all commands fill the bar", 100, runner::UpgradeFullPackage, Commands, 2, 2, 100},
        {"the upgrade package's download with a thirdparty one", 30, runner::DownloadUpgradePackage, Download, 2, 2, 18},
        {"the main commands with a thirdparty one start at eighteen", 30, runner::UpgradeUpgradePackage, Commands, 0, 4, 18},
        {"the main commands with a thirdparty one end at thirty", 30, runner::UpgradeFullPackage, Commands, 4, 4, 30},
        {"the thirdparty download starts at thirty", 30, runner::DownloadThirdpartyPackage, Download, 0, 4, 30},
        {"the thirdparty download ends at seventy-two", 30, runner::DownloadThirdpartyPackage, Download, 4, 4, 72},
        {"the thirdparty commands end at a hundred", 30, runner::UpgradeThirdpartyPackage, Commands, 4, 4, 100},
        {"a download of unknown size", 100, runner::DownloadFullPackage, Download, 5, 0, 0},
        {"a download of negative size", 100, runner::DownloadFullPackage, Download, 5, -1, 0},
        {"a package without commands", 100, runner::UpgradeFullPackage, Commands, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlacedRunner runner(c.weight, c.state);
        if (c.kind == Download)
            runner.onDownloadProgress(c.done, c.total);
        else
            runner.onCommandsProgress(int(c.done), int(c.total));
        EXPECT_EQ(runner.upgradeDialog()->progress(), c.expected);
    }
}

// The upgrade and the silent runner share their machine; each answers as a runner of its own.
TEST(UpgradeRunner, SevenSlotsInOrderAndBothDelegatesAnswerACast)
{
    struct Case
    {
        const char *className;
        std::function<std::unique_ptr<runner::MainRunner>()> make;
        const char *ownSlot;
    };
    const Case cases[] = {
        {"runner::UpgradeRunner", [] { return std::make_unique<runner::UpgradeRunner>(); }, "onActiveDialog()"},
        {"runner::SilentRunner", [] { return std::make_unique<runner::SilentRunner>(); }, "onShowDialog()"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        const std::unique_ptr<runner::MainRunner> runner = c.make();
        const QMetaObject &meta = *runner->metaObject();
        EXPECT_STREQ(meta.className(), c.className);
        QStringList names;
        for (int i = runner::MainRunner::staticMetaObject.methodCount(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            EXPECT_EQ(method.methodType(), QMetaMethod::Slot) << method.methodSignature().constData();
            EXPECT_EQ(method.access(), QMetaMethod::Public) << method.methodSignature().constData();
            names << QString::fromLatin1(method.methodSignature());
        }
        EXPECT_EQ(names, (QStringList{"onUnzipComplete()", "onGetPackageMD5Complete()", "onCancel()", "onOpenMaster()",
                                      "onManualUpgrade()", "onDialogClosed()", QString::fromLatin1(c.ownSlot)}));

        auto *machine = static_cast<runner::UpgradeMachine *>(runner.get());
        EXPECT_EQ(runner->qt_metacast(c.className), static_cast<void *>(machine));
        EXPECT_EQ(runner->qt_metacast("downloader::Downloader::Delegate"),
                  static_cast<void *>(static_cast<downloader::Downloader::Delegate *>(machine)));
        EXPECT_EQ(runner->qt_metacast("runner::Upgrader::Delegate"),
                  static_cast<void *>(static_cast<runner::Upgrader::Delegate *>(machine)));
        EXPECT_EQ(runner->qt_metacast("runner::MainRunner"), static_cast<void *>(runner.get()));
    }
}
