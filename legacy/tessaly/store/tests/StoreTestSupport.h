#pragma once
// A store over a temporary data folder, with SQLite opened beside it to look at or prepare the
// file, and the log and key folders redirected to the same place.
#include "store/CSqliteMgr.h"

#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace storetest {

// Redirects the data and configuration locations once per process (the logger's file is made on
// first use) and gives each test a folder of its own.
class StoreFixture
{
public:
    StoreFixture();
    ~StoreFixture();

    QString dataFolder() const { return m_dir.path() + "/data/"; }
    QString dbPath(std::uint32_t userId) const;
    // A fresh store over the folder; not opened.
    std::unique_ptr<tessaly::CSqliteMgr> makeStore() const;

    // Runs SQL on the file directly (its own connection).
    void exec(std::uint32_t userId, const std::string &sql) const;
    // The rows of a query on the file as text cells.
    std::vector<std::vector<std::string>> query(std::uint32_t userId, const std::string &sql) const;
    // The file's raw bytes.
    QByteArray fileBytes(std::uint32_t userId) const;

    // The log written since the fixture began.
    QString logSince() const;

private:
    QTemporaryDir m_dir;
    qint64 m_logStart = 0;
};

} // namespace storetest
