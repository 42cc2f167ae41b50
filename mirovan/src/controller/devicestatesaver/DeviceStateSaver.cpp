#include "controller/devicestatesaver/DeviceStateSaver.h"

#include "ClientContext.h"
#include "controller/devicecontroller/UserDevice.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "model/serialization/StateLocalSaver.h"
#include "utils/json/Json.h"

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
    // The text holds ids received from the class: logged as any outside text.
    qDebug().noquote() << "recover audio_status data from db" << loggedMessage(text);
    qDeleteAll(devices);
    devices.clear();
    Json json(text);
    if (!json.object().value(QStringLiteral("data")).isArray()) {
        qWarning().noquote() << "[ERROR] DeviceStateSaver::recoverDataFromDB: saved state unreadable, no records restored";
        return;
    }
    for (const QVariant &element : json.getArray(QStringLiteral("data"))) {
        const QVariantMap fields = element.toMap();
        auto *record = new UserDevice;
        record->audioStatus = fields.value(QStringLiteral("audio_status")).toInt();
        record->audioMuted = fields.value(QStringLiteral("is_mute_audio")).toBool();
        record->setAudioMutedForAll(fields.value(QStringLiteral("is_mute_forall")).toBool());
        const QString id = fields.value(QStringLiteral("user_id")).toString();
        delete devices.value(id);
        devices.insert(id, record);
    }
}
