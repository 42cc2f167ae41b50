#pragma once
// Process-wide values of the media layer that the adapters read from their engine threads.
#include <QString>

// The user id text of the signed-in user, as the media adapters name it.
void setMediaUserId(const QString &userId);
QString getMediaUserId();

// The largest number of seats of the current class.
void setMaxSeatCount(int count);
int getMaxSeatCount();
