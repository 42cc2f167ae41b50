#pragma once
// The ZEGO SDK's error text and its error classes that the adapters retry after.
#include <QString>

QString zegoErrorText(int code);
// The code belongs to one of the SDK's sixteen error classes (tested in the SDK's order).
bool isRetryableZegoError(int code);
