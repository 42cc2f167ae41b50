// Measures the local store: the caller's cost of a class value save and the rows per second its
// persistence thread drains; whiteboard page saves (64 KB, 1 MB, with their two guard-state
// writes) and loads; and how many queued writes the exit's 6 s window carries out. Beside each,
// the bare SQLite C API on the same bytes in the same run: a prepared statement per row without
// a transaction, and the same rows in one transaction. "--quick" runs small counts.
#include "../common/ClientBench.h"
#include "ClientContext.h"
#include "model/serialization/StateLocalSaver.h"
#include "model/serialization/serializationCenter.h"
#include "model/serialization/zSqliteManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>

namespace {

// Pages are saved and read under this address, which enterClass also registers as the current
// document.
const QString kUrl = QStringLiteral("https://docs/lesson.pptx");

// Runs the event loop in slices of up to 5 ms, so that answers queued to the main thread can
// arrive while it waits. The condition is tested once more at the end, so one met during the last
// slice still counts; false means the time ran out.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Returns once the persistence thread has carried out everything queued before the call.
void drain()
{
    // The read is queued behind the earlier writes, so its answer shows that they are done. Any
    // finished read sets the flag, therefore no other read may be outstanding when this is called.
    serializationCenter *center = serializationCenter::instance();
    bool answered = false;
    // The connection's context: the lambda runs on this thread, and the connection ends with the
    // function, before answered goes away.
    QObject receiver;
    QObject::connect(center, &serializationCenter::signal_read_virovovudata_finished, &receiver,
                     [&answered] { answered = true; });
    center->readVirovovuData(QStringLiteral("marker"), kUrl);
    spinUntil([&] { return answered; });
}

// A repeating pattern rather than zeros: 7, 38, 69 and so on. As 31 is odd, all 256 byte values
// occur before the pattern repeats.
QByteArray bytesOf(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + 7);
    return bytes;
}

// The bare C API on a file of its own with the key/value table's shape.
class BareSqlite
{
public:
    explicit BareSqlite(const QString &path)
    {
        // A file left from before would make CREATE TABLE fail and bring its old rows along.
        QFile::remove(path);
        sqlite3_open(path.toUtf8().constData(), &m_db);
        sqlite3_exec(m_db,
                     "CREATE TABLE t (c_mainkey TEXT NOT NULL PRIMARY KEY, c_owner TEXT NOT NULL, c_k TEXT NOT NULL, "
                     "c_v BLOB NOT NULL, c_expire int DEFAULT 0, c_time_last_serial TEXT)",
                     nullptr, nullptr, nullptr);
    }
    ~BareSqlite() { sqlite3_close(m_db); }

    // Seconds for rows inserts of value, each its own statement run, optionally in one transaction.
    double insertRows(int rows, const QByteArray &value, bool oneTransaction, int firstKey = 0)
    {
        // Keys run from firstKey upwards. A key that already exists is replaced, so callers who
        // want new rows must pass a start beyond those used.
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO t VALUES (?, ?, ?, ?, 0, ?)", -1, &insert, nullptr);
        // Started after the prepare, so only binding, running and committing are timed.
        QElapsedTimer timer;
        timer.start();
        // Without BEGIN each insert commits by itself, which is the main cost of the slow variant.
        // The COMMIT below falls inside the timed span, so the fast variant pays for its write
        // too.
        if (oneTransaction)
            sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < rows; ++i) {
            const QByteArray key = "c1_7_key" + QByteArray::number(firstKey + i);
            // SQLITE_TRANSIENT makes SQLite copy the key, which lives only for this pass. The
            // literals outlive the statement and can be bound as static.
            sqlite3_bind_text(insert, 1, key.constData(), key.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, "c1_7", -1, SQLITE_STATIC);
            // Skips the five characters "c1_7_", so c1_7_key12 gives key12 for the c_k column.
            sqlite3_bind_text(insert, 3, key.constData() + 5, key.size() - 5, SQLITE_TRANSIENT);
            sqlite3_bind_blob(insert, 4, value.constData(), value.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, "1760000000", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            // A statement has to be reset before it can be bound and run again.
            sqlite3_reset(insert);
        }
        if (oneTransaction)
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        const double seconds = timer.nsecsElapsed() / 1e9;
        sqlite3_finalize(insert);
        return seconds;
    }

    // Reads keys 0 to rows - 1, so an insertRows from key 0 with at least as many rows must come
    // first.
    double selectRows(int rows)
    {
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT c_v FROM t WHERE c_mainkey = ?", -1, &select, nullptr);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rows; ++i) {
            const QByteArray key = "c1_7_key" + QByteArray::number(i);
            sqlite3_bind_text(select, 1, key.constData(), key.size(), SQLITE_TRANSIENT);
            // Fetching the column makes SQLite load the value; stepping alone could leave most of
            // a large blob unread.
            if (sqlite3_step(select) == SQLITE_ROW)
                sqlite3_column_blob(select, 0);
            sqlite3_reset(select);
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        sqlite3_finalize(select);
        return seconds;
    }

private:
    sqlite3 *m_db = nullptr;
};

// Value and base must be in the same unit. For a cost a ratio below 1 favours the client, for a
// rate one above 1 does. A base of zero prints 0 instead of dividing.
void row(const char *figure, double value, const char *unit, const char *baseline, double base)
{
    std::printf("%-44s %12.1f %-8s | %-34s %12.1f | ratio %.3g\n", figure, value, unit, baseline, base,
                base > 0 ? value / base : 0.0);
}

// A signed-in teacher in class c1 of institution 7, with the store open in the data folder.
bool enterClass()
{
    serializationCenter *center = serializationCenter::instance();
    center->init();
    if (!ClientContext::initialize())
        return false;
    StateLocalSaver *saver = SafeSingletonEx<StateLocalSaver>::createInstance();
    saver->init();
    ClientContext *context = ClientContext::instance();
    context->setCurrentUser(QStringLiteral(R"({"id":"t1","name":"Teacher","type":"teacher","token":"tok"})"));
    // The class is set only after the user's data has been reported ready.
    if (!spinUntil([] { return StateLocalSaver::isUserDataReady(); }))
        return false;
    context->setCurrentClass(QStringLiteral(R"({"id":"c1","institutionId":7,"status":2,"teacher_id":"t1"})"));
    bool loaded = false;
    // Connected before the load is requested, so the finished signal cannot be missed.
    QObject::connect(saver, &StateLocalSaver::signal_classSaveDataReadFinished, [&loaded] { loaded = true; });
    saver->initClassSaveData();
    if (!spinUntil([&] { return loaded; }))
        return false;
    center->setClassIdentity(QStringLiteral("7"), QStringLiteral("c1"));
    center->saveCurrentDocInfo(kUrl, QStringLiteral("Lesson"), QStringLiteral("key"), QString());
    return true;
}

// Two clocks run: one adds up only the time inside the save calls, the other spans queuing and
// draining. A call returning quickly says nothing about when its row is stored.
void keyValues(int rows, BareSqlite &bare)
{
    const QByteArray value = "2026-12-19 08:00:00";
    QElapsedTimer timer;
    timer.start();
    qint64 callerNs = 0;
    for (int i = 0; i < rows; ++i) {
        QElapsedTimer call;
        call.start();
        StateLocalSaver::saveDataBindCourse(QStringLiteral("key") + QString::number(i), QString::fromLatin1(value),
                                            false);
        callerNs += call.nsecsElapsed();
    }
    drain();
    // Read after drain, so 1000 rows in 0.5 s give 2000 rows/s, with the queuing time included.
    const double drained = rows / (timer.nsecsElapsed() / 1e9);
    const double perRow = bare.insertRows(rows, value, false);
    // Starts at key number rows, so this run adds new rows instead of replacing those of the run
    // before.
    const double inOne = bare.insertRows(rows, value, true, rows);
    std::printf("key/value saves, %d rows\n", rows);
    row("  saveDataBindCourse, caller's cost", double(callerNs) / rows / 1000, "us/call", "bare insert per row, us",
        perRow / rows * 1e6);
    row("  drained on the persistence thread", drained, "rows/s", "bare insert per row, rows/s", rows / perRow);
    row("  drained on the persistence thread", drained, "rows/s", "bare one transaction, rows/s", rows / inOne);
}

void pages(int saves, int size, BareSqlite &bare)
{
    serializationCenter *center = serializationCenter::instance();
    const QByteArray page = bytesOf(size);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < saves; ++i)
        center->saveVirovovuData(page, QString::number(i), kUrl);
    // The saves are only queued until this returns, so the time per page must be taken after it.
    drain();
    const double saveMs = timer.nsecsElapsed() / 1e6 / saves;

    timer.restart();
    // The reads are all issued at once and their answers counted. The load figure is thus the
    // total time over the number of pages, not the delay of a single read.
    int answers = 0;
    QObject receiver;
    QObject::connect(center, &serializationCenter::signal_read_virovovudata_finished, &receiver,
                     [&answers] { ++answers; });
    for (int i = 0; i < saves; ++i)
        center->readVirovovuData(QString::number(i), kUrl);
    spinUntil([&] { return answers == saves; });
    const double loadMs = timer.nsecsElapsed() / 1e6 / saves;

    // Writes the pages to keys 0 to saves - 1, replacing the short values there. The select below
    // reads the same keys and so loads full pages; the order matters.
    const double barePerRow = bare.insertRows(saves, page, false) * 1e3 / saves;
    const double bareLoad = bare.selectRows(saves) * 1e3 / saves;
    std::printf("whiteboard page of %d KB, %d pages\n", size / 1024, saves);
    row("  saveVirovovuData with its guard writes", saveMs, "ms/page", "bare insert per row, ms", barePerRow);
    row("  readVirovovuData to its finished signal", loadMs, "ms/page", "bare select per row, ms", bareLoad);
}

// Must be the last measurement, since it destroys the saver and stops the store's thread.
void exitDrain(int rows, BareSqlite &bare)
{
    // The "exit" prefix sets these rows apart from the earlier "key" rows in the count below.
    // There is no drain here, because the backlog is what is being measured.
    for (int i = 0; i < rows; ++i)
        StateLocalSaver::saveDataBindCourse(QStringLiteral("exit") + QString::number(i), QStringLiteral("v"), false);
    SafeSingletonEx<StateLocalSaver>::instance()->uninit();
    SafeSingletonEx<StateLocalSaver>::destroyInstance();
    // Started after the saver is gone, so the wait covers only the center's uninit and stopThread.
    QElapsedTimer timer;
    timer.start();
    serializationCenter::instance()->uninit();
    serializationCenter::instance()->stopThread();
    const double waited = timer.nsecsElapsed() / 1e9;

    sqlite3 *db = nullptr;
    sqlite3_open((zSqliteManager::dataFolder() + QStringLiteral("commonserializetion.data")).toUtf8().constData(),
                 &db);
    // The persistence thread may still be writing what the window left.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM t_common_class_ex WHERE c_k LIKE 'exit%'", -1, &count, nullptr);
    // -1 tells a failed query from a count of zero rows.
    const int stored = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
    sqlite3_finalize(count);
    sqlite3_close(db);

    // At most 500 rows are timed and the rate is scaled to 6 s: 500 rows in 0.5 s become 6000. The
    // stored count cannot exceed rows, so the ratio is capped once everything was written.
    const int probe = std::min(rows, 500);
    // Key 3 * rows lies beyond the keys used so far: 300 against 100 in a quick run, 60000 against
    // 2000 in a full one.
    const double bareRate = probe / bare.insertRows(probe, "v", false, 3 * rows);
    std::printf("exit drain, %d queued class values\n", rows);
    row("  carried out by uninit and stopThread", stored, "rows", "bare per-row inserts in 6 s", bareRate * 6);
    std::printf("  (the wait took %.2f s)\n", waited);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    QTemporaryDir dir;
    // Comes before any client code, so the store opens inside the temporary folder.
    if (!qorbench::prepareIsolatedBenchFolders(dir)) {
        std::fprintf(stderr, "bench_persistence: the program folder was not written\n");
        return 1;
    }
    qorbench::keepCriticalLinesOnly();
    if (!enterClass()) {
        std::fprintf(stderr, "bench_persistence: the class did not load\n");
        return 1;
    }
    BareSqlite bare(dir.filePath(QStringLiteral("bare.data")));
    keyValues(quick ? 50 : 1000, bare);
    pages(quick ? 3 : 20, 64 * 1024, bare);
    pages(quick ? 2 : 10, 1024 * 1024, bare);
    exitDrain(quick ? 100 : 20000, bare);
    // Writes the window left may still run on the persistence thread, as at the client's own
    // exit: end at once rather than tear Qt down under it.
    std::fflush(stdout);
    dir.remove(); // _Exit runs no destructor
    // _Exit does not flush stdio either, hence the fflush above; without it, redirected output
    // could be lost.
    std::_Exit(0);
}
