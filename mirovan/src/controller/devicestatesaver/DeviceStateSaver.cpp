#include "controller/devicestatesaver/DeviceStateSaver.h"

#include "ClientContext.h"
#include "controller/devicecontroller/UserDevice.h"
#include "model/User.h"
#include "model/serialization/StateLocalSaver.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kKey = QStringLiteral("key_device_state");

bool isTeacher()
{
    ClientContext *client = ClientContext::instance();
    const User *user = client ? client->getCurrentUser() : nullptr;
    return user && user->isTeacher();
}

} // namespace

void DeviceStateSaver::saveDataToDB(QHash<QString, UserDevice *> &devices)
{
    if (!isTeacher())
        return;
    // Built as JSON directly: the whole map is written on every remote mute and every join, and a
    // detour through variants cost more than the writing itself.
    QJsonArray list;
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        list.append(QJsonObject{{QStringLiteral("user_id"), it.key()},
                                {QStringLiteral("is_mute_audio"), it.value()->audioMuted},
                                {QStringLiteral("is_mute_forall"), it.value()->audioMutedForAll},
                                {QStringLiteral("audio_status"), it.value()->audioStatus}});
    }
    const QJsonDocument document(QJsonObject{{QStringLiteral("data"), list}});
    // Expires with the class's other state: a restart days later starts afresh.
    StateLocalSaver::saveDataBindCourse(kKey, QString::fromUtf8(document.toJson(QJsonDocument::Compact)), false);
}

void DeviceStateSaver::recoverDataFromDB(QHash<QString, UserDevice *> &devices)
{
    if (!isTeacher())
        return;
    const QString text = StateLocalSaver::getDataBindCourse(kKey);
    if (text.isEmpty())
        return;
    qDebug().noquote() << "recover audio_status data from db" << text;
    qDeleteAll(devices);
    devices.clear();
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject() || !document.object().value(QStringLiteral("data")).isArray()) {
        qWarning().noquote() << "[ERROR] DeviceStateSaver::recoverDataFromDB: saved state unreadable, no records restored";
        return;
    }
    for (const QJsonValue &value : document.object().value(QStringLiteral("data")).toArray()) {
        const QJsonObject element = value.toObject();
        auto *record = new UserDevice;
        record->audioStatus = element.value(QStringLiteral("audio_status")).toInt();
        record->audioMuted = element.value(QStringLiteral("is_mute_audio")).toBool();
        record->setAudioMutedForAll(element.value(QStringLiteral("is_mute_forall")).toBool());
        const QString id = element.value(QStringLiteral("user_id")).toString();
        delete devices.value(id);
        devices.insert(id, record);
    }
}
