#pragma once
// The users whose first audio reached this client in the current class: the first arrival of
// each is reported once, later ones only confirm membership. Joining and leaving a class empty
// the set. Main thread only.
#include <QSet>
#include <QString>

QSet<QString> &audioArrivedUsers();
// Adds the user to the set; reports "user-audio-come:<user>" the first time only.
void markUserAudioArrived(QSet<QString> &set, const QString &userId);
