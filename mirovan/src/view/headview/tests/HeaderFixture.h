#pragma once
// A signed-in user in a class of a chosen mode and status, with a main window, both text tables,
// a fake media engine and one profile for the whole program (the profile is read once a run).
#include "tests/ContextFixture.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "model/ClassEntry.h"
#include "mirovan/StubStreamContext.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/dialog/ConfirmDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

namespace headertest {

// "1vs1" has no help, "1vsN" the text help button, the small class the quiz in its tools.
inline const char kProfile[] = R"({
    "default": {"control": {"help": "enabled"}},
    "1vs1": {"control": {"help": "disabled"}},
    "1vsN": {"control": {"helpCustom": "enabled"}},
    "smallClass": {"ui": {"controlBar": {"buttons": ["onlineTest"]}}},
    "largeClass": {"ui": {"controlBar": {"buttons": ["onlineTest", "openLocalMedia"]}}}
})";

class FakeEngine : public StubStreamContext
{
public:
    bool systemVolume = false;
    QList<int> playVolumes, systemVolumes;
    QList<bool> speakerMutes;
    FakeEngine()
    {
        m_qosKeys = QStringList{"upQuality", "downQuality", "downBitrate"};
        m_deviceTestItems = QStringList{"camera", "microphone", "speaker"};
    }
    void setQuality(int quality) { m_streamQuality = quality; }

protected:
    QString _makeStreamId(const QString &name, int type) override { return name + "_" + QString::number(type); }
    void _setPlayVolume(int volume) override { playVolumes << volume; }
    bool _supportsSystemVolume() override { return systemVolume; }
    void _setSystemVolume(int volume) override { systemVolumes << volume; }
    // Like a real engine, announces a change of the system speaker mute on the media hub.
    void _setSpeakerMute(bool mute) override
    {
        speakerMutes << mute;
        if (mute == speakerMuted)
            return;
        speakerMuted = mute;
        emit StreamContextSignal::instance()->signal_speakerMuteChanged(mute);
    }
    bool _isSpeakerMute() override { return speakerMuted; }

private:
    bool speakerMuted = false;
};

class HeaderFixture : public contexttest::ContextFixture
{
protected:
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<FakeEngine> engine;

    void SetUp() override
    {
        ContextFixture::SetUp();
        writeAppFile("profile.ini", profile());
        UISettings *ui = UISettings::instance();
        ui->loadStrings(":/json/scripts/string-en.json", "en");
        ui->loadStrings(":/json/scripts/string-ch.json", "ch");
        ui->loadBackgrounds(":/json/scripts/background.json");
        start();
        service->largeClassLines = QStringLiteral("{\"lineKey\":\"L\"}");
        setLanguage("en");
        mainWindow = std::make_unique<MainWindow>();
        mainWindow->setGeometry(0, 0, 1280, 720);
        mainWindow->show();
        engine = std::make_unique<FakeEngine>();
        engine->makeCurrent();
    }
    // The profile of the run; fixtures of other bars give their own.
    virtual const char *profile() const { return kProfile; }
    void TearDown() override
    {
        engine.reset();
        mainWindow.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ContextFixture::TearDown();
    }
    void setLanguage(const QString &language)
    {
        context()->setLanguage(language);
        UISettings::instance()->setLanguage(language);
    }
    // A user of the role in a class of the category and status.
    void enter(const QString &role, const QString &category, int status, QJsonObject extra = {})
    {
        context()->clearCurentClass(); // the user changes only outside a class
        signIn(role, role);
        extra.insert("id", "c42");
        extra.insert("title", extra.value("title").toString("Algebra"));
        extra.insert("category", category);
        extra.insert("status", status);
        enterClass(extra);
        context()->getCurrentClass()->setStatus(status);
    }
    void setConfig(const QString &key, const QString &value) { context()->setConfigValue(key, value); }

    // Runs the action while a poller answers the first confirm dialog that shows.
    static void answering(const std::function<void(ConfirmDialog *)> &answer, const std::function<void()> &action)
    {
        QTimer poller;
        QObject::connect(&poller, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<ConfirmDialog *>(widget);
                if (dialog && dialog->isVisible()) {
                    poller.stop();
                    answer(dialog);
                    return;
                }
            }
        });
        poller.start(10);
        action();
    }
    static void clickNamed(ConfirmDialog *dialog, const QString &name)
    {
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << name.toStdString();
        dialog->reject();
    }
};

} // namespace headertest
