#include "SingleApplication.h"

#include "ClientContext.h"
#include "CommandLineParser.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "utils/json/Json.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "win32/RuntimeDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>
#include <QtEndian>

#include <cstring>
#include <memory>

namespace {

const int kMessageBufferSize = 10240;
const int kHeaderSize = 8; // total length and argument count
const int kConnectWaitMs = 5000;
const int kSendWaitMs = 30000;
// The message is read, not only waited for: the reader's 30 s stand in for a bare 10 s wait for data.
const int kReceiveWaitMs = 30000;
const int kCommandKindUser = 2;

// Reads exactly size bytes, waiting for more until the deadline; false when the peer closes first.
bool readExactly(QLocalSocket &socket, qint64 size, const QDeadlineTimer &deadline, QByteArray &out)
{
    out.clear();
    while (out.size() < size) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        out += socket.read(size - out.size());
    }
    return true;
}

} // namespace

SingleApplication *SingleApplication::instance()
{
    static const std::unique_ptr<SingleApplication> guard(
        new SingleApplication(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    return guard.get();
}

SingleApplication::SingleApplication(const QString &serverName)
    : mServerName(serverName)
{
    qDebug().noquote() << QStringLiteral("mServerName: ") + mServerName;
}

SingleApplication::~SingleApplication() = default;

void SingleApplication::start(int argc, char **argv)
{
    if (mStarted)
        return;
    mArgc = argv ? argc : 0;
    mArgv = argv;
    _initLocalConnection();
    mStarted = true;
}

bool SingleApplication::isRunning() const
{
    return mRunning;
}

void SingleApplication::bindToActiveWindow(QWidget *window)
{
    mActiveWindow = window;
    qDebug().noquote() << QStringLiteral("SingleApplication:bind need active window:") +
                              (window ? window->objectName() : QString());
}

void SingleApplication::closeServer()
{
    mActiveWindow = nullptr;
    if (mServer) {
        // Forgotten, not deleted: it stays a child of this object, and closeServer may be reached
        // from a slot of the server's own signal.
        mServer->close();
        mServer = nullptr;
    }
    mStarted = false;
}

void SingleApplication::requestRestart()
{
    mRestartRequested = true;
    if (MainWindow *window = MainWindow::instance())
        window->exitApp();
}

bool SingleApplication::isRestartRequested() const
{
    return mRestartRequested;
}

const QStringList &SingleApplication::receivedArguments() const
{
    return mReceivedArguments;
}

int SingleApplication::commandKind() const
{
    return mCommandKind;
}

QString SingleApplication::activeClientClassId() const
{
    if (mReceivedArguments.size() < 2 || !isOwnLaunchUrl(mReceivedArguments.at(1), false))
        return QString();
    const QUrlQuery query{QUrl(mReceivedArguments.at(1))};
    const QString classItem = QStringLiteral("class");
    if (!query.hasQueryItem(classItem))
        return QString();
    QString classJson = query.queryItemValue(classItem);
    // An encoded class (the launcher's usual form) is decoded first: read as it stands its id would always be empty.
    if (query.queryItemValue(QStringLiteral("encodedata")) == QLatin1String("1"))
        classJson = base64DecodeText(percentDecodeText(classJson));
    else
        classJson.replace(QLatin1Char('\''), QLatin1Char('"'));
    return Json(classJson).getString(QStringLiteral("id"));
}

void SingleApplication::sendCommand(QLocalSocket &socket)
{
    QByteArray buffer(kMessageBufferSize, '\0');
    qint32 length = kHeaderSize;
    qint32 count = 0;
    for (int i = 0; i < mArgc && mArgv[i]; ++i) {
        const qint32 size = qint32(std::strlen(mArgv[i]));
        // Only whole arguments go out; the count says how many the message carries.
        if (size + 1 > kMessageBufferSize - length) {
            qWarning().noquote() << QStringLiteral("SingleApplication::sendCommand: command line longer than %1 bytes, "
                                                   "%2 of %3 arguments sent")
                                        .arg(kMessageBufferSize)
                                        .arg(count)
                                        .arg(mArgc);
            break;
        }
        std::memcpy(buffer.data() + length, mArgv[i], size_t(size)); // its zero byte is already there
        length += size + 1;
        ++count;
    }
    qToLittleEndian<qint32>(length, buffer.data());
    qToLittleEndian<qint32>(count, buffer.data() + 4);

    // The socket buffers what it is given: a failed send shows only while its bytes are written.
    const bool failed = socket.write(buffer.constData(), length) < 0 ||
                        (!socket.waitForBytesWritten(kSendWaitMs) && socket.error() != QLocalSocket::UnknownSocketError);
    if (failed)
        qWarning().noquote() << QStringLiteral("sendCommand got an error ") + socket.errorString();
}

void SingleApplication::_initLocalConnection()
{
    mRunning = false;
    const QString path = win32::localSocketPath(mServerName);
    if (path.isEmpty()) {
        qWarning() << "SingleApplication::_initLocalConnection: no runtime folder, running without a local server";
        return;
    }
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::ReadWrite);
    qDebug().noquote() << QStringLiteral("SingleApplication:connect to localserver:") + mServerName;
    if (socket.waitForConnected(kConnectWaitMs)) {
        qDebug().noquote() << mServerName + QStringLiteral(" already running.\n");
        mRunning = true;
        sendCommand(socket);
        socket.close();
        return;
    }
    qDebug().noquote() << QStringLiteral("SingleApplication:connect to localserver failed:") + socket.errorString() +
                              QStringLiteral(",no running exist,i can run");
    _newLocalServer(path);
}

void SingleApplication::_newLocalServer(const QString &path)
{
    mServer = new QLocalServer(this);
    connect(mServer, &QLocalServer::newConnection, this, &SingleApplication::_newLocalConnection);

    // A plain bind fails while the name exists, which is what keeps two starts from both owning
    // it (Qt's access options bind elsewhere and rename over the name, replacing a live server).
    // The runtime folder is the user's own; the socket itself is made owner-only as well.
    auto listen = [this, &path] {
        if (!mServer->listen(path))
            return false;
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        qDebug() << "SingleApplication::_newLocalServer:listen start";
        return true;
    };
    if (listen())
        return;
    qDebug().noquote() << QStringLiteral("SingleApplication::_newLocalServer:listen code:") +
                              QString::number(mServer->serverError());
    if (mServer->serverError() != QAbstractSocket::AddressInUseError)
        return;

    // The name exists. A start racing this one may have taken it since the connect above failed:
    // only a name that nobody answers on is a leftover of a crashed instance and may be removed.
    QLocalSocket probe;
    probe.connectToServer(path, QIODevice::ReadWrite);
    if (probe.waitForConnected(kConnectWaitMs)) {
        qDebug().noquote() << mServerName + QStringLiteral(" already running.\n");
        mRunning = true;
        sendCommand(probe);
        probe.close();
        return;
    }
    QLocalServer::removeServer(path);
    if (!listen())
        qDebug().noquote() << QStringLiteral("SingleApplication::_newLocalServer:listen code:") +
                                  QString::number(mServer->serverError());
}

void SingleApplication::_newLocalConnection()
{
    qDebug() << "SingleApplication::_newLocalConnection come";
    if (!mServer)
        return;
    std::unique_ptr<QLocalSocket> connection(mServer->nextPendingConnection());
    if (!connection)
        return;
    // Read, not only awaited: the main window's re-entry acts on the later start's launch URL.
    const bool received = _readCommand(*connection);
    _activateWindow();
    connection.reset();
    if (received)
        onRecvCommand();
}

bool SingleApplication::_readCommand(QLocalSocket &socket)
{
    const QDeadlineTimer deadline(kReceiveWaitMs);
    auto fail = [&socket](const QString &status) {
        qWarning().noquote() << QStringLiteral("--got an error when read param data from 2nd application, ") +
                                    QStringLiteral("state:%1 error:%2 status:%3")
                                        .arg(int(socket.state()))
                                        .arg(int(socket.error()))
                                        .arg(status);
        return false;
    };

    QByteArray header;
    if (!readExactly(socket, 4, deadline, header))
        return fail(QStringLiteral("no length"));
    const qint32 length = qFromLittleEndian<qint32>(header.constData());
    if (length <= 4)
        return fail(QStringLiteral("length %1").arg(length));
    if (length < kHeaderSize || length > kMessageBufferSize)
        return fail(QStringLiteral("length %1 out of range").arg(length));

    QByteArray body;
    if (!readExactly(socket, length - 4, deadline, body))
        return fail(QStringLiteral("%1 of %2 bytes").arg(body.size() + 4).arg(length));
    const qint32 count = qFromLittleEndian<qint32>(body.constData());
    if (count < 0 || count > length - kHeaderSize)
        return fail(QStringLiteral("argument count %1").arg(count));

    QStringList arguments;
    int offset = 4;
    for (qint32 i = 0; i < count; ++i) {
        const int end = body.indexOf('\0', offset);
        if (end < 0)
            return fail(QStringLiteral("argument %1 of %2 unterminated").arg(i).arg(count));
        // The local 8-bit code page between our programs is UTF-8.
        arguments << QString::fromUtf8(body.constData() + offset, end - offset);
        offset = end + 1;
    }
    mReceivedArguments = arguments;
    mCommandKind = -1;
    return true;
}

void SingleApplication::_activateWindow()
{
    if (!mActiveWindow)
        return;
    qDebug().noquote() << QStringLiteral("SingleApplication::_activateWindow:") + mActiveWindow->objectName();
    mActiveWindow->activateWindow();
    mActiveWindow->raise();
}

void SingleApplication::onRecvCommand()
{
    if (mReceivedArguments.size() < 2)
        return;
    const QString &launchUrl = mReceivedArguments.at(1);
    if (!isOwnLaunchUrl(launchUrl, true) || !QUrlQuery(QUrl(launchUrl)).hasQueryItem(QStringLiteral("user"))) {
        popTipDialog(UISettings::instance()->getString(QStringLiteral("joinfailed")), true, mActiveWindow);
        return;
    }
    qDebug() << "SingleApplication::onRecvCommand has user";
    mCommandKind = kCommandKindUser;
    qDebug() << "SingleApplication::onRecvCommand signal_activeClient";
    ClientContext *context = ClientContext::instance();
    emit signal_activeClient(context ? context->getCurrentClass() : nullptr);

    QString logged = QStringLiteral("--got 2nd application's param:");
    for (const QString &argument : qAsConst(mReceivedArguments))
        logged += QStringLiteral(" --") + loggedMessage(CommandLineParser::maskedUrlText(argument));
    qDebug().noquote() << logged;
}

bool SingleApplication::isOwnLaunchUrl(const QString &argument, bool logMismatch) const
{
    const QString scheme = QUrl(argument).scheme();
    // QUrl gives the scheme in lower case, so the executable's name is lower-cased too, as the
    // launch URL parser does: a name with capitals would otherwise never match its own URLs.
    if (scheme == getApplicationName().toLower() || scheme == QLatin1String("nbcr"))
        return true;
    if (logMismatch)
        qDebug() << "--parseCommandLineFromWeb nbcr fail";
    return false;
}
