/*
 * Fills the class board's button row for the active and the inactive state and keeps it in step
 * with the class. The two fill methods decide from the user's role, the class mode and the
 * configuration which buttons exist; a button left out stays null, so later code tests the
 * pointers. Class events and teacher arrivals then only show or hide what was built. Stream
 * reports end in onStreamQualityChanged(), which picks the network icon. Clicks open popups, emit
 * signals or, for a screenshot, grab on the GUI thread and write the file on a pool thread.
 */
#include "view/headview/RyClassBoardActionFrame.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/largeclasslinemanager/LargeClassLineManager.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/device/RyVolumePopupView.h"
#include "view/popup/network/NetworkPopupView.h"
#include "view/replayer/playbackChangeChannelPopupView.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtConcurrent>

namespace {

QString text(const char *key)
{
    return UISettings::instance()->getString(QString::fromLatin1(key));
}

QString setting(const char *key)
{
    return ClientContext::instance()->getConfigValue(QString::fromLatin1(key));
}

const User *currentUser()
{
    return ClientContext::instance()->getCurrentUser();
}

// False as well when there is no current user.
bool isAssistant()
{
    const User *user = currentUser();
    return user && user->isAssistant();
}

ClassEntry *currentClass()
{
    return ClientContext::instance()->getCurrentClass();
}

int classMode()
{
    return ClientContext::instance()->getClassMode();
}

// Empty parts are dropped, so "a;;b" gives two lines and an unset value gives none; the chooser's
// indexes count the entries that remain.
QStringList vodUrls()
{
    return setting("vodUrls").split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Any value outside 2 to 4 falls to the excellent icon, including the 0 that teacherJoined()
// passes.
const char *qualityImage(StreamQuality quality)
{
    switch (quality) {
    case 2:
        return "icon_wifi_good";
    case 3:
        return "icon_wifi_poor";
    case 4:
        return "icon_wifi_bad";
    default:
        return "icon_wifi_excellent";
    }
}

// Encodes and writes on a pool worker; the picture was grabbed on the GUI thread.
bool writeScreenshot(const QImage &picture, const QString &path)
{
    // A null picture means that there was no primary screen or that the grab failed. The result
    // travels back through the future to slot_screenshotFinished(), which can show a message on
    // the GUI thread.
    if (picture.isNull()) {
        qCritical().noquote() << QStringLiteral("RyClassBoardActionFrame::saveScreenshot:grab failed");
        return false;
    }
    if (!picture.save(path, "PNG")) {
        qCritical().noquote() << QStringLiteral("RyClassBoardActionFrame::saveScreenshot:write failed:") + path;
        return false;
    }
    return true;
}

} // namespace

RyClassBoardActionFrame::RyClassBoardActionFrame(QWidget *parent)
    : ClassBoardActionFrame(parent)
{
    setObjectName(QStringLiteral("ryClassBoardActionName"));
}

void RyClassBoardActionFrame::setup()
{
    ClassBoardActionFrame::setup();
    const User *user = currentUser();
    // In mode 3, everyone but a teacher, a missing user included, gets the quality out of the
    // per-stream QoS reports; all others get it as a ready number. Only one of the two sources is
    // connected, so they can't overwrite each other's icon.
    if (classMode() == 3 && !(user && user->isTeacher())) {
        connect(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQosUpdated, this,
                &RyClassBoardActionFrame::onStreamQosChanged);
        connect(LargeClassLineManager::instance(), &LargeClassLineManager::signal_playStatus, this,
                &RyClassBoardActionFrame::onLargeClassPlayStatus);
    } else {
        connect(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQualityChanged, this,
                &RyClassBoardActionFrame::onStreamQualityChanged);
    }
    followClassCommands(this);
}

QToolButton *RyClassBoardActionFrame::createToolButton(const QString &objectName, const QString &toolTipKey,
                                                       const QString &image, const QString &hoverImage,
                                                       const QString &pressedImage)
{
    QToolButton *button =
        ClassBoardActionFrame::createToolButton(objectName, toolTipKey, image, hoverImage, pressedImage);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(20, 20);
    // Markers are filled from the lowest number up: the two sizes take %1 and %2, the three images
    // %3 to %5. Image names are relative to :/icon/images/, so "headerbar/icon_line_status_press"
    // becomes ":/icon/images/headerbar/icon_line_status_press".
    button->setStyleSheet(QStringLiteral("QToolButton {background-color: transparent;border: none;width: %1; "
                                         "height:%2; image: url(':/icon/images/%3');}QToolButton:hover { image: "
                                         "url(':/icon/images/%4');}QToolButton:pressed { image: "
                                         "url(':/icon/images/%5');}QToolTip{background-color:white;color:black;}")
                              .arg(20)
                              .arg(20)
                              .arg(image, hoverImage, pressedImage));
    return button;
}

// Starts from createToolButton() with no images and then replaces its style sheet and its fixed
// size of 20 by 20, so these settings have to follow that call.
QToolButton *RyClassBoardActionFrame::createTextButton(const QString &objectName, int width)
{
    QToolButton *button = createToolButton(objectName, QString(), QString(), QString(), QString());
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral("QToolButton {color:#56c8b4;background-color: transparent;border: "
                                         "1px;border-style:solid;border-radius:10px;border-color:#dedede;padding:0px "
                                         "5px;width: %1px;height:22px;}QToolButton:hover { color:#56c8b4;}")
                              .arg(width));
    QFont font(QStringLiteral("MicrosoftYaHei"));
    font.setPointSize(12);
    font.setWeight(QFont::Normal);
    button->setFont(font);
    button->setFixedWidth(width);
    button->setFixedHeight(22);
    return button;
}

VolumePopupView *RyClassBoardActionFrame::createVolumePopup()
{
    // The frame is the parent, so the popup is deleted with it at the latest.
    auto *popup = new RyVolumePopupView(this);
    popup->initUi();
    return popup;
}

void RyClassBoardActionFrame::addRowWidget(QHBoxLayout *layout, QWidget *widget)
{
    layout->addWidget(widget, 0, Qt::AlignVCenter);
    // The gap is a layout item of its own and stays in the row when the widget before it is
    // hidden.
    layout->addSpacing(20);
}

void RyClassBoardActionFrame::fillActiveFrame(QHBoxLayout *layout)
{
    const User *user = currentUser();
    const bool teacher = user && user->isTeacher();
    const bool student = user && user->isStudent();
    const int mode = classMode();
    auto separator = [this] {
        QLabel *label = createSeparator();
        label->setFixedHeight(16);
        return label;
    };

    addRowWidget(layout, separator());

    // Only an assistant in mode 1 gets this button; toggleVoiceWatchStatus() therefore tests the
    // pointer before it changes the label.
    if (isAssistant() && mode == 1) {
        voiceWatchButton_ = createTextButton(QStringLiteral("voiceWatchButton"), 100);
        // Overrides the expanding width policy that createTextButton() sets.
        voiceWatchButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The label names what a click will do, not the present state.
        voiceWatchButton_->setText(text("voiceWatchOpen"));
        connect(voiceWatchButton_, &QToolButton::clicked, this, &RyClassBoardActionFrame::toggleVoiceWatchStatus);
        addRowWidget(layout, voiceWatchButton_);
    }

    const QString wifi = QStringLiteral("icon_wifi_excellent");
    networkStatusButton_ = createToolButton(QStringLiteral("networkStatusButton"), QStringLiteral("networkStatus"),
                                            wifi, wifi, wifi);
    // An assistant outside modes 3 and 1000 gets the line button. Otherwise a student gets it only
    // in mode 3, a teacher only outside mode 3, and a user who is neither gets it in every mode.
    // So a student in mode 1 has none, and neither has a teacher in mode 3.
    const bool makeLine = isAssistant() && mode != 3 && mode != 1000
                          ? true
                          : (!student || mode == 3) && (!teacher || mode != 3);
    if (makeLine) {
        lineButton_ = createToolButton(QStringLiteral("line_status_button"), QStringLiteral("streamServiceItem"),
                                       QStringLiteral("icon_line_status"), QStringLiteral("icon_line_status_hover"),
                                       QStringLiteral("headerbar/icon_line_status_press"));
        connect(lineButton_, &QToolButton::clicked, this, &RyClassBoardActionFrame::showNetworkPopView);
    }
    // Placed in the row before any is shown: a button shown without a parent opens as a window.
    addRowWidget(layout, networkStatusButton_);
    if (lineButton_)
        addRowWidget(layout, lineButton_);
    // These assistants see the stream buttons from the start; for everyone else the configuration
    // decides until a class event changes it.
    if (isAssistant() && mode != 3 && mode != 1000) {
        setStreamButtonsVisible(true);
    } else {
        onStreamQualityChanged(StreamContext::getStreamQuality());
        setStreamButtonsVisible(setting("streamSessionEnabledAfterJoinClass") == QLatin1String("true"));
    }

    refreshButton_ = createToolButton(QStringLiteral("refreshClassroomButton"), QStringLiteral("refreshClassroom"),
                                      QStringLiteral("icon_rejoin_stream_channel"),
                                      QStringLiteral("icon_rejoin_stream_channel_hover"),
                                      QStringLiteral("headerbar/icon_rejoin_stream_channel_press"));
    // Stays hidden until classStatusUpdated() reports a class that has not ended.
    refreshButton_->hide();
    connect(refreshButton_, &QToolButton::clicked, this, &RyClassBoardActionFrame::refreshClassroom);
    addRowWidget(layout, refreshButton_);

    mutedLook_ = false;
    QToolButton *volumeButton =
        createToolButton(QStringLiteral("volumeButton"), QStringLiteral("adjustVolume"), QStringLiteral("icon_ry_volume"),
                         QStringLiteral("icon_ry_volume_hover"), QStringLiteral("headerbar/icon_ry_volume_press"));
    connect(volumeButton, &QToolButton::clicked, this, &RyClassBoardActionFrame::showVolumePopupView);
    addRowWidget(layout, volumeButton);
    volume_ = currentVolume();
    mutedLook_ = volume_ == 0;
    // Comes after the button is in the row, because the button is looked up by object name, and
    // after mutedLook_ is set, because a volume of 0 selects the silent icon.
    setVolumButtonState(false);

    ClassController *controller = ClientContext::instance()->getClassController();
    // A device to check is one of the camera, microphone and speaker this client uses.
    if (controller && !controller->getDeviceController()->usedDeviceTypes().isEmpty()) {
        QToolButton *check = createToolButton(
            QStringLiteral("checkDeviceButton"), QStringLiteral("checkDevices"), QStringLiteral("icon_ry_check_devices"),
            QStringLiteral("icon_ry_check_devices_hover"), QStringLiteral("headerbar/icon_ry_check_devices_press"));
        // The frame only relays the click as its own signal; the device check itself is left to
        // whoever is connected.
        connect(check, &QToolButton::clicked, this, &ClassBoardActionFrame::signal_checkDevices);
        addRowWidget(layout, check);
    }

    helpButton_ = createHelpButton(QStringLiteral("helpButton"));
    if (helpButton_)
        addRowWidget(layout, helpButton_);

    screenshotButton_ = createToolButton(QStringLiteral("screenshot"), QStringLiteral("takeScreenSnapshot"),
                                         QStringLiteral("headerbar/icon_ry_screenshot"),
                                         QStringLiteral("headerbar/icon_ry_screenshot_hover"),
                                         QStringLiteral("headerbar/icon_ry_screenshot_press"));
    connect(screenshotButton_, &QToolButton::clicked, this, &RyClassBoardActionFrame::slot_screenshot);
    addRowWidget(layout, screenshotButton_);

    addRowWidget(layout, separator());
}

void RyClassBoardActionFrame::fillInactiveFrame(QHBoxLayout *layout)
{
    const ClassEntry *entry = currentClass();
    // An experience lesson gets no replay-line button, so replayLineButton_ stays null for it.
    // With no current class the button is still made.
    if (!(entry && entry->isExperienceLesson())) {
        replayLineButton_ = new QPushButton(text("playback_change_button_name"));
        replayLineButton_->setFocusPolicy(Qt::NoFocus);
        replayLineButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        replayLineButton_->setFixedSize(110, 26);
        replayLineButton_->setObjectName(QStringLiteral("playbackChangeChannelButton"));
        replayLineButton_->setStyleSheet(QStringLiteral(
            "QPushButton{border:1px solid #dadada;border-radius:8px;background-color:white;font-family:'Microsoft "
            "YaHei';font-size:12px;color:#5fa2ee;}QPushButton:hover{background-color:white;color:#84beff;border:1px "
            "solid #84beff;}"));
        // Hidden before it joins the row: a layout leaves an explicitly hidden widget hidden, and
        // it should show only once there are lines to choose between.
        replayLineButton_->hide();
        connect(replayLineButton_, &QPushButton::clicked, this, &RyClassBoardActionFrame::playbackChangeChannel);
        addRowWidget(layout, replayLineButton_);
    }
    inactiveHelpButton_ = createHelpButton(QStringLiteral("helpButtonInactive"));
    if (inactiveHelpButton_)
        addRowWidget(layout, inactiveHelpButton_);
    QLabel *separator = createSeparator();
    separator->setFixedHeight(16);
    addRowWidget(layout, separator);
}

// Returns null for an assistant or when control.help reads anything but "enabled", so callers must
// test the result. The object name is a parameter because the active and the inactive row each
// have a button of their own.
QToolButton *RyClassBoardActionFrame::createHelpButton(const QString &objectName)
{
    if (isAssistant() || Profile::getValue(QStringLiteral("control.help"), QStringLiteral("enabled")) != QLatin1String("enabled"))
        return nullptr;
    QToolButton *button = nullptr;
    // Chooses between a captioned button and the icon. The captioned one replaces the style sheet
    // and pins the width at 70, since createToolButton() has already fixed it at 20.
    if (Profile::getValue(QStringLiteral("control.helpCustom"), QStringLiteral("disabled")) == QLatin1String("enabled")) {
        button = createToolButton(objectName, QStringLiteral("help"), QString(), QString(), QString());
        button->setStyleSheet(QStringLiteral(
            "QToolButton {color:#56c8b4;background-color: transparent;border: "
            "1px;border-style:solid;border-radius:10px;border-color:#dedede;padding:0px 5px;width: "
            "70;height:20;}QToolButton:hover { color:#56c8b4;}"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumWidth(70);
        button->setMaximumWidth(70);
        button->setFixedHeight(20);
        button->setText(text("helpButton"));
        QFont font(QStringLiteral("MicrosoftYaHei"));
        font.setPointSize(12);
        button->setFont(font);
    } else {
        button = createToolButton(objectName, QStringLiteral("help"), QStringLiteral("icon_ry_help.png"),
                                  QStringLiteral("icon_ry_help_hover.png"),
                                  QStringLiteral("headerbar/icon_ry_help_press.png"));
    }
    connect(button, &QToolButton::clicked, this, &ClassBoardActionFrame::signal_help);
    button->setEnabled(true);
    return button;
}

// Both pointers are tested: the line button may not exist for this role and mode, and the rows may
// not have been filled yet.
void RyClassBoardActionFrame::setStreamButtonsVisible(bool visible)
{
    if (networkStatusButton_)
        networkStatusButton_->setVisible(visible);
    if (lineButton_)
        lineButton_->setVisible(visible);
}

bool RyClassBoardActionFrame::replayLinesAvailable(const ClassEntry *classEntry) const
{
    // One recording leaves nothing to switch to: at status 3, "a;b" qualifies but "a;" does not,
    // as its empty part is dropped.
    return classEntry && classEntry->getStatus() == 3 && vodUrls().size() > 1;
}

void RyClassBoardActionFrame::classStatusUpdated(const ClassEntry *classEntry)
{
    ClassBoardActionFrame::classStatusUpdated(classEntry);
    if (!classEntry)
        return;
    const int status = classEntry->getStatus();
    // Without the setting the stream buttons show only at status 2; with it they show at every
    // status.
    if (setting("streamSessionEnabledAfterJoinClass") != QLatin1String("true"))
        setStreamButtonsVisible(status == 2);
    else
        setStreamButtonsVisible(true);
    if (refreshButton_)
        refreshButton_->setVisible(classEntry->isNotEnded());
    if (replayLineButton_)
        replayLineButton_->setVisible(replayLinesAvailable(classEntry));
    // Has to come after the choice above, which may just have shown the buttons: an experience
    // lesson hides them whatever the setting says.
    if (classEntry->isExperienceLesson())
        setStreamButtonsVisible(false);
    const ClassEntry *current = currentClass();
    // The command lesson is read from the entry passed in, the same-city class from the current
    // one. Either hides both help buttons, and nothing in this method shows them again.
    if (classEntry->isCommandLesson() || (current && current->isSameCityClass())) {
        if (helpButton_)
            helpButton_->hide();
        if (inactiveHelpButton_)
            inactiveHelpButton_->hide();
    }
}

void RyClassBoardActionFrame::classStarted(const ClassEntry *classEntry)
{
    ClassBoardActionFrame::classStarted(classEntry);
    // A null entry counts as an ordinary lesson here, so the buttons are shown; the configuration
    // setting plays no part.
    if (!(classEntry && classEntry->isExperienceLesson()))
        setStreamButtonsVisible(true);
}

void RyClassBoardActionFrame::classEnd(const ClassEntry *classEntry)
{
    ClassBoardActionFrame::classEnd(classEntry);
    if (!replayLineButton_)
        return;
    // The entry must already carry status 3 when it arrives here, or the button stays hidden; a
    // null entry hides it too.
    replayLineButton_->setVisible(!(classEntry && classEntry->isExperienceLesson())
                                  && replayLinesAvailable(classEntry));
}

// A false value hides the button outright, while true merely allows it: the current class must
// still be at status 3 with at least two lines.
void RyClassBoardActionFrame::setReplayAvailable(bool available)
{
    if (!replayLineButton_)
        return;
    const ClassEntry *current = currentClass();
    if (!available || !current || current->isExperienceLesson())
        replayLineButton_->hide();
    else
        replayLineButton_->setVisible(replayLinesAvailable(current));
    update();
}

void RyClassBoardActionFrame::teacherLeft()
{
    // Only mode 3 ties the stream buttons to the teacher's presence; teacherJoined() brings them
    // back.
    if (classMode() == 3)
        setStreamButtonsVisible(false);
}

void RyClassBoardActionFrame::teacherJoined()
{
    if (classMode() != 3)
        return;
    const ClassEntry *current = currentClass();
    // Status 2 is required, so a teacher who arrives at any other status doesn't bring up the
    // buttons.
    if (!current || current->getStatus() != 2)
        return;
    if (networkStatusButton_) {
        // The button is shown first because onStreamQualityChanged() ignores a hidden one. The 0
        // then resets the icon to excellent, so that the quality from before the teacher left
        // doesn't linger.
        networkStatusButton_->show();
        onStreamQualityChanged(0);
    }
    if (lineButton_)
        lineButton_->show();
}

void RyClassBoardActionFrame::activateClassButtons()
{
    if (helpButton_ && currentClass())
        helpButton_->setEnabled(true);
}

void RyClassBoardActionFrame::onStreamQualityChanged(StreamQuality quality)
{
    // Hidden by the frame, not merely off screen: the icon stays current for when its row shows.
    if (!networkStatusButton_ || networkStatusButton_->isHidden())
        return;
    const QString image = QString::fromLatin1(qualityImage(quality));
    styleToolButton(networkStatusButton_, image, image);
}

void RyClassBoardActionFrame::onStreamQosChanged(QString streamUrl, QString qosJson)
{
    ClassController *controller = ClientContext::instance()->getClassController();
    const QString mainStream = controller ? controller->getMainStreamName() : QString();
    // Until the main stream is known no stream is the main one.
    if (mainStream.isEmpty() || !streamUrl.contains(mainStream))
        return;
    // The value must be a JSON string: {"downQuality":"3"} becomes 3 and the poor icon. Malformed
    // JSON, a missing key or a bare number all give an empty string, and the icon stays as it was.
    const QString quality =
        QJsonDocument::fromJson(qosJson.toUtf8()).object().value(QStringLiteral("downQuality")).toString();
    if (!quality.isEmpty())
        onStreamQualityChanged(quality.toInt());
}

void RyClassBoardActionFrame::onLargeClassPlayStatus(int status, int line)
{
    // Only these three statuses move the mark in the network popup; with no popup there is nothing
    // to update.
    if ((status == 1 || status == 4 || status == 8) && networkPopup_)
        networkPopup_->setCheckedLine(line);
}

void RyClassBoardActionFrame::refreshClassroom()
{
    qInfo() << "RyClassBoardActionFrame::refreshClassroom";
    // Declining ends it here, before the mask, the signal and the usage reports.
    if (!popInquiryDlg(text("refreshClassroomPrompt"), QString(), MainWindow::instance()))
        return;
    // The mask goes up before the signal is emitted, because directly connected receivers run
    // inside the emit.
    if (MainWindow *window = MainWindow::instance())
        window->maskScreen(true, text("refreshingClassroomHint"));
    emit NotificationCenter::instance()->signal_refreshClassroom();
    reportKeyTip(QStringLiteral("common"), QStringLiteral("12"), QStringLiteral("refreshroom"));
    SensorsReportManager::instance()->track(QStringLiteral("PC_Refresh_Click"));
}

void RyClassBoardActionFrame::setVolumButtonState(bool highlight)
{
    auto *button = findChild<QToolButton *>(QStringLiteral("volumeButton"));
    if (!button)
        return;
    // Two separate states lead to the silent icon: mutedLook_, set for a volume of 0, and
    // speakerMuted_.
    const bool silent = mutedLook_ || speakerMuted_;
    const QString base = silent ? QStringLiteral("icon_ry_volume_slience") : QStringLiteral("icon_ry_volume");
    // Highlighting makes the hover image the resting one. A silent, highlighted button rests on
    // icon_ry_volume_slience_hover, while its pressed image is still built from the plain base
    // name.
    const QString normal = highlight ? base + QStringLiteral("_hover") : base;
    // A tool button draws its "image" only over a styled box, hence the first rule.
    button->setStyleSheet(QStringLiteral("QToolButton {background-color: transparent;border: none;}"
                                         "QToolButton {image: url(':/icon/images/%1');} QToolButton:hover { image: "
                                         "url(':/icon/images/%2_hover');}QToolButton:pressed { image: "
                                         "url(':/icon/images/headerbar/%2_press');}QToolTip{background-color:white;"
                                         "color:black;}")
                              .arg(normal, base));
}

void RyClassBoardActionFrame::toggleVoiceWatchStatus()
{
    // Flipped first, so the log, the label and the signal all carry the new state: once on, the
    // label offers voiceWatchClose.
    voiceWatchEnabled_ = !voiceWatchEnabled_;
    qInfo().noquote() << QStringLiteral("RyClassBoardActionFrame::toggleVoiceWatchStatus,bVoiceWatchEnabled:")
                             + (voiceWatchEnabled_ ? QStringLiteral("true") : QStringLiteral("false"));
    if (voiceWatchButton_)
        voiceWatchButton_->setText(text(voiceWatchEnabled_ ? "voiceWatchClose" : "voiceWatchOpen"));
    emit signal_voiceWatchStatus(voiceWatchEnabled_);
}

void RyClassBoardActionFrame::playbackChangeChannel()
{
    const QStringList lines = vodUrls();
    const QString last = ClientContext::instance()->getRuntimeValue(QStringLiteral("lastPlaybackChannelUrl"));
    int current = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (last.contains(lines.at(i), Qt::CaseInsensitive)) {
            current = i;
            break;
        }
    }
    // Parented to the frame rather than the main window: the chooser belongs to the replay-line button
    // and is a window of its own either way.
    auto *popup = new playbackChangeChannelPopupView(this, lines.size(), current);
    popup->setupUI();
    popup->showAt(replayLineButton_);
}

void RyClassBoardActionFrame::slot_screenshot()
{
    auto *watcher = new QFutureWatcher<bool>();
    // Deleted at its end by itself: a frame gone before the write ends takes its slot's connection along.
    connect(watcher, &QFutureWatcher<bool>::finished, watcher, &QObject::deleteLater);
    // Both connections are made before setFuture(), so a quick write can't finish unheard.
    // deleteLater() only schedules the deletion, so this slot can still read the watcher although
    // it was connected second.
    connect(watcher, &QFutureWatcher<bool>::finished, this, &RyClassBoardActionFrame::slot_screenshotFinished);
    // Milliseconds in the name keep two shots taken within the same second apart.
    const QString fileName = text("takeScreenSnapshot") + QLatin1Char('_')
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
                             + QStringLiteral(".png");
    const QString path = StandardPath::getDesktopPath() + QLatin1Char('/') + fileName;
    // Widgets and screens belong to the GUI thread: the grab happens here, the encoding on the pool.
    QScreen *screen = QGuiApplication::primaryScreen();
    // Turned into a QImage here because a QPixmap belongs to the GUI thread, while a QImage may be
    // used on a worker. Without a primary screen the image is null, which writeScreenshot() logs
    // and rejects.
    const QImage picture =
        screen ? screen->grabWindow(0, 0, 0, screen->size().width(), screen->size().height()).toImage() : QImage();
    watcher->setFuture(QtConcurrent::run(writeScreenshot, picture, path));
    // Reports the click itself, before it is known whether the file gets written.
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("80"), QStringLiteral("Screenshot_Click"), {}, 0,
                       QString());
    SensorsReportManager::instance()->track(QStringLiteral("PC_Screenshot_Click"));
}

void RyClassBoardActionFrame::slot_screenshotFinished()
{
    // The watcher is known only through sender(), so this slot has to be reached by the watcher's
    // signal and not by a plain call.
    auto *watcher = static_cast<QFutureWatcher<bool> *>(sender());
    // The future has finished by now, so result() returns without blocking the GUI thread.
    const bool saved = watcher && watcher->result();
    // A picture that could not be grabbed or written is logged, never announced as saved.
    if (saved)
        popTipDialogWithKey(QStringLiteral("scrrentshotsuccess"), true, MainWindow::instance());
}
