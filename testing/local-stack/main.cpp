// The local stack as a program:
//   qor-local-stack [--data FILE] [--base APP_INI] [--settings FILE] [--env FILE] [--commands]
//                   [--legacy FOLDER]
// starts the servers on 127.0.0.1, writes the client's settings (the base settings with the
// stack's addresses) and an environment file for a shell (the media relay, this program's pid, the
// signalling server's address and
// a launch address for the first teacher, student and assistant of the data), prints
// the addresses and "ready", and serves until it gets SIGINT or SIGTERM or its parent ends. The
// environment file, which tells that a stack is running, goes when it ends. With --commands it
// takes the business server's replacements (BusinessServer::applyCommand) a line each on its
// standard input and answers each with "command ok" or "command error: ..." on its output; a line
// "signalling JSON" posts the JSON object as an action to the signalling server's control instead
// (e.g. {"action":"restart","downMs":30000}), answered when the server answers; a line
// "whiteboard drop USER" or "whiteboard answer 0|1" is a fault of the whiteboard server. With
// --legacy the legacy servers run too (LegacyStack): "Corvina.ini" and "Tessaly.ini" go into
// FOLDER, the web client's transport into the environment file, and the command
// "legacy push-list" sends the launcher the push notice of a course added to its list.
#include "LegacyStack.h"
#include "LocalStack.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// An action for the signalling server's control, answered with done (empty when it took it, else
// why not) on the main thread. The server answers some actions late (a restart once it is over):
// the stack goes on serving meanwhile.
void signallingCommand(qortest::LocalStack &stack, const QString &json, const std::function<void(QString)> &done)
{
    QJsonParseError parsed;
    const QJsonDocument action = QJsonDocument::fromJson(json.toUtf8(), &parsed);
    if (parsed.error != QJsonParseError::NoError || !action.isObject()) {
        done(QStringLiteral("the action is no JSON object: ") + parsed.errorString());
        return;
    }
    QThread *worker = QThread::create([&stack, object = action.object(), done] {
        const QJsonObject answer = stack.signalling().control(object, 300000);
        const QString why = answer.value(QStringLiteral("ok")).toBool()
                                ? QString()
                                : QStringLiteral("the signalling server refused: ") +
                                      QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        QMetaObject::invokeMethod(QCoreApplication::instance(), [done, why] { done(why); }, Qt::QueuedConnection);
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

// A fault of the whiteboard server: "drop USER" closes the user's connections (one whose
// handshake is held too), "answer 0" leaves the next handshakes unanswered (the user stays away
// after a drop) and "answer 1" answers the later ones again. Empty when taken, else why not.
QString whiteboardCommand(qortest::LocalStack &stack, const QString &command)
{
    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool number = false;
    const int value = words.value(1).toInt(&number);
    if (words.size() != 2 || !number)
        return QStringLiteral("a whiteboard command is \"drop USER\" or \"answer 0|1\"");
    if (words.first() == QLatin1String("drop"))
        stack.whiteboard().dropConnection(value);
    else if (words.first() == QLatin1String("answer"))
        stack.whiteboard().setAnswerEnter(value != 0);
    else
        return QStringLiteral("unknown whiteboard command: ") + words.first();
    return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    // Ends with the program that started it (a script, a test).
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const pid_t parent = ::getppid();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The servers of a class on this machine"));
    parser.addHelpOption();
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Users and classes."), QStringLiteral("file"));
    const QCommandLineOption baseOption(QStringLiteral("base"), QStringLiteral("The client settings to start from."),
                                        QStringLiteral("file"));
    const QCommandLineOption settingsOption(QStringLiteral("settings"), QStringLiteral("Where the client settings go."),
                                            QStringLiteral("file"));
    const QCommandLineOption envOption(QStringLiteral("env"), QStringLiteral("Where the environment file goes."),
                                       QStringLiteral("file"));
    const QCommandLineOption commandsOption(QStringLiteral("commands"),
                                            QStringLiteral("Read business server replacements on standard input."));
    const QCommandLineOption documentOption(
        QStringLiteral("document"), QStringLiteral("One more cloud box document (repeatable)."), QStringLiteral("name=address"));
    const QCommandLineOption legacyOption(QStringLiteral("legacy"),
                                          QStringLiteral("Start the legacy servers too; their settings go into the folder."),
                                          QStringLiteral("folder"));
    parser.addOptions({dataOption, baseOption, settingsOption, envOption, commandsOption, documentOption, legacyOption});
    parser.process(app);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QJsonObject base;
    if (parser.isSet(baseOption)) {
        QFile file(parser.value(baseOption));
        QJsonParseError parsed;
        if (file.open(QIODevice::ReadOnly))
            base = QJsonDocument::fromJson(file.readAll(), &parsed).object();
        if (!file.isOpen() || parsed.error != QJsonParseError::NoError) {
            err << "qor-local-stack: cannot read the base settings " << parser.value(baseOption) << Qt::endl;
            return 2;
        }
    }

    QList<QPair<QString, QString>> documents;
    for (const QString &document : parser.values(documentOption)) {
        const int split = document.indexOf(QLatin1Char('='));
        if (split <= 0 || split == document.size() - 1) {
            err << "qor-local-stack: a document is name=address, not " << document << Qt::endl;
            return 2;
        }
        documents.append({document.left(split), document.mid(split + 1)});
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QSocketNotifier interrupted(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&interrupted, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // The parent may have ended before the death signal was asked for.
    if (::getppid() != parent)
        return 0;

    qortest::LocalStack stack;
    if (!stack.start(parser.isSet(dataOption) ? parser.value(dataOption) : qortest::LocalStack::demoDataFile())) {
        err << "qor-local-stack: " << stack.error() << Qt::endl;
        return 1;
    }
    for (const auto &document : documents)
        stack.addCloudboxDocument(document.first, document.second);
    std::unique_ptr<qortest::LegacyStack> legacy;
    if (parser.isSet(legacyOption)) {
        legacy = std::make_unique<qortest::LegacyStack>();
        if (!legacy->start()) {
            err << "qor-local-stack: " << legacy->error() << Qt::endl;
            return 1;
        }
        if (!legacy->writeSettings(parser.value(legacyOption))) {
            err << "qor-local-stack: cannot write the legacy settings into " << parser.value(legacyOption) << Qt::endl;
            return 1;
        }
        // The launcher signs the teacher into the main client's room with a token of its own.
        stack.business().setToken(QString::number(qortest::LegacyStack::demoUser(QStringLiteral("teacher")).value("id").toInt()),
                                  qortest::LegacyStack::mainClientToken());
    }
    const QString settingsPath = parser.value(settingsOption);
    const QString envPath = parser.value(envOption);
    if (!settingsPath.isEmpty() &&
        !writeFile(settingsPath, QJsonDocument(stack.clientSettings(base)).toJson())) {
        err << "qor-local-stack: cannot write " << settingsPath << Qt::endl;
        return 1;
    }
    // Sourced by scripts: every value in single quotes, none of which it may hold.
    const auto line = [](const char *name, QString value) {
        return QByteArray(name) + "='" + value.replace(QLatin1Char('\''), QLatin1String("%27")).toUtf8() + "'\n";
    };
    QByteArray environment = line("QOR_MEDIA_RELAY", stack.mediaRelayAddress()) +
                             line("QOR_LOCAL_STACK_PID", QString::number(qint64(::getpid()))) +
                             line("QOR_LOCAL_STACK_SIGNALLING", stack.signallingUrl());
    for (const char *type : {"teacher", "student", "assistant"}) {
        const QString url = stack.launchUrl(stack.firstUserOfType(QLatin1String(type)));
        if (!url.isEmpty())
            environment += line(QByteArray("QOR_LOCAL_STACK_LAUNCH_" + QByteArray(type).toUpper()).constData(), url);
    }
    if (legacy) {
        const QProcessEnvironment transport = legacy->environment();
        for (const QString &key : transport.keys())
            environment += line(key.toLatin1().constData(), transport.value(key));
    }
    if (!envPath.isEmpty() && !writeFile(envPath, environment)) {
        err << "qor-local-stack: cannot write " << envPath << Qt::endl;
        return 1;
    }

    // What the servers record for tests would grow through a long session.
    QTimer forget;
    QObject::connect(&forget, &QTimer::timeout, [&] {
        stack.business().clearRequests();
        stack.whiteboard().clearReceived();
    });
    forget.start(60000);

    // A test in another process makes the business server fail or stall a path.
    QByteArray pendingInput;
    std::unique_ptr<QSocketNotifier> input;
    if (parser.isSet(commandsOption)) {
        input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(input.get(), &QSocketNotifier::activated, [&] {
            char buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                // The writer went: nothing more will come.
                input->setEnabled(false);
                return;
            }
            pendingInput.append(buffer, int(n));
            int end;
            while ((end = pendingInput.indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(pendingInput.left(end)).trimmed();
                pendingInput.remove(0, end + 1);
                if (line.isEmpty())
                    continue;
                const auto answer = [&out](const QString &why) {
                    out << (why.isEmpty() ? QStringLiteral("command ok") : QStringLiteral("command error: ") + why)
                        << Qt::endl;
                };
                if (line.startsWith(QLatin1String("signalling "))) {
                    signallingCommand(stack, line.mid(11), answer);
                } else if (line.startsWith(QLatin1String("whiteboard "))) {
                    answer(whiteboardCommand(stack, line.mid(11)));
                } else if (line == QLatin1String("legacy push-list")) {
                    if (legacy)
                        legacy->pushListChanged();
                    answer(legacy ? QString() : QStringLiteral("no legacy servers (--legacy)"));
                } else {
                    answer(stack.business().applyCommand(line));
                }
            }
        });
    }

    out << "business server  " << stack.businessUrl(QStringLiteral("/")) << '\n'
        << "start page       " << stack.startPageUrl() << '\n'
        << "signalling       " << stack.signallingUrl() << '\n'
        << "whiteboard       127.0.0.1:" << stack.whiteboardPort() << '\n'
        << "media relay      " << stack.mediaRelayAddress() << '\n'
        << "cloud box        " << stack.cloudboxUrl() << '\n';
    if (legacy) {
        out << "legacy web       127.0.0.1:" << legacy->webPort() << " (beta.rodaduri.com, livebeta.rodaduri.com)\n"
            << "legacy gate      127.0.0.1:" << legacy->gatePort() << '\n'
            << "legacy files     127.0.0.1:" << legacy->fileServerPort() << '\n'
            << "launcher push    127.0.0.1:" << legacy->pushPort() << '\n'
            << "legacy settings  " << parser.value(legacyOption) << "/Corvina.ini, Tessaly.ini\n";
    }
    if (!settingsPath.isEmpty())
        out << "client settings  " << settingsPath << '\n';
    out << "ready" << Qt::endl;
    const int code = app.exec();
    if (!envPath.isEmpty())
        QFile::remove(envPath);
    return code;
}
