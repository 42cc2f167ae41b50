#pragma once
// The report's three fingerprints as 32 lower-case hexadecimal digits: the device id (the same
// digits the client's getDeviceGuid gives), the MD5 of a file and the MD5 of a byte run.
#include <QByteArray>
#include <QString>

// The device id; empty when it cannot be computed.
QString machineGuidText();

// The MD5 of the file, read in blocks of 32,768 bytes whatever its size (a file past 4 GiB needs
// no mapping here: 64-bit reads give the same digest); false (text unchanged) when it cannot be
// read whole, or changed size while it was read.
bool fileMd5Text(const QString &path, QString &text);

// The MD5 of the bytes; false when bytes is null or count negative.
bool bufferMd5Text(const char *bytes, qint64 count, QString &text);
