#include "utils/zserver/CZClient.h"

#include "utils/zserver/ZTestMessage.h"
#include "win32/RuntimeDir.h"

#include <QDebug>
#include <QLocalSocket>
#include <atomic>

namespace {

constexpr int kConnectTimeoutMs = 3000;

std::atomic<int> g_testMessages{0};

} // namespace

CZClient::CZClient(QObject *parent)
    : QObject(parent)
{
}

CZClient::~CZClient()
{
    // Closing the socket must not call back into a client that is being destroyed.
    if (m_socket)
        m_socket->disconnect(this);
}

bool CZClient::init(const QString &serverName)
{
    if (m_socket && m_socket->state() != QLocalSocket::UnconnectedState)
        return true;
    if (!m_socket) {
        m_socket = std::make_unique<QLocalSocket>();
        connect(m_socket.get(), &QLocalSocket::connected, this, &CZClient::slotConnected);
        connect(m_socket.get(), &QLocalSocket::disconnected, this, &CZClient::slotDisconnected);
        connect(m_socket.get(), &QLocalSocket::readyRead, this, &CZClient::slotReadyRead);
    }
    m_socket->connectToServer(win32::localSocketPath(serverName), QIODevice::ReadWrite);
    m_connected = m_socket->waitForConnected(kConnectTimeoutMs);
    return m_connected;
}

void CZClient::send(quint32 type, const QByteArray &body)
{
    if (!zframe::appendFrame(m_sendBuffer, type, body, "CZClient::send"))
        return;
    zframe::flush(m_socket.get(), m_sendBuffer);
}

int CZClient::testMessageCount()
{
    return g_testMessages.load();
}

void CZClient::slotConnected()
{
}

void CZClient::slotDisconnected()
{
    // A frame cut off by the disconnection is dropped; the next connection starts clean.
    m_connected = false;
    m_receiveBuffer.clear();
    m_sendBuffer.clear();
}

void CZClient::slotReadyRead()
{
    m_receiveBuffer.append(m_socket->readAll());
    while (m_receiveBuffer.size() >= zHeader::kSize) {
        const zHeader header = zHeader::fromBytes(m_receiveBuffer);
        if (m_receiveBuffer.size() < zHeader::kSize + header.length)
            return;  // the rest of the frame is still on its way
        m_receiveBuffer.remove(0, zHeader::kSize);
        if (header.type == kZTestMessageType)
            handleTestMessage(header);
        else
            onMessage(header, m_receiveBuffer);
        m_receiveBuffer.remove(0, header.length);
    }
}

void CZClient::handleTestMessage(const zHeader &header)
{
    ZTestMessage message;
    if (!ZTestMessage::decode(m_receiveBuffer, header.length, message)) {
        qWarning() << "CZClient::slotReadyRead:malformed test message, length:" << header.length;
        return;
    }
    ++g_testMessages;
}
