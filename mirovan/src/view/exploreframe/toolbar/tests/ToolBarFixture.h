/*
 * Supplies the class-mode profile and the helpers that the tool bar tests run on. The base fixture
 * gets the profile through the profile() override. The two list helpers walk a column's layout and
 * return names in layout order, so a test can compare a whole column in one check. Tear-down
 * flushes deferred deletions before the base fixture takes its own part down.
 */
#pragma once
// The floating tool bars in their own program: they read their buttons from the profile, which a
// program reads once, so this one lists every button per class mode ("QMT" lists none).
#include "view/headview/tests/HeaderFixture.h"

#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"

#include <QAbstractButton>
#include <QLayout>
#include <QWidget>

namespace toolbartest {

// There is no "QMT" key and "default" lists no buttons; the test of an empty column relies on
// both.
inline const char kToolBarProfile[] = R"({
    "default": {"control": {"reward": "enabled"}, "ui": {"controlBar": {"buttons": []}}},
    "1vs1": {"ui": {"controlBar": {"buttons": ["authorizeAll", "rewardAll", "cloudbox", "docmgr", "studentRank",
                                                "shareScreen", "saveblackboard", "message"]}}},
    "1vsN": {"ui": {"controlBar": {"buttons": ["muteAllAudio", "authorizeAll", "rewardAll", "cloudbox", "docmgr",
                                                "studentRank", "shareScreen", "saveblackboard", "message"]}}},
    "smallClass": {"ui": {"controlBar": {"buttons": ["muteAllAudio", "authorizeAll", "rewardAll", "cloudbox",
                                                      "docmgr", "studentRank", "shareScreen", "saveblackboard",
                                                      "message"]}}},
    "largeClass": {"ui": {"controlBar": {"buttons": ["openLocalMedia", "shareScreen", "cloudbox", "message"]}}}
})";

class ToolBarFixture : public headertest::HeaderFixture
{
protected:
    const char *profile() const override { return kToolBarProfile; }
    void TearDown() override
    {
        // deleteLater() only queues an event. Sending those events for every receiver here
        // destroys the objects while the base fixture's state still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HeaderFixture::TearDown();
    }
    // Online students s1..sN.
    void addStudents(int count)
    {
        UserManager *users = UserManager::instance();
        // A count of 3 gives s1, s2 and s3. A later call with a larger count names the same first
        // ids again.
        for (int i = 1; i <= count; ++i) {
            const QString id = QStringLiteral("s%1").arg(i);
            users->addOrUpdateUser(id, QStringLiteral("Student %1").arg(i), QStringLiteral("student"), QString(),
                                   QString());
            users->getOrCreateUserState(id)->setOnline(true);
        }
    }
    // Object names of the column's buttons that are not hidden, top to bottom.
    static QStringList shownButtons(QWidget *bar)
    {
        QStringList names;
        if (!bar || !bar->layout())
            return names;
        for (int i = 0; i < bar->layout()->count(); ++i) {
            QWidget *widget = bar->layout()->itemAt(i)->widget();
            // isHidden() asks whether the widget itself was hidden, so the result also holds for a
            // bar that was never shown; isVisible() would be false for everything there.
            if (widget && !widget->isHidden())
                names << (widget->objectName().isEmpty() ? QStringLiteral("layoutSwitch") : widget->objectName());
        }
        return names;
    }
    // Hidden buttons count here too, so this tells which buttons were built, while shownButtons()
    // tells which are left on display. Layout items without a widget are skipped, and a widget
    // without an object name is reported as "layoutSwitch".
    static QStringList allButtons(QWidget *bar)
    {
        QStringList names;
        if (!bar || !bar->layout())
            return names;
        for (int i = 0; i < bar->layout()->count(); ++i) {
            if (QWidget *widget = bar->layout()->itemAt(i)->widget())
                names << (widget->objectName().isEmpty() ? QStringLiteral("layoutSwitch") : widget->objectName());
        }
        return names;
    }
};

} // namespace toolbartest
