// A teacher's client as far as the local store goes, for the tests that start it twice on one
// data folder: "write" saves a class's state, "read" loads it back and reports it, "reread"
// also saves and reads a new page, "crash" starts a page write and parks inside its write
// guard until the test kills it. The second
// argument is the store's clock in Unix seconds. Reports are JSON lines on standard output.
#include "ClientContext.h"
#include "model/serialization/SqlWriteStateGuard.h"
#include "model/serialization/StateLocalSaver.h"
#include "model/serialization/serializationCenter.h"
#include "model/serialization/zSqliteManager.h"
#include "tests/KeepLocal.h"
#include "utils/localserver/tests/peers/PeerOutput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <functional>

namespace {

const QString kUrl = QStringLiteral("https://docs/lesson.pptx");

bool spinUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QByteArray pageBytes()
{
    QByteArray bytes(64 * 1024, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    return bytes;
}

void writeClass(serializationCenter *center)
{
    StateLocalSaver::saveDataBindCourse(QStringLiteral("key_mute_all_state"), QStringLiteral("true"), false);
    StateLocalSaver::saveDataBindUser(QStringLiteral("setup_mirror_on"), QStringLiteral("true"), true);
    QVector<DocNodeInfo> nodes(2);
    nodes[0].url = kUrl;
    nodes[0].name = QStringLiteral("Lesson");
    nodes[0].type = 1;
    nodes[1].url = QStringLiteral("5.blank");
    nodes[1].type = 4;
    center->setWhiteBoardStartIndex(5);
    center->saveCurrentDocInfo(kUrl, QStringLiteral("Lesson"), QStringLiteral("key-1"), QStringLiteral("https://b1/;;"));
    center->savePageId(kUrl, QStringLiteral("3"));
    center->saveVirovovuData(pageBytes(), QStringLiteral("3"), kUrl);
    center->setDocSnapShot("snapshot", QStringLiteral("Lesson"), kUrl, QStringLiteral("c1"), QStringLiteral("7"));
    center->setDocsList(nodes);
}

// Inside the guard of a page write: a transaction that rewrites every page, big enough that
// SQLite writes into the file before its end, so the kill leaves a hot journal beside it.
void cutShort()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cut"));
        db.setDatabaseName(zSqliteManager::dataFolder() + QStringLiteral("serialization.data"));
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("PRAGMA cache_size = -16"));
        query.exec(QStringLiteral("BEGIN IMMEDIATE"));
        query.exec(QStringLiteral("UPDATE t_virovovu_page_1_1 SET c_virovovu_raw = zeroblob(4000000)"));
    }
    peer::report({{"event", "inGuardedWrite"}});
    for (;;)
        QThread::sleep(1);
}

QJsonObject loaded(serializationCenter *center, const QByteArray &readBack)
{
    QVector<DocNodeInfo> nodes;
    center->getDocsList(nodes);
    QJsonArray list;
    for (const DocNodeInfo &node : nodes)
        list.append(node.url + QLatin1Char('|') + node.name + QLatin1Char('|') + QString::number(node.type));
    QString url, name, page, backup;
    center->recoverOpenDefaultDoc(url, name, page, backup);
    return {{"event", "loaded"},
            {"docs", list},
            {"defaultDoc", QJsonArray{url, name, page, backup}},
            {"pageMatches", center->getVirovovuData(QStringLiteral("3"), kUrl) == pageBytes()},
            {"pageSize", center->getVirovovuData(QStringLiteral("3"), kUrl).size()},
            {"readPageMatches", readBack == pageBytes()},
            {"snapshot", QString::fromLatin1(center->getDocSnapShot(QString(), kUrl, "c1", "7"))},
            {"startIndex", center->whiteboardStartIndex()},
            {"muteAll", StateLocalSaver::getDataBindCourse(QStringLiteral("key_mute_all_state"))},
            {"mirror", StateLocalSaver::getDataBindUser(QStringLiteral("setup_mirror_on"))}};
}

QByteArray readPage(serializationCenter *center, const QString &pageId)
{
    QByteArray bytes;
    bool answered = false;
    QObject receiver;
    QObject::connect(center, &serializationCenter::signal_read_virovovudata_finished, &receiver,
                     [&](const QString &, const QString &, const QByteArray &data) {
                         bytes = data;
                         answered = true;
                     });
    center->readVirovovuData(pageId, kUrl);
    spinUntil([&] { return answered; });
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return 2;
    const QString mode = args.at(1);
    const uint clock = args.at(2).toUInt();
    zSqliteManager::setClock([clock] { return clock; });

    serializationCenter *center = serializationCenter::instance();
    center->init();
    if (!ClientContext::initialize())
        return 3;
    StateLocalSaver *saver = SafeSingletonEx<StateLocalSaver>::createInstance();
    saver->init();
    ClientContext *context = ClientContext::instance();
    contexttest::keepAnalyticsLocal(context);
    contexttest::keepReportsLocal(context);
    context->setCurrentUser(QStringLiteral(R"({"id":"t1","name":"Teacher","type":"teacher","token":"tok"})"));
    if (!spinUntil([] { return StateLocalSaver::isUserDataReady(); }))
        return 4;
    context->setCurrentClass(QStringLiteral(R"({"id":"c1","institutionId":7,"status":2,"teacher_id":"t1"})"));
    bool classLoaded = false;
    QObject::connect(saver, &StateLocalSaver::signal_classSaveDataReadFinished, [&] { classLoaded = true; });
    saver->initClassSaveData();
    if (!spinUntil([&] { return classLoaded; }))
        return 5;
    center->setUserOperateEnabled(false);
    center->setClassIdentity(QStringLiteral("7"), QStringLiteral("c1"));

    if (mode == QLatin1String("write")) {
        writeClass(center);
    } else if (mode == QLatin1String("crash")) {
        SqlWriteStateGuard::setEnteredHook(cutShort);
        center->saveVirovovuData(QByteArray(1000, 'x'), QStringLiteral("3"), kUrl);
        spinUntil([] { return false; });
        return 6;
    } else {
        peer::report(loaded(center, readPage(center, QStringLiteral("3"))));
        if (mode == QLatin1String("reread")) {
            // The page file takes new pages whatever happened to it before.
            center->saveVirovovuData("fresh-page", QStringLiteral("9"), kUrl);
            peer::report({{"event", "reread"}, {"page", QString::fromLatin1(readPage(center, QStringLiteral("9")))}});
        }
    }

    saver->uninit();
    SafeSingletonEx<StateLocalSaver>::destroyInstance();
    ClientContext::uninitialize();
    center->uninit();
    center->stopThread();
    peer::report({{"event", "done"}});
    return 0;
}
