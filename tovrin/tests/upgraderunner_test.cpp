// The upgrade runner without a run: the slots and bases its meta-object (and the silent runner's,
// on the same machine) answers with.
#include "runner/SilentRunner.h"
#include "runner/UpgradeRunner.h"

#include <QMetaMethod>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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
