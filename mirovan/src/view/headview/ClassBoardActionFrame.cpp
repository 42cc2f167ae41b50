/*
 * Builds a row of class tools from two sets, one for a class that goes on and one for a class that
 * is over, and shows one of them as the class status changes. An edition fills the sets through
 * hooks that setup() calls, so setup() has to run before anything else is used. A volume change
 * goes from the popup through adjustVolume to the stream context; with system volume, the result
 * returns through the speaker signals. volume_, mutedLook_ and speakerMuted_ hold what is known of
 * the sound, and setVolumButtonState draws the button from the two flags.
 */
#include "view/headview/ClassBoardActionFrame.h"

#include "ClientContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/connectstatehandler/CommandController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/device/VolumePopupView.h"
#include "view/popup/network/NetworkPopupView.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// Gives null while there is no class controller; callers then skip the work on devices.
DeviceController *deviceController()
{
    ClassController *controller = ClientContext::instance()->getClassController();
    return controller ? controller->getDeviceController() : nullptr;
}

// The object name is the key by which showSet and reset find the set again. The set starts hidden,
// so nothing shows until a class status is known. Its layout is a QHBoxLayout, which the casts in
// setup() rely on.
QFrame *makeSet(QWidget *parent, const char *name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QHBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    frame->hide();
    return frame;
}

} // namespace

ClassBoardActionFrame::ClassBoardActionFrame(QWidget *parent)
    : QFrame(parent)
{
}

NetworkPopupView *ClassBoardActionFrame::networkPopup() const
{
    return networkPopup_;
}

// Null before the first popup is shown and again after that popup is deleted, because the member
// is a guarded pointer.
VolumePopupView *ClassBoardActionFrame::volumePopup() const
{
    return volumePopup_;
}

// Call this once: a second call would make second sets with the same names and connect the signals
// twice. The work is not done in the constructor, where a call to the filling hooks could not
// reach the version of a derived edition.
void ClassBoardActionFrame::setup()
{
    setObjectName(QStringLiteral("actionFrame"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rowLayout_ = new QHBoxLayout(this);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(0);

    QFrame *active = makeSet(this, "actionActiveFrame");
    fillActiveFrame(static_cast<QHBoxLayout *>(active->layout()));
    QFrame *inactive = makeSet(this, "actionInactiveFrame");
    fillInactiveFrame(static_cast<QHBoxLayout *>(inactive->layout()));
    // Added here for every edition: its hooks only fill the sets, and the base shows one of them.
    rowLayout_->addWidget(active);
    rowLayout_->addWidget(inactive);

    // The class controller has to exist by now for mute changes to arrive, since this connection
    // is made nowhere else in the class.
    if (DeviceController *devices = deviceController())
        connect(devices, &DeviceController::signal_speakerMuteChanged, this,
                &ClassBoardActionFrame::onSpeakerMuteChanged);
    connect(StreamContextSignal::instance(), &StreamContextSignal::signal_speakerVolumeChanged, this,
            &ClassBoardActionFrame::onSpeakerVolumeChanged);
}

// The sets are looked up by name, and a missing one is skipped.
void ClassBoardActionFrame::showSet(bool active)
{
    auto *activeFrame = findChild<QFrame *>(QStringLiteral("actionActiveFrame"));
    auto *inactiveFrame = findChild<QFrame *>(QStringLiteral("actionInactiveFrame"));
    // The set going away hides first, so the row never holds both sets at once.
    QFrame *hidden = active ? inactiveFrame : activeFrame;
    QFrame *shown = active ? activeFrame : inactiveFrame;
    if (hidden)
        hidden->hide();
    if (shown)
        shown->show();
    if (rowLayout_)
        rowLayout_->update();
}

// Leaves neither set visible until the next status, start or end of a class. The stored volume and
// mute flags are kept.
void ClassBoardActionFrame::reset()
{
    for (const char *name : {"actionActiveFrame", "actionInactiveFrame"}) {
        if (auto *frame = findChild<QFrame *>(QString::fromLatin1(name)))
            frame->hide();
    }
    if (volumePopup_)
        volumePopup_->close();
    if (networkPopup_)
        networkPopup_->close();
}

void ClassBoardActionFrame::classStatusUpdated(const ClassEntry *classEntry)
{
    // No class entry counts as status 0 and so shows the active set.
    const int status = classEntry ? classEntry->getStatus() : 0;
    // Only 3 and 4 lead to the inactive set; any other number, even an unknown one, shows the
    // active set.
    showSet(status != 3 && status != 4);
}

void ClassBoardActionFrame::classStarted(const ClassEntry *)
{
    showSet(true);
}

void ClassBoardActionFrame::classEnd(const ClassEntry *)
{
    showSet(false);
}

void ClassBoardActionFrame::activateClassButtons() {}
void ClassBoardActionFrame::setReplayAvailable(bool) {}

// Reads the value stored under the key that fits the platform. "35" gives 35 and "0" stays 0,
// while an empty text gives 40 with system volume and 80 without. The number is not limited to a
// range here.
int ClassBoardActionFrame::currentVolume()
{
    const bool system = StreamContext::supportsSystemVolume();
    const QString text =
        ClientContext::instance()->getRuntimeValue(system ? QStringLiteral("systemVolume") : QStringLiteral("audioVolume"));
    bool ok = false;
    const int value = text.toInt(&ok);
    // Text that is not a number keeps the default as an empty value does, never silencing the sound.
    return ok ? value : (system ? 40 : 80);
}

void ClassBoardActionFrame::applyVolume()
{
    // Stored as well as applied, so that the next popup opens at the volume really set.
    volume_ = currentVolume();
    if (StreamContext::supportsSystemVolume())
        StreamContext::setSystemVolume(volume_);
    else
        StreamContext::setPlayVolume(volume_);
}

QLabel *ClassBoardActionFrame::createSeparator()
{
    // Created without a parent: the caller has to put it into a layout, whose widget then owns it.
    auto *label = new QLabel();
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setFixedSize(1, 30);
    label->setStyleSheet(QStringLiteral("background-color: rgba(255,255,255,0.1);"));
    return label;
}

// The three unnamed texts are ignored here. The object name matters beyond styling, because this
// class finds "volumeButton" and "networkStatusButton" by name. The button has no parent until it
// is added to a layout.
QToolButton *ClassBoardActionFrame::createToolButton(const QString &objectName, const QString &toolTipKey,
                                                     const QString &, const QString &, const QString &)
{
    auto *button = new QToolButton();
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setToolTip(UISettings::instance()->getString(toolTipKey));
    button->setStyleSheet(QStringLiteral("QToolTip{background-color:black;color:white;}"));
    return button;
}

// The widget starts disabled and is enabled only when the command controller reports a change, so
// without a class controller it stays disabled. The widget itself is the receiver, so the
// connection ends when it is deleted.
void ClassBoardActionFrame::followClassCommands(QWidget *widget)
{
    if (ClassController *controller = ClientContext::instance()->getClassController())
        connect(controller->getCommandController(), &CommandController::signal_enabledChanged, widget,
                &QWidget::setEnabled);
    widget->setEnabled(false);
}

void ClassBoardActionFrame::styleToolButton(QToolButton *button, const QString &image, const QString &hoverImage)
{
    if (!button)
        return;
    // The current size is written into the style sheet in pixels, so a fixed size has to be set
    // before this call; a later one would not change these numbers.
    const int width = button->width() > 0 ? button->width() : 20;
    const int height = button->height() > 0 ? button->height() : 20;
    // Replaces the whole style sheet, including the tooltip colours from createToolButton, which
    // is why they are named again. Both images are filled in by one arg call, so a percent sign in
    // the first name is not taken for a place marker.
    button->setStyleSheet(QStringLiteral("QToolButton {background-color: transparent;border: none;width: %1px; "
                                         "height:%2px;image: url(':/icon/images/%3'); }QToolButton:hover { image: "
                                         "url(':/icon/images/%4');}QToolTip{background-color:white;color:black;}")
                              .arg(width)
                              .arg(height)
                              .arg(image, hoverImage));
}

void ClassBoardActionFrame::showVolumePopupView()
{
    qInfo() << "speaker:ClassBoardActionFrame::showVolumePopupView";
    VolumePopupView *popup = createVolumePopup();
    // Set before the signal is connected, so that placing the slider does not count as a change by
    // the user.
    popup->setVolume(volume_);
    connect(popup, &VolumePopupView::signal_volumeChanged, this, &ClassBoardActionFrame::adjustVolume);
    connect(popup, &VolumePopupView::signal_hide, this, &ClassBoardActionFrame::volumeSliderHide);
    // The highlight is passed directly because volumePopup_ does not yet name the new popup.
    setVolumButtonState(true);
    popup->showAt(findChild<QWidget *>(QStringLiteral("volumeButton")));
    volumePopup_ = popup;
}

void ClassBoardActionFrame::adjustVolume(int volume)
{
    qInfo() << "ClassBoardActionFrame::adjustVolume: " << volume;
    // With system volume only the device is changed here. volume_, the stored value and the button
    // follow when the speaker signals come back. Moving the slider to 30 while the speaker is
    // muted also unmutes it, and moving it to 0 mutes it.
    if (StreamContext::supportsSystemVolume()) {
        StreamContext::setSystemVolume(volume);
        DeviceController *devices = deviceController();
        // The device controller names these operations after the current speaker.
        if (devices && volume > 0 && speakerMuted_)
            devices->unmuteCurrentSpeaker();
        else if (devices && volume == 0 && !speakerMuted_)
            devices->muteCurrentSpeaker();
        return;
    }
    // Without system volume no signal is awaited, so the stored value, the look and volume_ are
    // all updated here.
    StreamContext::setPlayVolume(volume);
    ClientContext::instance()->setRuntimeValue(QStringLiteral("audioVolume"), QString::number(volume));
    // volume_ still holds the previous value here. Going from 50 to 0 sets the muted look, from 0
    // to 30 clears it, and from 30 to 40 leaves it alone.
    if (volume == 0)
        mutedLook_ = true;
    else if (volume_ == 0)
        mutedLook_ = false;
    // The change came from the slider, so the popup is open and the button stays highlighted.
    setVolumButtonState(true);
    // Has to come last, because the comparison above needs the old value.
    volume_ = volume;
}

void ClassBoardActionFrame::volumeSliderHide()
{
    setVolumButtonState(false);
}

// Only speakerMuted_ changes here. If mutedLook_ is still set after unmuting, the button stays
// silent until a volume change clears it.
void ClassBoardActionFrame::onSpeakerMuteChanged(bool muted)
{
    if (muted == speakerMuted_)
        return;
    speakerMuted_ = muted;
    setVolumButtonState(!volumePopup_.isNull() && volumePopup_->isVisible());
}

void ClassBoardActionFrame::onSpeakerVolumeChanged(int volume)
{
    // Without system volume the app keeps its own play volume, which a change of the speaker must
    // not overwrite.
    if (!StreamContext::supportsSystemVolume())
        return;
    const bool popupOpen = !volumePopup_.isNull() && volumePopup_->isVisible();
    // A volume of 0 gives the muted look only while the speaker is muted too. With the speaker
    // muted, 40 followed by 0 sets the look; a following 25 finds volume_ at 0 and clears it.
    if (volume == 0 && speakerMuted_) {
        mutedLook_ = true;
        setVolumButtonState(popupOpen);
    } else if (volume_ == 0) {
        mutedLook_ = false;
        setVolumButtonState(popupOpen);
    }
    volume_ = volume;
    // currentVolume reads this value back, so the next applyVolume starts from what the speaker
    // last reported.
    ClientContext::instance()->setRuntimeValue(QStringLiteral("systemVolume"), QString::number(volume));
}

void ClassBoardActionFrame::setVolumButtonState(bool highlight)
{
    auto *button = findChild<QToolButton *>(QStringLiteral("volumeButton"));
    if (!button)
        return;
    // Either flag is enough for the silent look. Silent and highlighted, for example, picks
    // "volumeSlienceButtonHighlight".
    const bool silent = mutedLook_ || speakerMuted_;
    const char *key = silent ? (highlight ? "volumeSlienceButtonHighlight" : "volumeSlienceButton")
                             : (highlight ? "volumeButtonHighlight" : "volumeButton");
    button->setStyleSheet(UISettings::instance()->getBackground(QString::fromLatin1(key)));
}

void ClassBoardActionFrame::showNetworkPopView()
{
    ClientContext *context = ClientContext::instance();
    const User *user = context->getCurrentUser();
    const ClassController *controller = context->getClassController();
    const ClassEntry *entry = context->getCurrentClass();
    const bool largeClass = context->getClassMode() == 3;
    // A student gets the popup only in class mode 3; without a user there is nothing to show.
    if (!user || (user->isStudent() && !largeClass))
        return;

    // The controllers give the teacher's large-class publish stream as getLargeClassStreamId and the
    // student's and assistant's play stream as getPlayStreamId.
    QString stream;
    QStringList items;
    if (user->isTeacher()) {
        // A teacher in a same-city class gets no popup at all.
        if (entry && entry->isSameCityClass())
            return;
        if (largeClass) {
            stream = controller ? controller->getLargeClassStreamId() : QString();
            items = QStringList{QStringLiteral("upQuality")};
        } else {
            // Without a controller the stream id stays empty, but the popup still opens with its
            // items.
            if (controller)
                stream = controller->usesSecondStream() ? controller->getScreenStreamId()
                                                        : controller->getCameraStreamId();
            items = QStringList{QStringLiteral("upQuality"), QStringLiteral("changeStreamService")};
        }
    } else if (user->isStudent()) {
        stream = controller ? controller->getPlayStreamId() : QString();
        // This flag reduces the student's list to the quality alone; without a controller the full
        // list is used.
        if (controller && controller->downQualityOnly())
            items = QStringList{QStringLiteral("downQuality")};
        else
            items = QStringList{QStringLiteral("downBitrate"), QStringLiteral("downQuality"),
                                QStringLiteral("changeStreamService")};
    } else if (user->isAssistant()) {
        if (largeClass) {
            stream = controller ? controller->getPlayStreamId() : QString();
            items = QStringList{QStringLiteral("downBitrate"), QStringLiteral("downQuality"),
                                QStringLiteral("changeStreamService")};
        } else {
            // Outside a large class an assistant has no stream to measure here, so the id stays
            // empty and only the change of service is offered.
            items = QStringList{QStringLiteral("changeStreamService")};
        }
    }

    // The main window is the parent and owns the popup. The stream and the items are handed over
    // before it is shown under the network button.
    auto *popup = new NetworkPopupView(MainWindow::instance());
    popup->setup(stream, items);
    popup->show(findChild<QWidget *>(QStringLiteral("networkStatusButton")));
    networkPopup_ = popup;
}
