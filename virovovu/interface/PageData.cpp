/*
 * Keeps an area's current page and the cache file that goes with it. setPageId passes through
 * setCurrentPage and then cacheFilePath, whose empty result means that no file is made.
 */
#include "interface/PageData.h"

#include "interface/LibrarySettings.h"
#include "interface/VirovovuLog.h"
#include "user/RoomData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool PageData::isSafeDocId(const QString &id)
{
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..") && !id.contains(QLatin1Char('/'))
        && !id.contains(QLatin1Char('\\')) && !id.contains(QChar(0));
}

QString PageData::cacheFilePath(int pageId) const
{
    if (!roomData || roomData->getUserDir().isEmpty())
        return QString();
    if (!isSafeDocId(docId)) {
        VLOG("unsafe document id for the page cache:%s", VTEXT(docId));
        return QString();
    }
    // With user folder "/u", docId "a1" and page 3 this gives "/u/a1/3".
    return roomData->getUserDir() + QLatin1Char('/') + docId + QLatin1Char('/') + QString::number(pageId);
}

void PageData::setCurrentPage(int id)
{
    pageId = id;
    if (roomData && LibrarySettings::instance()->variant.pageIsRoomPage)
        roomData->setCurrentPageId(id);
}

void PageData::setPageId(int id)
{
    setCurrentPage(id);
    const QString path = cacheFilePath(id);
    if (path.isEmpty() || QFileInfo::exists(path))
        return;
    // Nothing else makes the area's folder under the user's folder; the file cannot exist without it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Opening for writing creates the file empty; the exists check above keeps it from truncating
    // one already there.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.close();
}
