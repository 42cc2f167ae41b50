/*
 * Builds the chat input strip for the current class mode and turns tool clicks into notifications,
 * a snapshot menu or a mute request. setup must run once, after the tools' visibility is chosen
 * and the user is known, since it creates the editor and the buttons the other methods work on.
 * The forbid-all state lives in one flag: a click flips it at once, and a later result or mute
 * list can correct it and repaint the button. Height changes of the editor are passed on to the
 * whole strip.
 */
#include "view/chatviews/ChatInputFrame.h"

#include "ClientContext.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "view/MainWindow.h"
#include "view/chatviews/CSnapshotButton.h"
#include "view/chatviews/MyChatEdit.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "view/snapshootview/SnappopupMenu.h"

#include <QBoxLayout>
#include <QDebug>
#include <QPushButton>

namespace {

QString text(const QString &key)
{
    return UISettings::instance()->getString(key);
}

QPushButton *toolButton(QWidget *parent, const QString &name, const QString &style)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setStyleSheet(style);
    button->setFixedSize(24, 24);
    button->setMouseTracking(true);
    return button;
}

const char kSnapshotStyle[] =
    "#snapShotButton{background-image:url(:/icon/images/icon_snapshot_btn_bg.png);background-repeat: none;"
    "background-position: center;background-color: transparent;}#snapShotButton:hover{background-image:url(:/icon/"
    "images/icon_snapshot_btn_hover.png);}#snapShotButton:pressed{background-image:url(:/icon/images/chat/"
    "icon_snapshot_btn_pressed.png);}";
const char kLoadImageStyle[] =
    "#loadImageButton{background-image:url(:/icon/images/chat/icon_load_image.png);background-repeat: none;"
    "background-position: center;background-color: transparent;}#loadImageButton:hover{background-image:url(:/icon/"
    "images/chat/icon_load_image_hover.png);}#loadImageButton:pressed{background-image:url(:/icon/images/chat/"
    "icon_load_image_pressed.png);}QToolTip{background-color:white;color:black;}";
const char kForbiddenStyle[] =
    "QPushButton{background-image:url(:/icon/images/icon_forbidden_all.png);background-repeat: none;"
    "background-position: center;background-color: transparent;}QPushButton:hover{background-image:url(:/icon/images/"
    "icon_forbidden_all_hover.png);}QPushButton:pressed{background-image:url(:/icon/images/chat/"
    "icon_forbidden_all_pressed.png);}QToolTip{background-color:white;color:black;}";
const char kForbiddenCancelStyle[] =
    "QPushButton{background-image:url(:/icon/images/icon_forbidden_all_cancel.png);background-repeat: none;"
    "background-position: center;background-color: transparent;}QPushButton:hover{background-image:url(:/icon/images/"
    "icon_forbidden_all_cancel_hover.png);}QPushButton:pressed{background-image:url(:/icon/images/chat/"
    "icon_forbidden_all_cancel_pressed.png);}QToolTip{background-color:white;color:black;}";
const char kSendStyle[] =
    "QPushButton{background-color: rgba(82,128,251,1);border-radius:14px;color:white;font-size:14px;}"
    "QPushButton:hover{background-color: rgba(109,149,255,1);}QPushButton:pressed{background-color: "
    "rgba(70,109,214,1);}";

bool isTeacher()
{
    // No current user counts as a non-teacher, which keeps the forbid-all button out and lets
    // setSelfUnspeak act.
    User *user = ClientContext::instance()->getCurrentUser();
    return user && user->isTeacher();
}

} // namespace

ChatInputFrame::ChatInputFrame(QWidget *parent) : QFrame(parent) {}

int ChatInputFrame::getDefaultHeight()
{
    // Serves both as the starting height in setup and as the floor in contentHeighChange, so a
    // subclass that overrides it changes both.
    return ClientContext::instance()->getClassMode() == 1 ? 62 : 152;
}

void ChatInputFrame::setup()
{
    ClientContext *context = ClientContext::instance();
    const int mode = context->getClassMode();
    setObjectName(QStringLiteral("chatinputframe"));
    setStyleSheet(QStringLiteral("#chatinputframe{background-color: transparent;border-top:1px solid #0fffffff}"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(getDefaultHeight());
    User *user = context->getCurrentUser();
    // Without a user token the snapshot, picture and forbid-all tools are left out; the send
    // button depends on m_toolsVisible alone.
    const bool tools = m_toolsVisible && user && !user->getToken().isEmpty();

    auto makeSnapshot = [this, mode] {
        // Outside one-to-one classes the button opens the small-class snapshot bubble.
        QPushButton *button = mode == 1 ? new QPushButton(this) : new CSnapshotButton(this);
        // The name is more than a style hook: setSelfUnspeak and the anchor lookup in
        // slot_onclickSnapshot find the button by it.
        button->setObjectName(QStringLiteral("snapShotButton"));
        button->setStyleSheet(QString::fromLatin1(kSnapshotStyle));
        button->setFixedSize(24, 24);
        button->setMouseTracking(true);
        // Connected whatever the mode; in modes 2 and 4 the slot returns at once and the bubble is
        // the button's only response.
        connect(button, &QPushButton::clicked, this, &ChatInputFrame::slot_onclickSnapshot);
        return button;
    };
    QBoxLayout *layout = nullptr;
    if (mode == 1) {
        layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 10, 14, 10);
        layout->setSpacing(5);
        if (tools)
            layout->addWidget(makeSnapshot());
    } else {
        layout = new QVBoxLayout(this);
        layout->setSpacing(5);
        layout->setContentsMargins(16, 5, 16, 16);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        if (tools) {
            row->addWidget(makeSnapshot());
            const QString smallMode = context->getConfigValue(QStringLiteral("smallClassMode"));
            // Mode 2 gets the picture button without further checks. Mode 4 gets it only if
            // neither setting rules it out: smallClassMode "partial" or "super" drops it, and so
            // does "largeGroupClass" from getSmallClassMode. Any other mode, such as 3, goes
            // without it.
            const bool loadImage =
                mode == 2 || (mode == 4 && smallMode != QLatin1String("partial") && smallMode != QLatin1String("super") &&
                              context->getSmallClassMode() != QLatin1String("largeGroupClass"));
            if (loadImage) {
                QPushButton *button =
                    toolButton(this, QStringLiteral("loadImageButton"), QString::fromLatin1(kLoadImageStyle));
                button->setToolTip(text(QStringLiteral("SendPictures")));
                connect(button, &QPushButton::clicked, this, &ChatInputFrame::slot_loadImageClicked);
                row->addWidget(button);
            }
            if (isTeacher()) {
                m_forbiddenButton = toolButton(this, QStringLiteral("forbiddenButton"), QString());
                m_forbiddenButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                // slotUnspeakList may have set the flag before this button existed, so style and
                // tooltip are taken from the flag and not from a default.
                updateForbiddenButton(m_forbiddenAll);
                connect(m_forbiddenButton, &QPushButton::clicked, this, &ChatInputFrame::slot_forbidden);
                row->addWidget(m_forbiddenButton);
            }
        }
        row->addStretch();
        layout->addLayout(row);
    }

    m_chatEdit = new MyChatEdit(this);
    m_chatEdit->setObjectName(QStringLiteral("imFrameInput"));
    m_chatEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // In mode 1 the editor shares one line with the tools and takes the spare width; in the other
    // modes it has a row of its own and a fixed width.
    if (mode == 1)
        m_chatEdit->setFixedHeight(40);
    else
        m_chatEdit->setFixedSize(308, 60);
    // The frame's height is fixed, so it would not follow a growing editor without this
    // connection.
    connect(m_chatEdit, &MyChatEdit::areaheighChanged, this, &ChatInputFrame::contentHeighChange);
    m_chatEdit->setStyleSheet(readTextFile(QStringLiteral(":/qss/scripts/chat_input_box.qss")));
    layout->addWidget(m_chatEdit);

    if (m_toolsVisible) {
        auto *send = new QPushButton(text(QStringLiteral("SendChatMsgButton")), this);
        send->setObjectName(QStringLiteral("sendChatMsgButton"));
        send->setStyleSheet(QString::fromLatin1(kSendStyle));
        send->setFixedSize(60, 28);
        send->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(send, &QPushButton::clicked, m_chatEdit, &MyChatEdit::slot_sendChatMsg);
        layout->addWidget(send, 0, mode == 1 ? Qt::AlignCenter : Qt::AlignRight);
    }
}

void ChatInputFrame::reset()
{
    if (m_chatEdit)
        m_chatEdit->reset();
}

void ChatInputFrame::contentHeighChange(int detHeight)
{
    // The argument is a difference, not a new height. In mode 1 a strip of 62 given +20 becomes
    // 82; given -30 next it would be 52, but the default height lifts it back to 62.
    setFixedHeight(qMax(height() + detHeight, getDefaultHeight()));
}

void ChatInputFrame::slot_loadImageClicked()
{
    emit NotificationCenter::instance()->signal_scanuploadshot(QStringLiteral("im"));
}

SnappopupMenu *ChatInputFrame::snapPopupMenu() const
{
    return m_snapPopupMenu;
}

void ChatInputFrame::slot_onclickSnapshot()
{
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context->getCurrentClass();
    const int mode = context->getClassMode();
    if (!entry || mode == 2 || mode == 4)
        return;
    // These cases take a snapshot directly, without a menu, and not at all while the screen is
    // shared. In mode 3 this complements CSnapshotButton, whose bubble opens only during sharing.
    // An ordinary one-to-one class falls through to the menu below.
    if (mode == 3 || mode == 1000 || (mode == 1 && entry->isExperienceLesson())) {
        MainWindow *window = MainWindow::instance();
        if (window && window->isSharingScreen())
            return;
        emit NotificationCenter::instance()->signal_takeSnapshot(QStringLiteral("im"));
        return;
    }
    // Popups delete themselves on close, so a used menu (its buttons disabled) is built afresh.
    if (!m_snapPopupMenu) {
        m_snapPopupMenu = new SnappopupMenu(MainWindow::instance());
        m_snapPopupMenu->setPopupWidth(138);
        m_snapPopupMenu->setPopupHeight(84);
        m_snapPopupMenu->initPopupStyle();
    }
    // A second click while the menu is still open closes it, so the button works as a toggle.
    if (m_snapPopupMenu->isVisible()) {
        m_snapPopupMenu->close();
        return;
    }
    m_snapPopupMenu->showPopUp(findChild<QPushButton *>(QStringLiteral("snapShotButton")), PopUpTop, 0, -5);
}

void ChatInputFrame::slot_forbidden()
{
    qInfo().noquote() << "ChatInputFrame::slot_forbidden";
    // The flag and the button change before any answer arrives; slotUnspeakOpResult later confirms
    // the change or takes it back. The operation is named after the new state: going from false to
    // true sends "enable".
    m_forbiddenAll = !m_forbiddenAll;
    const QString operation = m_forbiddenAll ? QStringLiteral("enable") : QStringLiteral("disable");
    updateForbiddenButton(m_forbiddenAll);
    // Target "0" stands for the whole class, the same value slotUnspeakOpResult and
    // slotUnspeakList compare with.
    if (OnlineListCommunicator *list = MsgChannelManager::instance()->getOnlineListCommunicator())
        list->unspeakOperate(QStringLiteral("0"), operation);
    SensorsReportManager::instance()->trackWithProperties(
        QStringLiteral("PC_Chat_Mute_Click"),
        {{QStringLiteral("mute_chat"), m_forbiddenAll ? QStringLiteral("mute") : QStringLiteral("unmute")}});
    qInfo().noquote() << "-- unspeak opt " + QStringLiteral("0") + operation;
}

void ChatInputFrame::slotUnspeakOpResult(QString targetid, QString unspeak, int result)
{
    qInfo().noquote() << "ChatInputFrame::slotUnspeakOpResult";
    const bool all = targetid == QLatin1String("0");
    // A result of 1 is success; any other value is failure. A failed "enable" for target "0" sets
    // the flag to false, and a failed "disable" sets it to true, in each case the state before the
    // click.
    if (result == 1) {
        m_forbiddenAll = all && unspeak == QLatin1String("enable");
    } else if (all) {
        // A failed mute-all leaves the class as it was: the click is taken back.
        m_forbiddenAll = unspeak != QLatin1String("enable");
    } else {
        // A failed operation on a single target says nothing about the whole class, so flag and
        // button stay as they are.
        return;
    }
    updateForbiddenButton(m_forbiddenAll);
}

void ChatInputFrame::slotUnspeakList(QString unspeaklist)
{
    qInfo().noquote() << "ChatInputFrame::slotUnspeakList" << loggedMessage(unspeaklist);
    // The text is compared as a whole, not parsed: only a list holding just "0" matches. Any other
    // list leaves the flag unchanged, so this slot can turn forbid-all on but not off.
    if (unspeaklist == QLatin1String("[\"0\"]")) {
        m_forbiddenAll = true;
        updateForbiddenButton(true);
    }
}

void ChatInputFrame::setSelfUnspeak(bool prohibit)
{
    if (isTeacher())
        return;
    // Only buttons that already exist are reached, so a mute arriving before setup has no effect
    // on them. Disabling the snapshot button also stops its bubble from opening on hover, as
    // CSnapshotButton checks isEnabled there.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        if (button->objectName() == QLatin1String("snapShotButton") ||
            button->objectName() == QLatin1String("loadImageButton"))
            button->setEnabled(!prohibit);
    }
}

void ChatInputFrame::updateForbiddenButton(bool forbiddenAll)
{
    qInfo().noquote() << "ChatInputFrame::updateForbiddenButton";
    // The button exists only for a teacher with tools outside mode 1; elsewhere the callers still
    // keep the flag and nothing is painted.
    if (!m_forbiddenButton)
        return;
    m_forbiddenButton->setStyleSheet(QString::fromLatin1(forbiddenAll ? kForbiddenStyle : kForbiddenCancelStyle));
    // The icon shows the current state while the tooltip names what the next click will do, hence
    // the crossed keys.
    m_forbiddenButton->setToolTip(text(forbiddenAll ? QStringLiteral("cancelForbiddenAll") : QStringLiteral("forbiddenAll")));
}

void RyChatInputFrame::setup()
{
    // The base must run first: it creates the editor and sets its own style sheets, which would
    // otherwise overwrite the ones set here. Its height call already uses this class's override of
    // 50.
    ChatInputFrame::setup();
    setStyleSheet(QStringLiteral("#chatinputframe{border:0px groove gray; margin: 0px 10px 0px 10px; background-color: "
                                 "transparent;padding:0px 10px 0px 10px;border-color: #2f343d;border-top-width:1px}"));
    if (m_chatEdit)
        m_chatEdit->setStyleSheet(readTextFile(QStringLiteral(":/qss/scripts/ry_chat_input_box_hint.qss")));
}

void RyChatInputFrame::changeStyle(bool showHint)
{
    // The new sheet replaces the old one completely, so both files have to style the editor in
    // full. Before setup there is no editor and the call is ignored.
    if (m_chatEdit)
        m_chatEdit->setStyleSheet(readTextFile(showHint ? QStringLiteral(":/qss/scripts/ry_chat_input_box_hint.qss")
                                                        : QStringLiteral(":/qss/scripts/ry_chat_input_box.qss")));
}
