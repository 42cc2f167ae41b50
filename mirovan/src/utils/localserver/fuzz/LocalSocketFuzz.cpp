// Fuzz target of the local-socket framing between the client and its companions: the reads of
// one connection (the input split at 0xFF, never a byte of UTF-8 text) collected as the server
// collects them until they form a whole message, or else taken when the connection ends, then
// read as a message. Never a crash.
#include "utils/localserver/LocalSocketMessage.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QByteArray received;
    bool whole = false;
    int start = 0;
    while (start <= input.size() && !whole) {
        int end = input.indexOf('\xff', start);
        if (end < 0)
            end = input.size();
        received.append(input.mid(start, end - start));
        start = end + 1;
        whole = LocalSocketMessage::isComplete(received);
    }
    const LocalSocketMessage message = LocalSocketMessage::fromJson(QString::fromUtf8(received));
    LocalSocketMessage::fromJson(message.toJson());
    return 0;
}
