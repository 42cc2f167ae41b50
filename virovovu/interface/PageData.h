#pragma once
// The page record of one drawing area, shared by its parts: the current page, the area id that
// records carry as their docId, the area size strokes scale against and the widget size.
#include <QString>
#include <QtGlobal>

class RoomData;

class PageData
{
public:
    // Sets the current page and makes sure its cache file exists.
    void setPageId(int pageId);
    // Sets the current page alone (where the area's page is the room's, the room's too), for a
    // page that is gone or for none: no cache file is made.
    void setCurrentPage(int pageId);
    // The page's cache file: the user folder, the area id, the page id. Empty when the area id
    // could leave the folder (a separator, "." or ".."), or without room data.
    QString cacheFilePath(int pageId) const;
    // True when `id` names a single folder entry.
    static bool isSafeDocId(const QString &id);

    int pageId = -1;
    QString docId;
    qint16 areaWidth = 0;
    qint16 areaHeight = 0;
    qint16 viewWidth = 0;
    qint16 viewHeight = 0;
    RoomData *roomData = nullptr; // not owned
};
