/*
 * Shows two picture tiles, and a click on one hides the popup and runs openRoom() with that tile's
 * room type. openRoom() takes the room's row from the kRooms table, looks its address up in the
 * JSON setting and, for a teacher, announces the address as an online document, brings the
 * document view forward and reports the click. Texts, icons, setting keys and report names all
 * come from the table, so the tiles and the opening logic share one source.
 */
#include "view/exploreframe/XRoomPopUp.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainViewsCenter.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMetaObject>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {
// The placeholder is the text colour: #E0E1EC at rest and #ffffff under the pointer.
const char kLabelStyle[] = "background-color:rgba(255,255,255,0);color:%1;border: none;font: 12px\"Microsoft YaHei UI\";";

// One row per room: the text key, which also serves as the tile's object name, the icon file name,
// the key in the address setting, and the names used for reporting.
struct Room
{
    const char *textKey, *icon, *addressKey, *reportKey, *reportEvent, *analytics;
};
// The table of the two rooms, by room type.
const Room kRooms[] = {
    {"stageRoom", "stageRoomIcon", "stage_space", "64", "xroom_Stage", "xroom_type_stage"},
    {"rostrumRoom", "rostrumRoomIcon", "podium_space", "65", "xroom_Rostrum", "xroom_type_rostrum"},
};

// The room addresses of the "xSpaceList" setting; a value that is not a JSON object is logged.
QJsonObject spaceList()
{
    // The setting is parsed afresh for each call, so a changed value takes effect at the next
    // click. No context, an empty text or a bad value all give an empty object, which openRoom()
    // sees as an empty address.
    ClientContext *context = ClientContext::instance();
    const QString text = context ? context->getConfigValue(QStringLiteral("xSpaceList")) : QString();
    if (text.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Valid JSON is not enough: "[]" parses without error but is an array, so it is refused here
    // too.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning() << "XRoomPopUp::openRoom: xSpaceList is not a JSON object:" << error.errorString();
        return {};
    }
    return document.object();
}
} // namespace

XRoomButton::XRoomButton(const QString &imagePath, const QString &text, QWidget *parent)
    : QPushButton(parent)
{
    // The size comes first because the labels below are measured from width() and height(): the
    // picture takes 86 of the 115 pixels and the name the remaining 115 - 86 = 29.
    setFixedSize(154, 115);
    setStyleSheet(QStringLiteral("QPushButton {background-color:#5E637A; border:none; border-radius:6px;}"
                                 "QPushButton:hover {background-color:#737690;}"));
    auto *image = new QLabel(this);
    image->setScaledContents(true);
    image->setPixmap(QPixmap(imagePath));
    image->setFixedSize(width(), 86);
    textLabel_ = new QLabel(this);
    textLabel_->setAlignment(Qt::AlignCenter);
    textLabel_->setStyleSheet(QString::fromLatin1(kLabelStyle).arg(QStringLiteral("#E0E1EC")));
    textLabel_->setText(text);
    textLabel_->setFixedSize(width(), height() - image->height());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(image);
    layout->addWidget(textLabel_);
}

void XRoomButton::enterEvent(QEvent *)
{
    // The label has a style sheet of its own, so the button's :hover rule changes the background
    // only and the text colour has to be switched here and back in leaveEvent().
    textLabel_->setStyleSheet(QString::fromLatin1(kLabelStyle).arg(QStringLiteral("#ffffff")));
}

void XRoomButton::leaveEvent(QEvent *)
{
    textLabel_->setStyleSheet(QString::fromLatin1(kLabelStyle).arg(QStringLiteral("#E0E1EC")));
}

XRoomPopUp::XRoomPopUp(QWidget *parent)
    : BasePopupView(parent)
{
}

void XRoomPopUp::initContent(QWidget *centerFrame)
{
    if (!centerFrame)
        return;
    auto *layout = new QVBoxLayout(centerFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *items = new QFrame(centerFrame);
    items->setObjectName(QStringLiteral("XRoomPopUpItemFrame"));
    items->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    items->setStyleSheet(QStringLiteral("#XRoomPopUpItemFrame {background-color:#454961 ;border-radius:6px; border:none}"));
    layout->addWidget(items);
    auto *column = new QVBoxLayout(items);
    column->setSpacing(16);
    column->setContentsMargins(23, 23, 23, 23);
    column->addStretch(1);
    // The room type is also the index into kRooms (0 stage, 1 rostrum), so the rows must keep the
    // order of the RoomType values.
    for (int type : {StageRoom, RostrumRoom}) {
        const Room &room = kRooms[type];
        // The tile gets no parent here; adding it to the column makes it a child of the items
        // frame.
        auto *button = new XRoomButton(QStringLiteral(":/icon/images/%1.png").arg(QLatin1String(room.icon)),
                                       UISettings::instance()->getString(QLatin1String(room.textKey)), nullptr);
        button->setObjectName(QLatin1String(room.textKey));
        column->addWidget(button);
        connect(button, &QPushButton::clicked, this,
                type == StageRoom ? &XRoomPopUp::slot_onStageBtnClicked : &XRoomPopUp::slot_onRostrumBtnClicked);
    }
    column->addStretch(1);
}

void XRoomPopUp::slot_onStageBtnClicked()
{
    setVisible(false);
    openRoom(StageRoom);
}

void XRoomPopUp::slot_onRostrumBtnClicked()
{
    setVisible(false);
    openRoom(RostrumRoom);
}

// Callers may pass any number: an unknown type leaves the address empty, so it is logged and
// dropped before kRooms is indexed a second time below.
void XRoomPopUp::openRoom(int roomType)
{
    const bool known = roomType == StageRoom || roomType == RostrumRoom;
    QString address;
    QString name;
    if (known) {
        const Room &room = kRooms[roomType];
        address = spaceList().value(QLatin1String(room.addressKey)).toString();
        name = UISettings::instance()->getString(QLatin1String(room.textKey));
    }
    // Logged ahead of every early return, so a click that opens nothing still leaves its trace.
    qDebug().noquote() << "XRoomPopUp::openRoom:docPath:" + loggedMessage(address) + ",docName:" + name + ",roomType:"
                              + QString::number(roomType);
    if (address.isEmpty())
        return;
    QUrl url(address);
    QUrlQuery query(url);
    // Needs no null check: without a context spaceList() is empty and the function has already
    // returned.
    ClientContext *context = ClientContext::instance();
    // For English a query "x=1" becomes "x=1&lang=en", while an address that already names a lang
    // keeps its own.
    if (context->getLanguage() == QLatin1String("en") && !query.hasQueryItem(QStringLiteral("lang"))) {
        query.addQueryItem(QStringLiteral("lang"), QStringLiteral("en"));
        url.setQuery(query);
    }
    address = url.toString();
    User *user = context->getCurrentUser();
    // Users who are not teachers stop here, so nothing is announced, selected or reported for
    // them.
    if (!user || !user->isTeacher())
        return;
    const Room &room = kRooms[roomType];
    emit NotificationCenter::instance()->signal_openOnlineDoc(address, name, QStringList());
    // The whiteboard frame brings its document view to the front; called by name, as this folder
    // does not include the whiteboard's views. The views centre's virovovuFrame and the bar's
    // selectDoc are the names those classes give the current whiteboard bar and its document choice.
    MainViewsCenter *views = MainViewsCenter::instance();
    // Without a views centre or a board the selection is skipped, yet the document has been
    // announced and the reports still follow. The slot name is resolved at run time, so renaming
    // selectDoc would not break the build.
    if (QWidget *board = views ? views->virovovuFrame() : nullptr)
        QMetaObject::invokeMethod(board, "selectDoc");
    reportKeyTipParams(QStringLiteral("common"), QLatin1String(room.reportKey), QLatin1String(room.reportEvent),
                           {}, 0, QLatin1String(room.reportEvent));
    // Both rooms are tracked under this one event name; the xroom_type property tells them apart.
    SensorsReportManager::instance()->trackWithProperties(QStringLiteral("PC_Xroom_Stage_Click"),
                                                          {{"xroom_type", QLatin1String(room.analytics)}});
}
