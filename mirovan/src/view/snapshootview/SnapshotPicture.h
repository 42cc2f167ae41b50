#pragma once
// Pictures that the snapshot tools and the chat editor send to the class chat: where a new
// picture is kept, and its upload under the chat's tag, whose signals carry it into the page.
#include <QString>

class QWidget;

// A new local path; name becomes "<user id>_<ms since epoch>.jpg" (without a user: the ms).
QString makeTempPicturePath(QString &name);
// The desktop file of a saved snapshot, "<snapshotprefix>_yyyyMMddhhmmss.jpg", with its name in
// fileName; empty when there is no desktop folder.
QString getDownloadPicPath(QString &fileName);
// Uploads localPath (or the cached-picture folder's file of that name when empty) as an "im"
// picture while in the classroom; otherwise the tip "snapcannotsend" over parent.
void sendpicByChat(const QString &name, int width, int height, const QString &localPath, QWidget *parent);
// Uploads a snapshot to the external picture server ("thirtpartyApiServer" followed by
// "/teacher/class/mp3/upload"), one upload at a time, while in the classroom.
void sendPicToServer(const QString &name, int width, int height, const QString &localPath, QWidget *parent);
