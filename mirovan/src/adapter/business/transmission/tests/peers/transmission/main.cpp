// A stand-in for the transfer program in the transfer client's tests: serves "S_TRANSMISSION_N",
// answers "create task" (4098) and "query progress" (4099) as the script in
// $QOR_FAKE_TRANSMISSION_SCRIPT says, and appends what it receives to $QOR_FAKE_TRANSMISSION_LOG.
// Script: {"tasks": {"<job id>": {"create": <result>, "size": <bytes>, "progress": [<percent>...],
// "error": <code>}}, "lifetimeMs": <ms>}; progress answers walk the list and then repeat its end.
#include "utils/zserver/CZServer.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

constexpr int kStreamVersion = QDataStream::Qt_5_4;

class FakeTransmission : public CZServer
{
public:
    FakeTransmission(const QJsonObject &script, const QString &logPath)
        : m_tasks(script.value(QStringLiteral("tasks")).toObject())
        , m_logPath(logPath)
    {
    }

    void log(const QString &line)
    {
        if (m_logPath.isEmpty())
            return;
        QFile file(m_logPath);
        if (file.open(QIODevice::Append))
            file.write(line.toUtf8() + '\n');
    }

protected:
    void onMessage(const zHeader &header, CZClientRecord &client) override
    {
        QDataStream in(client.receiveBuffer.left(header.length));
        in.setVersion(kStreamVersion);
        QByteArray answer;
        QDataStream out(&answer, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        if (header.type == 4098) {
            QString job, url, third, fourth;
            in >> job >> url >> third >> fourth;
            log(QStringLiteral("create %1 %2 %3 %4").arg(job, url, third, fourth));
            const QJsonObject task = m_tasks.value(job).toObject();
            out << quint32(task.value(QStringLiteral("create")).toInt()) << job << url << QString()
                << quint64(task.value(QStringLiteral("size")).toDouble());
            send(client, 4098, answer);
        } else if (header.type == 4099) {
            QString job, url;
            in >> job >> url;
            log(QStringLiteral("query %1 %2").arg(job, url));
            const QJsonObject task = m_tasks.value(job).toObject();
            const QJsonArray steps = task.value(QStringLiteral("progress")).toArray();
            const int step = m_steps.value(job);
            m_steps.insert(job, step + 1);
            const int progress = steps.isEmpty() ? 0 : steps.at(qMin(step, steps.size() - 1)).toInt();
            out << job << url << quint32(progress) << quint64(0) << (QStringLiteral("play://") + job)
                << quint32(task.value(QStringLiteral("error")).toInt());
            send(client, 4099, answer);
        }
    }

private:
    QJsonObject m_tasks;
    QString m_logPath;
    QHash<QString, int> m_steps;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QJsonObject script;
    QFile scriptFile(qEnvironmentVariable("QOR_FAKE_TRANSMISSION_SCRIPT"));
    if (scriptFile.open(QIODevice::ReadOnly))
        script = QJsonDocument::fromJson(scriptFile.readAll()).object();
    FakeTransmission server(script, qEnvironmentVariable("QOR_FAKE_TRANSMISSION_LOG"));
    server.log(QStringLiteral("start ") + app.arguments().mid(1).join(QLatin1Char(' ')));
    if (!server.listen(QStringLiteral("S_TRANSMISSION_N")))
        return 1;
    // Never outlive a test that forgot to end it.
    QTimer::singleShot(script.value(QStringLiteral("lifetimeMs")).toInt(30000), &app, &QCoreApplication::quit);
    return app.exec();
}
