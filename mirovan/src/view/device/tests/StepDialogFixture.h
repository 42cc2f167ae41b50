#pragma once
// A joined class with the fake media context and a step-by-step device test dialog on the
// class's device controller, anchored on a plain widget; pages are read back by type and name.
#include "view/device/DeviceTestStateView.h"
#include "view/device/StepDeviceTestDialog.h"

#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/tests/DeviceFixture.h"
#include "utils/uisettings/UISettings.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <memory>

namespace steptest {

class StepDialogFixture : public devicetest::DeviceFixture
{
protected:
    QWidget anchor;
    std::unique_ptr<StepDeviceTestDialog> dialog;

    void SetUp() override
    {
        DeviceFixture::SetUp();
        useLanguage("ch");
        anchor.resize(1000, 700);
    }

    void TearDown() override
    {
        dialog.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DeviceFixture::TearDown();
    }

    static void useLanguage(const QString &language)
    {
        UISettings::instance()->loadStrings(QString(":/json/scripts/string-%1.json").arg(language), language);
        UISettings::instance()->setLanguage(language);
    }

    static QString ui(const char *key) { return UISettings::instance()->getString(key); }

    DeviceController *local() const { return context()->getClassController()->getDeviceController(); }

    // Joined with the role; the devices listed and the media room entered.
    void joinAs(const QString &type)
    {
        join(type, "me");
        local()->refreshDevices();
        local()->setStreamRoomEntered(true);
    }

    // Built and shown; returns once the first kind's page is up (or no kind is tested).
    StepDeviceTestDialog *open(bool inClassroom)
    {
        dialog = std::make_unique<StepDeviceTestDialog>(local(), inClassroom, &anchor);
        dialog->initialize();
        dialog->show();
        const bool anyKind = !local()->usedDeviceTypes().isEmpty();
        EXPECT_TRUE(qortest::waitUntil([&] { return !anyKind || dialog->currentDeviceType() != 0; }));
        if (!anyKind)
            QCoreApplication::processEvents();
        return dialog.get();
    }

    // The action buttons' texts, left to right.
    QStringList buttons() const
    {
        QStringList texts;
        QWidget *footer = dialog->findChild<QWidget *>("footerView");
        for (QPushButton *button : footer->findChildren<QPushButton *>())
            texts << button->text();
        return texts;
    }

    void press(const char *key)
    {
        QWidget *footer = dialog->findChild<QWidget *>("footerView");
        for (QPushButton *button : footer->findChildren<QPushButton *>()) {
            if (button->text() == ui(key)) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << key << " among " << buttons().join(",").toStdString();
    }

    template <typename Page>
    Page *page() const
    {
        return qobject_cast<Page *>(dialog->currentStateView());
    }

    // The page's non-empty label texts.
    QStringList labels() const
    {
        QStringList texts;
        for (QLabel *label : dialog->currentStateView()->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
        return texts;
    }

    QString labelText(const char *name) const
    {
        QLabel *label = dialog->currentStateView() ? dialog->currentStateView()->findChild<QLabel *>(name) : nullptr;
        return label ? label->text() : QString("<none>");
    }
};

} // namespace steptest
