/*
 * Builds the pages of the device test and the lookups they share, with a device kind passed around
 * as 1, 2 or 3. A page is constructed with its dialog, then setupCoreView creates the layout and
 * widgets that the other methods fill, so it has to run first. Device data comes from the dialog's
 * controller, while test results, remote mode and the kind under test come from the dialog itself.
 * On the normal page a user's choice travels from the combo box through onOptionChanged to
 * signal_optionChanged, and refills of the box are kept off that path. The exception and muted
 * pages report back by calling the dialog.
 */
#include "view/device/DeviceTestStateView.h"

#include "ClientContext.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/User.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "view/device/DeviceChangePopupView.h"
#include "view/device/DeviceTestPieces.h"
#include "view/device/StepDeviceTestDialog.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void setCoreMargins(QLayout *layout)
{
    layout->setContentsMargins(60, 30, 60, 30);
    layout->setSpacing(0);
}

// The fixed width policy makes the label as wide as its text asks for, so a label created empty
// takes its width once setText is called.
QLabel *fixedLabel(const QString &name, const QString &text, int height, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setFixedHeight(height);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Without a client context or a current user the answer is false, and the pages then show the
// student wording.
bool isTeacher()
{
    const User *user = ClientContext::instance() ? ClientContext::instance()->getCurrentUser() : nullptr;
    return user && user->isTeacher();
}

} // namespace

// The frame starts without a Qt parent, and owner is a plain pointer that must stay valid as long
// as the page. setupCoreView is not called here because a virtual call from this constructor would
// not reach the derived page's version.
DeviceTestStateView::DeviceTestStateView(StepDeviceTestDialog *owner) : QFrame(nullptr), owner(owner)
{
}

// Asked from the dialog at each use rather than stored. The result can be null as far as the pages
// are concerned, and the static helpers below accept that.
DeviceController *DeviceTestStateView::controller() const
{
    return owner->deviceController();
}

QString DeviceTestStateView::text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

// A number outside 1 to 4, such as the 0 that addRow starts from, gives a null key.
QString DeviceTestStateView::resultTextKey(int result)
{
    switch (result) {
    case 1:
        return QStringLiteral("device_is_ok");
    case 2:
        return QStringLiteral("device_is_exceptional");
    case 3:
        return QStringLiteral("device_is_changed");
    case 4:
        return QStringLiteral("device_not_found");
    default:
        return QString();
    }
}

// A null controller counts as having no devices, so setupKind and onDeviceStateChanged can pass
// theirs on without checking it first.
int DeviceTestStateView::deviceCount(DeviceController *devices, int type)
{
    if (!devices)
        return 0;
    switch (type) {
    case 1:
        return devices->cameraCount();
    case 2:
        return devices->microphoneCount();
    case 3:
        return devices->speakerCount();
    default:
        return 0;
    }
}

QString DeviceTestStateView::currentDeviceId(DeviceController *devices, int type)
{
    if (!devices)
        return QString();
    switch (type) {
    case 1:
        return devices->currentCameraId();
    case 2:
        return devices->currentMicrophoneId();
    case 3:
        return devices->currentSpeakerId();
    default:
        return QString();
    }
}

// Text mode turns "\r\n" into "\n" on reading, so the separator also matches in files with Windows
// line ends. "a*\nb*\n" gives "a" and "b", the empty part after the last separator being skipped;
// a last entry without a separator is kept too. A file that can't be opened gives an empty list.
QStringList DeviceTestStateView::readSolutions(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("*\n"), Qt::SkipEmptyParts);
}

QString DeviceTestStateView::solutionsFile(const QString &kind)
{
    // Only the two shipped languages name a file: no other text reaches the path.
    const bool english = ClientContext::instance() && ClientContext::instance()->getLanguage() == QLatin1String("en");
    // A missing context or any language other than "en" selects "ch". For "mic" in English the
    // path ends in "/res/mic_solutions_en.txt". The three values are filled in by one arg call, so
    // a "%2" inside the directory path would not be replaced.
    return QStringLiteral("%1/res/%2_solutions_%3.txt")
        .arg(getApplicationDirPath(), kind, english ? QStringLiteral("en") : QStringLiteral("ch"));
}

// --- normal ---

void DeviceTestNormalStateView::setupCoreView()
{
    // The title stays without text and the combo box without entries: the page for a kind sets the
    // title and calls reloadOptions afterwards. addTestRow appends to this layout, so it has to
    // come later as well.
    coreLayout = new QVBoxLayout(this);
    setCoreMargins(coreLayout);
    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("deviceTitleLabel"));
    titleLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    deviceComboBox = new QComboBox(this);
    deviceComboBox->setObjectName(QStringLiteral("deviceComboBox"));
    deviceComboBox->setFocusPolicy(Qt::NoFocus);
    deviceComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    deviceComboBox->setFixedHeight(40);
    deviceComboBox->setStyleSheet(QStringLiteral("background:white;"));
    deviceComboBox->setMaxVisibleItems(5);
    // The combo box takes ownership of the view.
    deviceComboBox->setView(new QListView(deviceComboBox));
    coreLayout->addWidget(titleLabel);
    coreLayout->addSpacing(25);
    coreLayout->addWidget(deviceComboBox);
    coreLayout->addSpacing(40);
}

// The check allows a call before setupCoreView, when there is no combo box; such a call does
// nothing and is not remembered.
void DeviceTestNormalStateView::disableDeviceChoice()
{
    if (deviceComboBox)
        deviceComboBox->setEnabled(false);
}

// The first call uses up the offer whatever it answers. With one entry, which may be the
// placeholder, it returns false, and later calls return false too even if the list has grown.
bool DeviceTestNormalStateView::offerOtherDevice()
{
    if (otherDeviceOffered)
        return false;
    otherDeviceOffered = true;
    return deviceComboBox && deviceComboBox->count() > 1;
}

// Shows the name and stores the id as item data, which currentOption and findData work with. The
// shorter list sets the count, so 3 ids with 2 names give 2 entries. Clearing and filling move the
// current index, so a connected onOptionChanged would fire; reloadOptions disconnects it for that
// reason.
void DeviceTestNormalStateView::setOptions(const QStringList &ids, const QStringList &names)
{
    if (!deviceComboBox)
        return;
    deviceComboBox->clear();
    const int count = qMin(ids.size(), names.size());
    for (int i = 0; i < count; ++i)
        deviceComboBox->addItem(names.at(i), ids.at(i));
}

// An empty combo box has invalid item data, which converts to an empty string.
QString DeviceTestNormalStateView::currentOption() const
{
    return deviceComboBox ? deviceComboBox->currentData().toString() : QString();
}

// An id that is not in the list leaves the selection alone; right after setOptions that is the
// first entry, for example the placeholder.
void DeviceTestNormalStateView::setCurrentOption(const QString &id)
{
    if (!deviceComboBox)
        return;
    const int index = deviceComboBox->findData(id);
    if (index >= 0)
        deviceComboBox->setCurrentIndex(index);
}

void DeviceTestNormalStateView::onOptionChanged(int index)
{
    emit signal_optionChanged(deviceComboBox->itemData(index).toString());
}

// The popup is a child of this page and goes away with it at the latest. It is given the number of
// entries in the box, which includes a placeholder.
void DeviceTestNormalStateView::showDeviceChangePopup(const QString &deviceKind)
{
    auto *popup = new DeviceChangePopupView(this);
    popup->initView(deviceKind, deviceComboBox ? deviceComboBox->count() : 0);
    popup->showBelow(deviceComboBox);
}

// The slot is detached while the list changes, so a refill does not look like a user's choice. The
// connection is made only here, so a page reports no choices before its first successful reload,
// and disconnecting first keeps repeated reloads from stacking up connections. m_deviceType must
// be set beforehand, since it decides which lists are read.
void DeviceTestNormalStateView::reloadOptions()
{
    DeviceController *devices = controller();
    if (!deviceComboBox || !devices)
        return;
    disconnect(deviceComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &DeviceTestNormalStateView::onOptionChanged);
    const devicetestpieces::DeviceOptions options = devicetestpieces::deviceOptions(devices, m_deviceType);
    setOptions(options.ids, options.names);
    setCurrentOption(options.current);
    connect(deviceComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DeviceTestNormalStateView::onOptionChanged);
}

// Compares the selection before and after a possible reload. If microphone "A" was selected and
// none remains, the selection becomes "microphoneId_none", so *current is emptied and the answer
// is true. If "A" is still selected, the answer is false and *current is untouched, even though
// the list may have been refilled. Other states skip the reload and so also answer false.
bool DeviceTestNormalStateView::followDeviceChange(StreamDeviceWorkingState state, QString *current)
{
    const QString previous = currentOption();
    if (state == StreamDeviceWorkingState(1) || state == StreamDeviceWorkingState(2)
        || state == StreamDeviceWorkingState(5))
        reloadOptions();
    QString now = currentOption();
    if (now == previous)
        return false;
    if (now == devicetestpieces::placeholderId(m_deviceType))
        now.clear();
    *current = now;
    return true;
}

// The row starts out empty and the caller fills it. The stretch after it takes up the spare height
// and keeps the content at the top, so anything added to coreLayout later ends up below that
// stretch.
QHBoxLayout *DeviceTestNormalStateView::addTestRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    coreLayout->addLayout(row);
    coreLayout->addStretch(1);
    return row;
}

// An empty style leaves out the picture but keeps the 25 px gap.
QVBoxLayout *DeviceTestNormalStateView::addPictureAndColumn(QHBoxLayout *row, const QString &style)
{
    if (!style.isEmpty()) {
        auto *picture = new QLabel(this);
        picture->setFixedSize(80, 80);
        picture->setStyleSheet(style);
        row->addWidget(picture, 0, Qt::AlignVCenter);
    }
    row->addSpacing(25);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    row->addLayout(column);
    return column;
}

// The alignment argument places the label within its layout cell, and the default lets it fill the
// cell; the text inside is centred in either case.
QLabel *DeviceTestNormalStateView::addQuestion(QBoxLayout *layout, const char *key, QSizePolicy::Policy vertical,
                                               Qt::Alignment alignment)
{
    auto *question = new QLabel(text(key), this);
    question->setObjectName(QStringLiteral("deviceStateQuestionLabel"));
    question->setSizePolicy(QSizePolicy::Expanding, vertical);
    question->setAlignment(Qt::AlignCenter);
    question->setWordWrap(true);
    layout->addWidget(question, 0, alignment);
    return question;
}

// --- exception ---

void DeviceTestExceptionStateView::setupCoreView()
{
    // Builds the frame common to the kinds and leaves the icon, effect text and solution list
    // blank. setupKind fills them and therefore has to be called after this.
    coreLayout = new QHBoxLayout(this);
    setCoreMargins(coreLayout);
    iconLabel = new QLabel(this);
    iconLabel->setFixedSize(80, 80);
    coreLayout->addWidget(iconLabel, 0, Qt::AlignTop | Qt::AlignLeft);
    coreLayout->addSpacing(20);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    coreLayout->addLayout(column);
    negativeEffectLabel = new QLabel(this);
    negativeEffectLabel->setObjectName(QStringLiteral("deviceNegativeEffectLabel"));
    negativeEffectLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    negativeEffectLabel->setFixedHeight(20);
    auto *solutionTitle = new QLabel(text("solutionListTitle"), this);
    solutionTitle->setObjectName(QStringLiteral("solutionListTitleLabel"));
    solutionTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    solutionTitle->setFixedHeight(16);
    solutionList = new QListWidget(this);
    solutionList->setObjectName(QStringLiteral("deviceExceptionSolutionList"));
    solutionList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    solutionList->setFixedHeight(150);
    solutionList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    solutionList->setStyleSheet(readTextFile(QStringLiteral(":/qss/scripts/widgetlist_vscrollbar.qss")));
    auto *helpRow = new QHBoxLayout;
    helpRow->setContentsMargins(0, 0, 0, 0);
    helpRow->setSpacing(0);
    // The two labels share one object name, so a single style sheet rule covers both; a lookup by
    // name alone can't tell them apart.
    auto *help = fixedLabel(QStringLiteral("deviceHelpHintLabel"), text("deviceHelpHint") + text("help"), 16, this);
    auto *help2 = fixedLabel(QStringLiteral("deviceHelpHintLabel"), text("deviceHelpHint2"), 16, this);
    helpRow->addWidget(help, 0, Qt::AlignVCenter);
    helpRow->addWidget(help2, 0, Qt::AlignVCenter);
    helpRow->addStretch();
    column->addWidget(negativeEffectLabel);
    column->addSpacing(12);
    column->addWidget(solutionTitle);
    column->addSpacing(12);
    column->addWidget(solutionList);
    column->addSpacing(12);
    column->addLayout(helpRow);
    column->addStretch();
}

// Writes into widgets made by setupCoreView, and appends to the solution list without clearing it,
// so it should run once per page.
void DeviceTestExceptionStateView::setupKind(int type, const char *iconStyle, const char *presentKey,
                                             const char *missingKey, const QString &solutionKind)
{
    watchedType = type;
    iconLabel->setStyleSheet(QLatin1String(iconStyle));
    DeviceController *devices = controller();
    if (deviceCount(devices, type) > 0) {
        negativeEffectLabel->setText(text(presentKey));
    } else {
        negativeEffectLabel->setText(text(missingKey));
        // The page listens only when no device was found. When one is present but failed its test,
        // device events must not move the page on. The null check is needed because a missing
        // controller also counts as zero devices and ends up in this branch.
        if (devices)
            connect(devices, &DeviceController::signal_deviceStateChanged, this,
                    &DeviceTestExceptionStateView::onDeviceStateChanged);
    }
    for (const QString &entry : readSolutions(solutionsFile(solutionKind)))
        solutionList->addItem(entry);
}

// The event only prompts a new count; what matters is whether a device of the watched kind exists
// now, so a removal that leaves none does nothing. The dialog is called last because it deletes a
// page when it shows the next one, and code after the call could no longer rely on this object.
void DeviceTestExceptionStateView::onDeviceStateChanged(StreamDeviceType type, QString, StreamDeviceWorkingState state)
{
    const bool relevant = int(type) == watchedType || (int(type) == 0 && int(state) == 5);
    DeviceController *devices = controller();
    if (relevant && deviceCount(devices, watchedType) > 0)
        owner->onDeviceAdded(watchedType, currentDeviceId(devices, watchedType));
}

// --- muted ---

void DeviceTestMutedStateView::setupCoreView()
{
    coreLayout = new QVBoxLayout(this);
    setCoreMargins(coreLayout);
    auto *icon = new QLabel(this);
    icon->setFixedSize(90, 90);
    coreLayout->addWidget(icon, 0, Qt::AlignHCenter);
    coreLayout->addSpacing(20);
    auto *hint = fixedLabel(QStringLiteral("deviceMutedHintLabel"), QString(), 18, this);
    coreLayout->addWidget(hint, 0, Qt::AlignHCenter);
    const bool teacher = isTeacher();
    // A student outside remote mode gets no button, only the hint.
    if (teacher || owner->isRemoteMode()) {
        coreLayout->addSpacing(20);
        auto *unmute = new QPushButton(text("unmuteTestDevice"), this);
        unmute->setObjectName(QStringLiteral("unmuteDeviceButton"));
        unmute->setFixedSize(100, 40);
        connect(unmute, &QPushButton::clicked, this, &DeviceTestMutedStateView::unmuteDevice);
        coreLayout->addWidget(unmute, 0, Qt::AlignHCenter);
    }
    coreLayout->addStretch();
    // Only kinds 1 and 2 have a picture and text here; for another kind both labels stay blank.
    switch (owner->currentDeviceType()) {
    case 1:
        icon->setStyleSheet(QStringLiteral("image: url(':/icon/images/icon_camera_muted_large_hint');"));
        hint->setText(text(teacher ? "camera_is_muted" : "camera_is_muted_student"));
        break;
    case 2: {
        icon->setStyleSheet(QStringLiteral("image: url(':/icon/images/icon_mic_muted_large_hint');"));
        DeviceController *devices = controller();
        // A teacher gets one text. For a student, an enabled microphone gives
        // "mic_is_muted_student", while a disabled one or a missing controller gives
        // "mic_is_disabled_student".
        const char *key = teacher ? "mic_is_muted"
                                  : (devices && devices->isMicrophoneEnabled() ? "mic_is_muted_student"
                                                                               : "mic_is_disabled_student");
        hint->setText(text(key));
        break;
    }
    default:
        break;
    }
}

void DeviceTestMutedStateView::unmuteDevice()
{
    owner->unmuteCurrentDeviceToTest();
}

// --- simple ok ---

void DeviceTestSimpleOkStateView::setupCoreView()
{
    coreLayout = new QVBoxLayout(this);
    setCoreMargins(coreLayout);
    iconLabel = new QLabel(this);
    iconLabel->setFixedSize(80, 80);
    coreLayout->addWidget(iconLabel, 0, Qt::AlignHCenter);
    coreLayout->addSpacing(20);
    textLabel = fixedLabel(QString(), QString(), 18, this);
    coreLayout->addWidget(textLabel, 0, Qt::AlignHCenter);
    coreLayout->addStretch();
    // Ordered by kind, so the type less one is the index: type 2 reads kinds[1], the microphone.
    // The range check below keeps other values from reading outside the table and leaves the icon
    // and text blank.
    static const struct
    {
        const char *icon;
        const char *key;
    } kinds[] = {{"image: url(':/icon/images/icon_camera_ok_large_hint');", "camera_is_ok"},
                 {"image: url(':/icon/images/icon_mic_ok_large_hint');", "mic_is_ok"},
                 {"image: url(':/icon/images/icon_speaker_ok_large_hint');", "speaker_is_ok"}};
    const int type = owner->currentDeviceType();
    if (type >= 1 && type <= 3) {
        iconLabel->setStyleSheet(QLatin1String(kinds[type - 1].icon));
        textLabel->setText(text(kinds[type - 1].key));
    }
}

// --- finished ---

void DeviceTestFinishedStateView::setupCoreView()
{
    coreLayout = new QVBoxLayout(this);
    setCoreMargins(coreLayout);
    auto *title = new QLabel(text("deviceTestFinished"), this);
    title->setObjectName(QStringLiteral("deviceTestFinishedLabel"));
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title->setFixedHeight(16);
    coreLayout->addWidget(title);
    coreLayout->addSpacing(30);
    DeviceController *devices = controller();
    // Without a controller the list is empty, and the page shows just its title.
    const QStringList kinds = devices ? devices->usedDeviceTypes() : QStringList();
    bool needRetest = false;
    // The rows appear as speaker, microphone, camera, whatever order the controller lists them in.
    // "|=" evaluates addRow even when needRetest is already true; a short-circuiting "||" would
    // leave out the later rows.
    if (kinds.contains(QLatin1String("speaker")))
        needRetest |= addRow(3);
    if (kinds.contains(QLatin1String("microphone"))) {
        if (kinds.contains(QLatin1String("speaker")))
            coreLayout->addSpacing(20);
        needRetest |= addRow(2);
    }
    if (kinds.contains(QLatin1String("camera"))) {
        // The gap belongs between rows: a list of more than one kind is taken to mean that a row
        // already stands above.
        if (kinds.size() > 1)
            coreLayout->addSpacing(20);
        needRetest |= addRow(1);
    }
    if (needRetest) {
        coreLayout->addSpacing(30);
        auto *prompt = new QLabel(text("deviceRetestPrompt"), this);
        prompt->setObjectName(QStringLiteral("deviceRetestPromptLabel"));
        prompt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        prompt->setFixedHeight(18);
        coreLayout->addWidget(prompt);
    }
    coreLayout->addStretch();
}

// A type other than 1 or 2 is treated as the speaker, which has no blocked state here. A blocked
// device gets the exception icon and the muted text whatever its result, and asks for no retest.
// So result 2 unblocked returns true, while result 2 blocked returns false; result 1 returns false
// either way, but gets the ok icon only when unblocked.
bool DeviceTestFinishedStateView::addRow(int type)
{
    DeviceController *devices = controller();
    int result = 0;
    bool blocked = false;
    const char *name = "speaker";
    if (type == 1) {
        result = owner->cameraTestResult();
        blocked = devices && (devices->isVideoMuted(QString()) || !devices->isCameraEnabled());
        name = "camera";
    } else if (type == 2) {
        result = owner->microphoneTestResult();
        blocked = devices && (devices->isAudioMuted(QString()) || !devices->isMicrophoneEnabled());
        name = "microphone";
    } else {
        result = owner->speakerTestResult();
    }
    // Created without a parent; addLayout at the end hands it to coreLayout, while the labels are
    // children of the page from the start.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *icon = new QLabel(this);
    icon->setFixedSize(36, 36);
    icon->setStyleSheet(result == 1 && !blocked
                            ? QStringLiteral("image: url(':/icon/images/icon_device_ok_hover');")
                            : QStringLiteral("image: url(':/icon/images/icon_device_exception_hover');"));
    auto *nameLabel = new QLabel(text(name), this);
    nameLabel->setObjectName(QStringLiteral("deviceTestFinished_nameLabel"));
    nameLabel->setFixedSize(100, 16);
    nameLabel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    const QString state = blocked ? text("device_is_muted")
                                  : UISettings::instance()->getString(resultTextKey(result));
    auto *stateLabel = new QLabel(state, this);
    stateLabel->setObjectName(QStringLiteral("deviceTestFinished_stateLabel"));
    stateLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    stateLabel->setFixedHeight(16);
    stateLabel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    row->addWidget(nameLabel, 0, Qt::AlignVCenter);
    row->addSpacing(5);
    row->addWidget(stateLabel, 0, Qt::AlignVCenter);
    coreLayout->addLayout(row);
    return !blocked && result != 1;
}
