/*
 * Puts buttons, a saved copy of the state and messages to the class on top of the base count-down.
 * A button slot changes the local timer through start(), pause() or reset() and then sends the
 * matching message; those methods send nothing themselves, so code that calls them directly must
 * tell the class itself. Starting and pausing save the state, while stop() clears it. In class
 * mode 3 a second timer emits signal_peridNotify until a reset, a restart or the dialog's
 * destruction.
 */
#include "view/timer/TeacherTimerDialog.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultTimerSession.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/timer/TimerSpinBox.h"

#include <QDateTime>
#include <functional>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

const int kSyncIntervalMs = 15000;

const char kFilledStyle[] =
    "QPushButton{background-color:#5fa2ee;border-radius:6px;color:white;font-family:\"Microsoft YaHei\";"
    "font-size:14px;}QPushButton:hover{background-color:#84beff;}QPushButton:pressed{background-color:#5088c8;}";
const char kOutlinedStyle[] =
    "QPushButton{background-color:white;border:1px solid #d9d9d9;border-radius:6px;color:#262626;"
    "font-family:\"Microsoft YaHei\";font-size:14px;}QPushButton:hover{border-color:#84beff;color:#84beff;}"
    "QPushButton:pressed{border-color:#5088c8;color:#5088c8;}";

QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

QPushButton *makeButton(QWidget *parent, const char *name, const char *key, int width, const char *style)
{
    auto *button = new QPushButton(text(key), parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(width, 32);
    button->setStyleSheet(QLatin1String(style));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The process's timer session; sends are dropped before the client context made it.
void sendTimer(const std::function<void(TimerSession &)> &call)
{
    if (TimerSession *session = DefaultTimerSession::instance())
        call(*session);
}

bool largeClass()
{
    ClientContext *context = ClientContext::instance();
    return context && context->getClassMode() == 3;
}

} // namespace

TeacherTimerDialog::TeacherTimerDialog(QWidget *parent) : TimerDialog(parent) { }

// Does not go through stop(), so a dialog destroyed while its timer runs leaves the saved entry in
// place for a later restore.
TeacherTimerDialog::~TeacherTimerDialog()
{
    killSyncTimer();
    qDebug() << "life-cycle:TeacherTimerDialog::~TeacherTimerDialog";
}

void TeacherTimerDialog::initFrame()
{
    // Set before the base call, because the frame is built inside it and initContent() is called
    // from there.
    frameWidth_ = 206;
    frameHeight_ = 180;
    showCloseButton_ = true;
    TimerDialog::initFrame();
}

void TeacherTimerDialog::initContent(QWidget *content)
{
    // Must come first: it creates caption_ and the row that digitRow() returns, both null until
    // then.
    buildClock(content, 36,
               QStringLiteral("QFrame{background:transparent;border:none;border-bottom:1px solid rgb(237,237,237);"
                              "margin-left:10px;margin-right:10px;}"));
    caption_->setFixedSize(66, 18);
    caption_->setStyleSheet(
        QStringLiteral("QLabel{background:transparent;font-family:\"Microsoft YaHei\";font-size:12px;color:#262626;}"));
    // The single buttons are 170 wide to match the pair: 82 + 6 spacing + 82.
    startButton_ = makeButton(content, "timerStartButton", "timerStartButton", 170, kFilledStyle);
    pauseButton_ = makeButton(content, "timerPauseButton", "timerPauseButton", 82, kFilledStyle);
    resetButton_ = makeButton(content, "timerResetButton", "timerResetButton", 82, kOutlinedStyle);
    restartButton_ = makeButton(content, "timerRestartButton", "timerRestartButton", 170, kFilledStyle);

    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(40);
    auto *row = digitRow();
    row->addStretch();
    layout->addLayout(row);
    layout->addSpacing(10);
    auto addRow = [layout](std::initializer_list<QWidget *> widgets) {
        auto *line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addStretch();
        for (QWidget *widget : widgets)
            line->addWidget(widget);
        line->addStretch();
        layout->addLayout(line);
    };
    addRow({startButton_});
    addRow({resetButton_, pauseButton_});
    addRow({restartButton_});
    layout->addStretch();
    // Hidden widgets take no room in a layout, so of the three button rows only the one in use
    // shows: start, reset with pause, or restart.
    pauseButton_->hide();
    resetButton_->hide();
    restartButton_->hide();

    connect(startButton_, &QPushButton::clicked, this, &TeacherTimerDialog::onStartButtonClicked);
    connect(pauseButton_, &QPushButton::clicked, this, &TeacherTimerDialog::onPauseContinueButtonClicked);
    connect(resetButton_, &QPushButton::clicked, this, &TeacherTimerDialog::onResetButtonClicked);
    connect(restartButton_, &QPushButton::clicked, this, &TeacherTimerDialog::onRestartButtonClicked);
}

// Serves both running and paused; the two differ only in the caption, which
// onPauseContinueButtonClicked() reads back to decide what a click means. The arrows go in both
// cases, so the time left cannot be edited during a pause.
void TeacherTimerDialog::showRunningButtons(const QString &pauseKey)
{
    setArrowsVisible(false);
    startButton_->hide();
    restartButton_->hide();
    pauseButton_->show();
    resetButton_->show();
    pauseButton_->setText(UISettings::instance()->getString(pauseKey));
}

void TeacherTimerDialog::showStoppedButtons()
{
    setArrowsVisible(true);
    startButton_->show();
    pauseButton_->hide();
    resetButton_->hide();
    restartButton_->hide();
}

bool TeacherTimerDialog::start()
{
    const bool started = TimerDialog::start();
    if (started) {
        // After the base call, so that state() is already Running when it is written; a refused
        // start leaves the saved entry and the buttons alone.
        saveState();
        showRunningButtons(QStringLiteral("timerPauseButton"));
    }
    return started;
}

void TeacherTimerDialog::pause()
{
    TimerDialog::pause();
    saveState();
    showRunningButtons(QStringLiteral("timerContinueButton"));
}

// Also reached by virtual call from the base's reset() and from onTimeOut() at zero, so the saved
// entry is cleared in those cases too.
void TeacherTimerDialog::stop()
{
    TimerDialog::stop();
    clearState();
}

void TeacherTimerDialog::reset()
{
    TimerDialog::reset();
    showStoppedButtons();
}

void TeacherTimerDialog::onCloseClicked()
{
    stop();
    sendTimer([&](TimerSession &s) { s.sendTimerClose(index(), QString()); });
}

void TeacherTimerDialog::closeTimer()
{
    stop();
    sendTimer([&](TimerSession &s) { s.sendTimerClose(index(), QString()); });
    close();
}

QString TeacherTimerDialog::stateKey()
{
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    const User *user = context ? context->getCurrentUser() : nullptr;
    if (!entry || !user)
        return QString();
    // One arg() call puts in all three, so a percent sign inside an id is not taken for a
    // placeholder.
    return QStringLiteral("timer_%1_%2_%3")
        .arg(entry->getClassUniqueId(), QString::number(entry->getInstitutionId()), user->getId());
}

// Stores the seconds left together with the time of writing, not of the first start, so the time
// left later is the seconds minus the time since then: 100 seconds saved 40.5 seconds ago resume
// at 60. Ticks do not write; start() and pause() do.
void TeacherTimerDialog::saveState()
{
    const QString key = stateKey();
    if (key.isEmpty())
        return;
    const QString value = QStringLiteral("{\"index\":\"%1\",\"seconds\":%2,\"starttime\":%3,\"state\":%4}")
                              .arg(index())
                              .arg(totalSeconds())
                              .arg(QDateTime::currentMSecsSinceEpoch())
                              .arg(state());
    // A non-empty key means that stateKey() found a context, hence no second null check.
    ClientContext::instance()->setRuntimeValue(key, value);
    ClientContext::instance()->saveLocalData();
}

void TeacherTimerDialog::clearState()
{
    const QString key = stateKey();
    if (key.isEmpty())
        return;
    ClientContext::instance()->setRuntimeValue(key, QString());
    ClientContext::instance()->saveLocalData();
}

void TeacherTimerDialog::killSyncTimer()
{
    if (syncTimerId_ != 0) {
        killTimer(syncTimerId_);
        syncTimerId_ = 0;
    }
}

void TeacherTimerDialog::timerEvent(QTimerEvent *event)
{
    // Qt timer ids are never 0, so nothing matches here while no sync timer runs; tick_ is a
    // QTimer and receives its own events.
    if (event->timerId() == syncTimerId_) {
        emit signal_peridNotify();
        return;
    }
    TimerDialog::timerEvent(event);
}

void TeacherTimerDialog::onStartButtonClicked(bool)
{
    SensorsReportManager::instance()->track(QStringLiteral("PC_Timer_Start_Click"));
    if (!start())
        return;
    sendTimer([&](TimerSession &s) { s.sendTimerStart(index(), totalSeconds(), QString()); });
    // The id check keeps a second start from losing track of a timer that still runs, since a
    // pause leaves it going.
    if (largeClass() && syncTimerId_ == 0)
        syncTimerId_ = startTimer(kSyncIntervalMs, Qt::CoarseTimer);
}

// The caption is the only switch between pausing and continuing, so the two texts must differ: if
// they were equal, the first branch would be taken each time. Continuing goes through start(),
// which counts on from the digits as they stand.
void TeacherTimerDialog::onPauseContinueButtonClicked(bool)
{
    const QString current = pauseButton_->text();
    if (current == text("timerPauseButton")) {
        pause();
        sendTimer([&](TimerSession &s) { s.sendTimerPause(index(), QString()); });
    } else if (current == text("timerContinueButton")) {
        start();
        sendTimer([&](TimerSession &s) { s.sendTimerContinue(index(), QString()); });
    }
}

void TeacherTimerDialog::onResetButtonClicked(bool)
{
    reset();
    sendTimer([&](TimerSession &s) { s.sendTimerReset(index(), QString()); });
    killSyncTimer();
}

// Differs from a reset only in the message sent. It does not start counting: the dialog goes back
// to 05:00 with the start button showing.
void TeacherTimerDialog::onRestartButtonClicked(bool)
{
    reset();
    sendTimer([&](TimerSession &s) { s.sendTimerRestart(index(), QString()); });
    killSyncTimer();
}
