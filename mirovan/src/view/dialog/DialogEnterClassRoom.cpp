#include "view/dialog/DialogEnterClassRoom.h"

#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "win32/deviceid/CSeqIDGen.h"
#include "utils/uisettings/UISettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString g_classNumber = QStringLiteral("123456");
bool g_userLock = true;

template <typename T>
T *place(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    QLabel *l = place<QLabel>(parent, name, geometry);
    l->setText(text);
    return l;
}

// A JSON string literal of the text: typed quotes and backslashes stay part of the value.
QString jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString uiText(const char *key)
{
    return UISettings::instance()->getString(QString::fromLatin1(key));
}

} // namespace

QString DialogEnterClassRoom::rememberedClassNumber()
{
    return g_classNumber;
}

void DialogEnterClassRoom::resetRememberedValues()
{
    g_classNumber = QStringLiteral("123456");
    g_userLock = true;
}

DialogEnterClassRoom::DialogEnterClassRoom(QWidget *parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DialogEnterClassRoom"));
    resize(410, 525);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setMaximumSize(410, 600);
    setWindowTitle(uiText("maintitle"));

    QLabel *title = label(this, "label_4", QStringLiteral("进入教室"), QRect(90, 10, 241, 31));
    QFont font(QStringLiteral("Agency FB"), 18);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    label(this, "label_11", QStringLiteral("课堂类型"), QRect(30, 60, 54, 31));
    classCategory_ = place<QComboBox>(this, "cbClassCategory", QRect(100, 60, 281, 31));
    label(this, "label", QStringLiteral("课堂编号"), QRect(26, 119, 54, 31));
    sessionId_ = place<QLineEdit>(this, "sessionIdEdit", QRect(96, 119, 281, 31));
    classEnd_ = place<QCheckBox>(this, "ckbClassEnd", QRect(110, 159, 71, 16));
    classEnd_->setText(QStringLiteral("已下课"));
    classOngoing_ = place<QCheckBox>(this, "ckbClassOngoing", QRect(280, 159, 71, 16));
    classOngoing_->setText(QStringLiteral("在上课"));
    label(this, "label_2", QStringLiteral("角色"), QRect(30, 190, 54, 31));
    actorType_ = place<QComboBox>(this, "actorTypeComboBox", QRect(100, 190, 281, 31));
    label(this, "label_3", QStringLiteral("用户名"), QRect(26, 239, 54, 31));
    actorName_ = place<QLineEdit>(this, "actorNameEdit", QRect(96, 239, 281, 31));
    label(this, "label_10", QStringLiteral("----------------------"), QRect(30, 286, 81, 20));
    label(this, "label_9", QStringLiteral("以下大班课时需要指定"), QRect(136, 286, 131, 20));
    label(this, "label_8", QStringLiteral("----------------------"), QRect(290, 286, 91, 20));
    label(this, "label_5", QStringLiteral("教室姓名"), QRect(27, 318, 54, 31));
    teacherName_ = place<QLineEdit>(this, "teacherNameEdit", QRect(97, 318, 281, 31));
    label(this, "label_6", QStringLiteral("教师ID"), QRect(28, 368, 54, 31));
    teacherId_ = place<QLineEdit>(this, "teacherIdEdit", QRect(98, 368, 281, 31));
    label(this, "label_7", QStringLiteral("使用的音视频服务"), QRect(30, 429, 111, 16));
    streamService_ = place<QComboBox>(this, "cbStreamService", QRect(160, 420, 221, 31));
    okButton_ = place<QPushButton>(this, "okButton", QRect(20, 469, 361, 41));
    okButton_->setText(QStringLiteral("确定"));

    classCategory_->addItem(uiText("classType_1vsN"), QStringLiteral("1vsN"));
    classCategory_->addItem(uiText("classType_1vs1"), QStringLiteral("1vs1"));
    classCategory_->addItem(uiText("classType_largeClass"), QStringLiteral("largeClass"));
    classCategory_->addItem(uiText("classType_smallClass"), QStringLiteral("smallClass"));
    classCategory_->addItem(uiText("classType_QMT"), QStringLiteral("QMT"));
    actorType_->addItem(uiText("actor_teacher"), QStringLiteral("teacher"));
    actorType_->addItem(uiText("actor_student"), QStringLiteral("student"));
    actorType_->addItem(uiText("actor_assistant"), QStringLiteral("assistant"));
    const QList<QPair<QString, QString>> services = {{QStringLiteral("Agora"), QStringLiteral("agora")},
                                                     {QStringLiteral("Zego"), QStringLiteral("zego")},
                                                     {QStringLiteral("Tencent"), QStringLiteral("tx")},
                                                     {QStringLiteral("Qor Media"), QStringLiteral("km")},
                                                     {QStringLiteral("Default"), QStringLiteral("qor")}};
    for (const auto &service : services)
        streamService_->addItem(service.first, service.second);

    // Opened with no client context (none made yet, or uninitialised) the form shows its defaults, no crash.
    ClientContext *context = ClientContext::instance();
    const int serviceIndex = context ? streamService_->findData(context->getStreamService()) : -1;
    if (serviceIndex >= 0)
        streamService_->setCurrentIndex(serviceIndex);

    const int mode = context ? context->getClassMode() : 0;
    classCategory_->setCurrentIndex(mode == 1 ? 1 : mode == 3 ? 2 : 0);

    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (entry && !entry->getId().isEmpty()) {
        sessionId_->setText(entry->getClassUniqueId());
        sessionId_->setEnabled(false);
    } else {
        sessionId_->setText(g_classNumber);
    }

    char guid[33] = {};
    if (!getDeviceGuid(guid, sizeof guid)) {
        qDebug() << "got an error when fetching guid";
        return;
    }
    const User *user = context ? context->getCurrentUser() : nullptr;
    actorName_->setText(user && !user->getId().isEmpty() ? user->getId() : QString::fromLatin1(guid));
    if (user) {
        actorType_->setEnabled(true);
        const int roleIndex = actorType_->findData(user->getType());
        if (roleIndex >= 0) {
            actorType_->setCurrentIndex(roleIndex);
            actorType_->setEnabled(g_userLock);
        }
    }
    teacherName_->setText(QStringLiteral("teacherA"));
    teacherId_->setText(QStringLiteral("890"));
    connect(okButton_, &QPushButton::clicked, this, &DialogEnterClassRoom::clickOkButton);
}

void DialogEnterClassRoom::clickOkButton()
{
    ClientContext *context = ClientContext::instance();
    // With no context there is nowhere to write the entry: told, and the caller's check then fails.
    if (!context) {
        qDebug() << "DialogEnterClassRoom::clickOkButton: no client context";
        return;
    }
    const QString classNumber = sessionId_->text();
    const QString userText = actorName_->text();
    const QString role = actorType_->currentData().toString();
    const QString category = classCategory_->currentData().toString();
    const QString teacherName = teacherName_->text();
    const QString teacherId = teacherId_->text();
    const QString userName = role == QLatin1String("teacher") ? teacherName : userText;

    context->setAppId(QStringLiteral("brisova"));
    qDebug() << "DialogEnterClassRoom setAppId";
    context->setCurrentUser(QStringLiteral("{\"id\": %1, \"name\": %2, \"type\": %3}")
                                .arg(jsonString(userText), jsonString(userName), jsonString(role)));

    const int status = classEnd_->isChecked() ? 3 : classOngoing_->isChecked() ? 2 : 1;
    const QString timeKey = status == 3 ? QStringLiteral("endTime") : QStringLiteral("startTime");
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    context->setCurrentClass(QStringLiteral("{\"id\": %1, \"title\": %2, \"scenario\": %3, \"teacher_id\": %4, "
                                            "\"teacher_name\": %5, \"status\": %6, \"%7\": %8}")
                                 .arg(jsonString(classNumber), jsonString(QStringLiteral("测试课程")),
                                      jsonString(category), jsonString(teacherId), jsonString(teacherName),
                                      QString::number(status), timeKey, jsonString(time)));

    context->setStreamService(streamService_->currentData().toString());
    context->setConfigValue(QStringLiteral("scenario"), category);
    g_classNumber = classNumber;
    g_userLock = false;
    close();
}
