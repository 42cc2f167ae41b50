/*
 * Fills the gather settings from the client context's configuration: a JSON text holds the music
 * list, and three plain values hold the capture settings. Loading succeeds once and then repeats
 * only after reset(); a value that is absent leaves the current one in place.
 */
#include "view/gather/GatherCloudParam.h"

#include "ClientContext.h"
#include "model/User.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

void GatherCloudParam::initParams()
{
    // Set only at the very end, so a call that returned early for lack of a teacher or cloud text
    // is tried again next time.
    if (loaded_)
        return;
    musicList_.clear();
    ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    if (!user || !user->isTeacher())
        return;
    const QString cloud = context->getConfigValue(QStringLiteral("origiCloudParamStr"));
    if (cloud.isEmpty())
        return;
    // Malformed JSON or a missing key ends in an empty array, and loading still completes.
    const QJsonArray list =
        QJsonDocument::fromJson(cloud.toUtf8()).object().value(QStringLiteral("gatherMusicList")).toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject element = list.at(i).toObject();
        GatherMusicItem item;
        item.index = i;
        item.name = element.value(QStringLiteral("name")).toVariant().toString();
        item.url = element.value(QStringLiteral("url")).toVariant().toString();
        qDebug().noquote() << "GatherCloudParam::initParams:add music:" + item.url;
        musicList_.append(item);
    }
    const QString bitrate = context->getConfigValue(QStringLiteral("gatherCaptureBitrate"));
    if (!bitrate.isEmpty())
        captureBitrate_ = bitrate.toInt();
    const QString fps = context->getConfigValue(QStringLiteral("gatherCaptureFps"));
    if (!fps.isEmpty())
        captureFps_ = fps.toInt();
    const QString resolution = context->getConfigValue(QStringLiteral("gatherEncodedResolution"));
    if (!resolution.isEmpty()) {
        const QStringList parts = resolution.split(QLatin1Char('*'));
        // "160*90" gives 160 by 90; any other number of parts changes nothing.
        if (parts.size() == 2)
            encodedResolution_ = QSize(parts.at(0).toInt(), parts.at(1).toInt());
    }
    loaded_ = true;
}

void GatherCloudParam::reset()
{
    loaded_ = false;
    musicList_.clear();
}
