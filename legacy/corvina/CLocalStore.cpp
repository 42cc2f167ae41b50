#include "CLocalStore.h"

#include "LauncherUtils.h"

#include "common/CLogger.h"
#include "common/TextHelpers.h"
#include "win32/crypto/DataProtection.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>

#include <sqlite3.h>

namespace corvina {

namespace {

using tessaly::CLogger;

CLocalStore *&singleton()
{
    static CLocalStore *store = nullptr;
    return store;
}

std::wstring wide(const std::string &utf8)
{
    return QString::fromStdString(utf8).toStdWString();
}

std::string utf8(const std::wstring &text)
{
    return QString::fromStdWString(text).toStdString();
}

std::wstring columnText(sqlite3_stmt *statement, int column)
{
    const unsigned char *text = sqlite3_column_text(statement, column);
    return text ? wide(reinterpret_cast<const char *>(text)) : std::wstring();
}

// A prepared statement, finalised on every path.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql) { m_ok = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    bool ok() const { return m_ok; }
    sqlite3_stmt *get() const { return m_statement; }
    void bindText(int index, const std::string &text)
    {
        if (m_ok)
            m_ok = sqlite3_bind_text(m_statement, index, text.c_str(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    void bindInt(int index, sqlite3_int64 value)
    {
        if (m_ok)
            m_ok = sqlite3_bind_int64(m_statement, index, value) == SQLITE_OK;
    }
    // Runs a statement without rows.
    bool run() { return m_ok && sqlite3_step(m_statement) == SQLITE_DONE; }

private:
    sqlite3_stmt *m_statement = nullptr;
    bool m_ok = false;
};

} // namespace

CLocalStore *CLocalStore::instance()
{
    if (!singleton()) {
        const QString folder = QString::fromStdWString(dataFolder()) + "CorvinaDB";
        QDir().mkpath(folder);
        singleton() = new CLocalStore((folder + "/corvina_01.db").toStdWString());
    }
    return singleton();
}

void CLocalStore::destroyInstance()
{
    delete singleton();
    singleton() = nullptr;
}

CLocalStore::CLocalStore(const std::wstring &databasePath)
{
    const std::string path = utf8(databasePath);
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        CLogger::instance().logf(L"Error : open db failed. Error msg is : %S", m_db ? sqlite3_errmsg(m_db) : "out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    ensureTables();
}

CLocalStore::~CLocalStore()
{
    sqlite3_close(m_db);
}

bool CLocalStore::exec(const char *sql, std::string &error)
{
    char *message = nullptr;
    const bool ok = sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK;
    error = message ? message : "";
    sqlite3_free(message);
    return ok;
}

void CLocalStore::ensureTables()
{
    std::vector<std::string> tables;
    {
        Statement query(m_db, "select name from sqlite_master where type='table'");
        int step = SQLITE_ERROR;
        while (query.ok() && (step = sqlite3_step(query.get())) == SQLITE_ROW)
            tables.push_back(reinterpret_cast<const char *>(sqlite3_column_text(query.get(), 0)));
        if (!query.ok() || step != SQLITE_DONE) {
            CLogger::instance().logf(L"Error : Query table name failed. Error msg is : %S", sqlite3_errmsg(m_db));
            return;
        }
    }
    static const char *const kUsers = "create table users(username TEXT PRIMARY KEY NOT NULL, rememberpsw INTEGER, password TEXT)";
    static const char *const kCertificate =
        "create table certificate(accountId INTEGER PRIMARY KEY NOT NULL, cert_agreet INTEGER, cert_time TEXT)";
    std::string error;
    if (tables.empty()) {
        if (!exec(kUsers, error))
            CLogger::instance().logf(L"Error : Create table \"users\" failed. Error msg is : %S", error.c_str());
        if (!exec(kCertificate, error))
            CLogger::instance().logf(L"Error : Create table \"certificate\" failed. Error msg is : %S", error.c_str());
    } else if (tables.size() == 1) {
        if (tables[0] != "users" && !exec(kUsers, error))
            CLogger::instance().logf(L"Error : Create table \"users\" again failed. Error msg is : %S", error.c_str());
        if (tables[0] != "certificate" && !exec(kCertificate, error))
            CLogger::instance().logf(L"Error : Create table \"certificate\" again failed. Error msg is : %S", error.c_str());
    }
}

std::string CLocalStore::protectDigest(const std::wstring &digest)
{
    if (digest.empty())
        return std::string();
    QByteArray sealed;
    if (!win32::protectData(QString::fromStdWString(digest).toUtf8(), sealed))
        return std::string();
    return sealed.toBase64().toStdString();
}

bool CLocalStore::unprotectDigest(const std::string &stored, std::wstring &digest)
{
    digest.clear();
    if (stored.empty())
        return true;
    // Anchored at both ends: "$" alone would also take a value ending in a line break as plain.
    static const QRegularExpression plainDigest(QRegularExpression::anchoredPattern("[0-9A-Fa-f]{32}"));
    const QString text = QString::fromStdString(stored);
    if (plainDigest.match(text).hasMatch()) {
        digest = text.toStdWString();
        return true;
    }
    QByteArray plain;
    if (!win32::unprotectData(QByteArray::fromBase64(text.toLatin1()), plain))
        return false;
    digest = QString::fromUtf8(plain).toStdWString();
    return true;
}

bool CLocalStore::readUserRows(sqlite3_stmt *statement, std::vector<UserRecord> &users)
{
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        UserRecord user;
        user.accountName = columnText(statement, 0);
        const unsigned char *flag = sqlite3_column_text(statement, 1);
        user.rememberPassword = flag ? std::atoi(reinterpret_cast<const char *>(flag)) : 0;
        const unsigned char *stored = sqlite3_column_text(statement, 2);
        if (!unprotectDigest(stored ? reinterpret_cast<const char *>(stored) : "", user.passwordDigest))
            user.rememberPassword = 0; // sealed for another user of this machine
        users.push_back(user);
    }
    return step == SQLITE_DONE;
}

bool CLocalStore::findUser(const std::wstring &accountName, UserRecord &user)
{
    if (!m_db)
        return false;
    Statement query(m_db, "select * from users where username = ?");
    query.bindText(1, utf8(accountName));
    // As in listUsers: a users table of another shape holds no such login, and is no failed query.
    if (query.ok() && sqlite3_column_count(query.get()) != 3)
        return false;
    std::vector<UserRecord> users;
    if (!query.ok() || !readUserRows(query.get(), users)) {
        CLogger::instance().logf(L"Error : Query user '%s' failed. Error msg is : %S", accountName.c_str(), sqlite3_errmsg(m_db));
        return false;
    }
    if (users.empty())
        return false;
    user = users.front();
    return true;
}

bool CLocalStore::listUsers(std::vector<UserRecord> &users)
{
    if (!m_db)
        return false;
    Statement query(m_db, "select * from users");
    // A users table of another shape holds no logins; that is no failure of the query.
    if (query.ok() && sqlite3_column_count(query.get()) != 3)
        return false;
    std::vector<UserRecord> rows;
    if (!query.ok() || !readUserRows(query.get(), rows)) {
        CLogger::instance().logf(L"Error : Get users failed. Error msg is : %S", sqlite3_errmsg(m_db));
        return false;
    }
    if (rows.empty())
        return false;
    users.insert(users.end(), rows.begin(), rows.end());
    return true;
}

bool CLocalStore::saveUser(const UserRecord &user)
{
    if (!m_db)
        return false;
    bool ok = true;
    UserRecord existing;
    if (findUser(user.accountName, existing)) {
        Statement remove(m_db, "delete from users where username = ?");
        remove.bindText(1, utf8(user.accountName));
        if (!remove.run()) {
            CLogger::instance().logf(L"Error : Delete user '%s' failed. Error msg is : %S", user.accountName.c_str(),
                                     sqlite3_errmsg(m_db));
            ok = false;
        }
    }
    int remember = user.rememberPassword;
    const std::string sealed = protectDigest(user.passwordDigest);
    // A digest that could not be sealed is never stored in the clear; the row says so instead of
    // claiming a remembered password it does not hold.
    if (sealed.empty() && !user.passwordDigest.empty()) {
        CLogger::instance().logf(L"Error : Seal password of user '%s' failed, it is not remembered", user.accountName.c_str());
        remember = 0;
        ok = false;
    }
    Statement insert(m_db, "insert into users(username, rememberpsw, password) values(?, ?, ?)");
    insert.bindText(1, utf8(user.accountName));
    insert.bindInt(2, remember);
    insert.bindText(3, sealed);
    if (!insert.run()) {
        CLogger::instance().logf(L"Error : Insert user '%s' failed. Error msg is : %S", user.accountName.c_str(),
                                 sqlite3_errmsg(m_db));
        return false;
    }
    return ok;
}

void CLocalStore::saveAgreementDate(std::uint32_t accountId, const std::wstring &date)
{
    if (!m_db)
        return;
    bool exists = false;
    {
        Statement query(m_db, "select accountId from certificate where accountId = ?");
        query.bindInt(1, accountId);
        const int step = query.ok() ? sqlite3_step(query.get()) : SQLITE_ERROR;
        if (step != SQLITE_ROW && step != SQLITE_DONE) {
            CLogger::instance().logf(L"Error : Query certificate '%ld' failed. Error msg is : %S", long(accountId),
                                     sqlite3_errmsg(m_db));
            return;
        }
        exists = step == SQLITE_ROW;
    }
    Statement write(m_db, exists ? "update certificate set cert_agreet = 0, cert_time = ? where accountId = ?"
                                 : "insert into certificate(cert_time, accountId, cert_agreet) values(?, ?, 0)");
    write.bindText(1, utf8(date));
    write.bindInt(2, accountId);
    if (!write.run())
        CLogger::instance().logf(L"Error : Insert certificate failed. Error msg is : %S", sqlite3_errmsg(m_db));
}

bool CLocalStore::agreementDate(std::uint32_t accountId, std::wstring &date)
{
    if (!m_db)
        return false;
    Statement query(m_db, "select * from certificate where accountId = ? and cert_agreet = 0");
    query.bindInt(1, accountId);
    bool found = false;
    int step = SQLITE_ERROR;
    while (query.ok() && (step = sqlite3_step(query.get())) == SQLITE_ROW) {
        if (sqlite3_column_count(query.get()) != 3)
            return false;
        date = columnText(query.get(), 2);
        found = true;
    }
    if (!query.ok() || step != SQLITE_DONE) {
        CLogger::instance().logf(L"Error : Get certificate failed. Error msg is : %S", sqlite3_errmsg(m_db));
        return false;
    }
    return found;
}

} // namespace corvina
