#include "new_net/PackageReader.h"

#include "interface/VirovovuLog.h"
#include "new_net/Message.h"
#include "new_net/RoomConnection.h"

#include <QtEndian>

namespace net {

namespace {
constexpr int LengthFieldSize = 4;
} // namespace

bool PackageReader::onDataReceived(RoomConnection *connection, const QByteArray &data)
{
    const int n = data.size();
    int p = 0;
    while (p < n) {
        if (!m_buffer)
            m_buffer = QSharedPointer<QByteArray>::create();
        if (m_phase == 0) {
            const int need = LengthFieldSize - m_buffer->size();
            if (n - p < need) {
                m_buffer->append(data.constData() + p, n - p);
                return true;
            }
            m_buffer->append(data.constData() + p, need);
            p += need;
            m_expectedLength = qFromBigEndian<qint32>(m_buffer->constData());
            m_phase = 1;
        }
        // A length that cannot even hold itself is skipped; one above the limit cannot be
        // trusted to end anywhere, so the stream is given up.
        if (m_expectedLength < LengthFieldSize) {
            VLOG("Bad Message");
            reset();
            continue;
        }
        if (m_expectedLength > MaxFrameLength) {
            VLOG("Bad Message");
            reset();
            return false;
        }
        const int need = m_expectedLength - m_buffer->size();
        if (n - p < need) {
            m_buffer->append(data.constData() + p, n - p);
            return true;
        }
        m_buffer->append(data.constData() + p, need);
        p += need;
        // Reset before the emit: the frame now belongs to its receivers, and a receiver that
        // resets the reader (a close) finds it already between frames.
        const QSharedPointer<QByteArray> frame = m_buffer;
        reset();
        const quint32 resets = m_resets;
        emit connection->OnPackageReceived(frame);
        // A receiver reset the reader (the link closed): the rest of this read belongs to that
        // link and must not reach the room or be taken for the start of the next link's stream.
        if (m_resets != resets)
            return true;
    }
    return true;
}

void PackageReader::reset()
{
    ++m_resets;
    m_phase = 0;
    m_buffer.reset();
    m_expectedLength = 0;
}

} // namespace net
