#pragma once
// The record carried by the reserved test message type: three strings, a 32-bit integer and an
// 8-bit value in a Qt data stream of version 16 (big-endian).
#include <QByteArray>
#include <QString>

struct ZTestMessage
{
    QString text1;
    QString text2;
    QString text3;
    qint32 number = 0;
    quint8 flag = 0;

    QByteArray encode() const;
    // Reads the record from the first `length` bytes of `buffer`; false when they do not hold one.
    static bool decode(const QByteArray &buffer, int length, ZTestMessage &out);
};
