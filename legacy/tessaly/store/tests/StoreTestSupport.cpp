/*
 * Lets a test drive the store and check it from outside: the fixture hands out stores over its own
 * temporary folder, while exec and query open the same database file through separate SQLite
 * connections. The log is shared by all tests of the process, so the constructor notes its size
 * and logSince reads from there on. The environment has to be redirected before the logger is
 * first touched.
 */
#include "StoreTestSupport.h"

#include "common/CLogger.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace storetest {

namespace {

// Made on first use and kept until the process ends, since the log outlives the single fixture.
QTemporaryDir &processFolder()
{
    static QTemporaryDir dir;
    return dir;
}

QString logPath()
{
    return QString::fromStdWString(tessaly::CLogger::instance().logPath());
}

} // namespace

StoreFixture::StoreFixture()
{
    // A static initialiser runs once, so later fixtures leave the environment alone.
    static const bool redirected = [] {
        qputenv("XDG_DATA_HOME", (processFolder().path() + "/share").toUtf8());
        qputenv("XDG_CONFIG_HOME", (processFolder().path() + "/config").toUtf8());
        return true;
    }();
    (void)redirected;
    tessaly::CLogger::instance().write(L"Infor : test begins");
    // Measured after the opening line, so that line is not part of what logSince returns.
    m_logStart = QFileInfo(logPath()).size();
}

StoreFixture::~StoreFixture() = default;

QString StoreFixture::dbPath(std::uint32_t userId) const
{
    return dataFolder() + "LocalDB/" + QString::number(userId) + "/tqv3_dat_02.db";
}

std::unique_ptr<tessaly::CSqliteMgr> StoreFixture::makeStore() const
{
    return std::make_unique<tessaly::CSqliteMgr>(dataFolder().toStdWString());
}

void StoreFixture::exec(std::uint32_t userId, const std::string &sql) const
{
    // SQLite creates a missing file but not its folders.
    QDir().mkpath(QFileInfo(dbPath(userId)).absolutePath());
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath(userId).toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

std::vector<std::vector<std::string>> StoreFixture::query(std::uint32_t userId, const std::string &sql) const
{
    std::vector<std::vector<std::string>> rows;
    sqlite3 *db = nullptr;
    // Read-only mode makes a missing file an error instead of creating an empty database.
    if (sqlite3_open_v2(dbPath(userId).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite wants the handle closed even when opening failed.
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << dbPath(userId).toStdString();
        return rows;
    }
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // The statement stays null when preparing failed, and the result is then empty.
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const unsigned char *t = sqlite3_column_text(st, c);
            // An SQL NULL has no text pointer and becomes the word NULL.
            row.push_back(t ? reinterpret_cast<const char *>(t) : "NULL");
        }
        rows.push_back(row);
    }
    // Finalised first, as sqlite3_close refuses a connection with open statements.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

QByteArray StoreFixture::fileBytes(std::uint32_t userId) const
{
    QFile file(dbPath(userId));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString StoreFixture::logSince() const
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_logStart))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace storetest
