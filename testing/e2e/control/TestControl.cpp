// The class script's control channel, linked into the test build of the client only
// (mirovan-e2e). With QOR_TEST_CONTROL naming a local socket path the client listens there for
// one command a line and answers each with one line of JSON ({"ok":bool,"result":...}):
//   find NAME              visible widgets whose object name or class is NAME, in display
//                          coordinates (the test delivers real input there)
//   seats                  user ids read back from the pictures drawn into visible native
//                          windows, with the windows' places
//   at X Y                 the path of names of the widget at that display point
//   call NAME METHOD ARG…  invokes a slot or invokable of the first visible widget NAME
//   js SCRIPT              runs SCRIPT in the first visible embedded browser and returns its value
//   raise                  raises and activates the top-level windows
//   stage USER             puts the user on stage through the teacher board, as its stage
//                          button does; answers whether he is on stage then
//   send TYPE MESSAGE      sends MESSAGE (text to the line's end) to the class room under the
//                          carrier type TYPE, as any code of the client could
// Nothing else of the client changes: the normal program has no such channel.
#include "adapter/channelmanager/MsgChannelManager.h"
#include "media/engine/FramePattern.h"
#include "media/engine/MediaEngine.h"
#include "modules/cef-web-view/CefWebView.h"
#include "view/previewcontainer/SeatBoard.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaMethod>
#include <QWidget>

namespace {

QJsonObject answer(bool ok, const QJsonValue &result)
{
    return QJsonObject{{"ok", ok}, {"result", result}};
}

bool matches(const QWidget *widget, const QString &name)
{
    return widget->objectName() == name || widget->inherits(name.toLatin1().constData());
}

QList<QWidget *> visibleWidgets(const QString &name)
{
    QList<QWidget *> found;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->isVisible() && matches(widget, name))
            found.append(widget);
    }
    return found;
}

QJsonObject find(const QString &name)
{
    QJsonArray rows;
    for (QWidget *widget : visibleWidgets(name)) {
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        rows.append(QJsonObject{{"x", origin.x()},
                                {"y", origin.y()},
                                {"w", widget->width()},
                                {"h", widget->height()},
                                {"class", widget->metaObject()->className()},
                                {"name", widget->objectName()},
                                {"enabled", widget->isEnabled()}});
    }
    return answer(true, rows);
}

QString pathOf(const QWidget *widget)
{
    QStringList path;
    for (const QWidget *w = widget; w; w = w->parentWidget())
        path.append(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return path.join(QLatin1Char('/'));
}

// Each picture's user id, the window's place and the object names (else classes) of the window
// and its parents, innermost first.
QJsonObject seats()
{
    QJsonArray rows;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!widget->isVisible() || widget->internalWinId() == 0)
            continue;
        const mediaengine::PatternInfo info = mediaengine::decodePattern(
            mediaengine::Engine::instance().renderedFrame(mediaengine::WindowId(widget->internalWinId())));
        if (!info.valid)
            continue;
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        rows.append(QJsonObject{{"user", QString::fromStdString(info.userId)},
                                {"x", origin.x()},
                                {"y", origin.y()},
                                {"w", widget->width()},
                                {"h", widget->height()},
                                {"path", pathOf(widget)}});
    }
    return answer(true, rows);
}

// The method's arguments are given as text and converted to its parameter types.
QJsonObject call(const QStringList &words)
{
    if (words.size() < 3)
        return answer(false, QStringLiteral("call NAME METHOD [ARG...]"));
    const QList<QWidget *> widgets = visibleWidgets(words.at(1));
    if (widgets.isEmpty())
        return answer(false, QStringLiteral("no visible ") + words.at(1));
    QObject *target = widgets.first();
    const QStringList args = words.mid(3);
    const QMetaObject *meta = target->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != words.at(2).toLatin1() || method.parameterCount() != args.size())
            continue;
        QVariant values[10];
        QGenericArgument generic[10];
        for (int a = 0; a < args.size() && a < 10; ++a) {
            values[a] = args.at(a);
            if (!values[a].convert(method.parameterType(a)))
                return answer(false, QStringLiteral("argument %1 does not convert").arg(a + 1));
            generic[a] = QGenericArgument(method.parameterTypes().at(a).constData(), values[a].constData());
        }
        const bool ok = method.invoke(target, Qt::DirectConnection, generic[0], generic[1], generic[2], generic[3],
                                      generic[4], generic[5], generic[6], generic[7], generic[8], generic[9]);
        return answer(ok, QString::fromLatin1(method.methodSignature()));
    }
    return answer(false, QStringLiteral("no method ") + words.at(2) + QStringLiteral(" taking %1").arg(args.size()));
}

QJsonObject js(const QString &script)
{
    const QList<QWidget *> views = visibleWidgets(QStringLiteral("CefWebView"));
    if (views.isEmpty())
        return answer(false, QStringLiteral("no visible browser"));
    return answer(true, QJsonValue::fromVariant(static_cast<CefWebView *>(views.first())->eval(script)));
}

QJsonObject raise()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            window->raise();
            window->activateWindow();
        }
    }
    return answer(true, QJsonValue());
}

QJsonObject run(const QString &line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString command = words.value(0);
    if (command == QLatin1String("find") && words.size() == 2)
        return find(words.at(1));
    if (command == QLatin1String("seats"))
        return seats();
    if (command == QLatin1String("at") && words.size() == 3)
        return answer(true, pathOf(QApplication::widgetAt(words.at(1).toInt(), words.at(2).toInt())));
    if (command == QLatin1String("call"))
        return call(words);
    if (command == QLatin1String("js"))
        return js(line.mid(line.indexOf(QLatin1String("js")) + 3));
    if (command == QLatin1String("raise"))
        return raise();
    if (command == QLatin1String("stage") && words.size() == 2) {
        SeatBoard *board = SeatBoard::current();
        if (!board)
            return answer(false, QStringLiteral("no teacher board"));
        board->seatUp(words.at(1), true);
        return answer(board->isUserOnStage(words.at(1)), QJsonValue());
    }
    if (command == QLatin1String("send") && words.size() >= 3) {
        const QString message = line.mid(line.indexOf(words.at(2), line.indexOf(words.at(1)) + words.at(1).size()));
        MsgChannelManager::instance()->sendByChannel(words.at(1), message, QString(), QStringLiteral("0"), false);
        return answer(MsgChannelManager::instance()->isLogin(), QJsonValue());
    }
    return answer(false, QStringLiteral("unknown command: ") + line.left(80));
}

void startControl()
{
    const QString path = qEnvironmentVariable("QOR_TEST_CONTROL");
    if (path.isEmpty())
        return;
    auto *server = new QLocalServer(QCoreApplication::instance());
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
        qWarning() << "TestControl: cannot listen at" << path << server->errorString();
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                while (socket->canReadLine()) {
                    const QString line = QString::fromUtf8(socket->readLine()).trimmed();
                    socket->write(QJsonDocument(run(line)).toJson(QJsonDocument::Compact) + '\n');
                }
            });
        }
    });
}

} // namespace

// Runs when the client's application object is made, before main() goes on.
Q_COREAPP_STARTUP_FUNCTION(startControl)
