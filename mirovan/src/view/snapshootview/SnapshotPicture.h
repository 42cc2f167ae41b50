#pragma once
// Pictures that the snapshot tools and the chat editor send to the class chat: where a new
// picture is kept, and its upload under the chat's tag, whose signals carry it into the page.
#include <QString>

class QWidget;

// A new local path; name becomes "<user id>_<ms since epoch>.jpg" (without a user: the ms).
QString getNewPicPath(QString &name);
// Uploads localPath (or the cached-picture folder's file of that name when empty) as an "im"
// picture while in the classroom; otherwise the tip "snapcannotsend" over parent.
void sendpicByChat(const QString &name, int width, int height, const QString &localPath, QWidget *parent);
