// The mute bubble's placement (left-arrow bubble at the screen edge, kept), its timer restart and
// the unmute it asks for; the status label's texts and its placement inside the main window.
#include "view/micmutepopupview/MicIndicationView.h"
#include "view/micmutepopupview/MicMutePopupView.h"
#include "view/micmutepopupview/MicStatusPopupView.h"

#include "adapter/imsession/NotificationCenter.h"
#include "utils/uisettings/UISettings.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "TestSupport.h"
#include <gtest/gtest.h>

namespace {

class MicPopupsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
        UISettings::instance()->setLanguage("en");
        window.setGeometry(0, 0, 800, 400);
        near = new QWidget(&window);
        near->setGeometry(2, 200, 20, 20);
        middle = new QWidget(&window);
        middle->setGeometry(400, 200, 20, 20);
        right = new QWidget(&window);
        right->setGeometry(770, 200, 20, 20);
        window.show();
    }
    QWidget window;
    QWidget *near = nullptr;
    QWidget *middle = nullptr;
    QWidget *right = nullptr;
};

} // namespace

TEST_F(MicPopupsTest, TheMuteBubbleSitsAboveTheButtonAndAsksForTheLastStudentsUnmute)
{
    auto *popup = new MicMutePopupView(&window);
    popup->initView();
    popup->show();
    const QPoint g = middle->mapToGlobal(QPoint(0, 0));
    popup->showFor(middle, "s1");
    EXPECT_EQ(popup->pos(), QPoint(g.x() - 226 + 10 + 23, g.y() - 50));
    EXPECT_FALSE(popup->hasLeftArrow());
    popup->showFor(near, "s2");
    EXPECT_EQ(popup->pos().x(), near->mapToGlobal(QPoint(0, 0)).x() + 23);
    EXPECT_TRUE(popup->hasLeftArrow());
    popup->showFor(middle, "s3");
    EXPECT_TRUE(popup->hasLeftArrow());  // kept for later students

    QString unmuted;
    QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_unmuteActor, popup,
                     [&](QString &id) { unmuted = id; });
    popup->findChild<QPushButton *>("micmutecancel")->click();
    EXPECT_EQ(unmuted, "s3");
    EXPECT_FALSE(popup->isVisible());
    delete popup;
}

TEST_F(MicPopupsTest, TheMuteBubbleHidesItselfAfterThreeSeconds)
{
    auto *popup = new MicMutePopupView(&window);
    popup->initView();
    popup->show();
    popup->showFor(middle, "s1");
    EXPECT_TRUE(qortest::waitUntil([&] { return !popup->isVisible(); }, 6000));
    delete popup;
}

TEST_F(MicPopupsTest, TheStatusLabelNamesTheStateAndStaysInsideTheWindow)
{
    auto *status = new MicStatusPopupView(&window);
    status->initView();
    struct Case
    {
        int status;
        const char *text;
    };
    for (const Case &c : QList<Case>{{2, "Closed"}, {3, "Not found"}, {4, "Open failed"}, {5, "Unauthorized"}, {1, ""}}) {
        status->setStatus(c.status);
        EXPECT_EQ(status->text(), c.text) << c.status;
    }
    status->setStatus(3);
    status->showFor(middle);
    const QPoint g = middle->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(status->pos(), QPoint(g.x() - ((status->width() - 20) >> 1), g.y() + 22));
    status->showFor(right);
    const QPoint r = right->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(status->pos().x(), r.x() + 20 - status->width());
    status->showFor(near);
    EXPECT_EQ(status->pos().x(), near->mapToGlobal(QPoint(0, 0)).x());  // left of the screen: left-aligned
    QSignalSpy hidden(status, &MicStatusPopupView::signal_hide);
    status->hide();
    EXPECT_EQ(hidden.size(), 1);
    delete status;
}

TEST_F(MicPopupsTest, TheStatusLabelClosesAndDeletesItselfWhenItsWindowIsDeactivated)
{
    QPointer<MicStatusPopupView> status = new MicStatusPopupView(&window);
    status->initView();
    status->setStatus(2);
    status->showFor(nullptr);
    EXPECT_FALSE(status->isVisible());
    status->showFor(middle);
    ASSERT_TRUE(status->isVisible());
    QSignalSpy hidden(status.data(), &MicStatusPopupView::signal_hide);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(status.data(), &deactivate);
    EXPECT_EQ(hidden.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(status.isNull());
}

TEST_F(MicPopupsTest, TheWaveRunsWhileThereIsALevelAndTheCloseButtonHidesThePanel)
{
    auto *panel = new MicIndicationView;
    panel->resize(300, 240);
    panel->show();
    WavePanel *wave = panel->wavePanel();
    panel->onMicVolumeChanged(0);
    EXPECT_FALSE(wave->isWaving());
    panel->onMicVolumeChanged(40);
    EXPECT_TRUE(wave->isWaving());
    panel->onMicVolumeChanged(60);  // already running: the same wave goes on
    EXPECT_TRUE(wave->isWaving());
    QSignalSpy closed(panel, &MicIndicationView::signal_close);
    panel->findChild<QPushButton *>("micIndicationClose")->click();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(wave->isWaving());
    EXPECT_FALSE(panel->isVisible());
    panel->onMicVolumeChanged(50);  // hidden: nothing starts
    EXPECT_FALSE(wave->isWaving());
    delete panel;
}
