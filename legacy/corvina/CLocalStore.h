#pragma once
// The launcher's SQLite store ("CorvinaDB/corvina_01.db" in its data folder): the accounts that
// logged in here, with the password digest sealed for the current user when it is remembered, and
// per account the day the reward agreement was last answered. UI thread only; every value is a
// bound parameter.
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace corvina {

struct UserRecord
{
    std::wstring accountName;
    int rememberPassword = 0;
    std::wstring passwordDigest;
};

class CLocalStore
{
public:
    static CLocalStore *instance();
    // Closes the database and deletes the store (the main window's end; tests).
    static void destroyInstance();
    // A store on its own file, for tests.
    explicit CLocalStore(const std::wstring &databasePath);
    ~CLocalStore();
    CLocalStore(const CLocalStore &) = delete;
    CLocalStore &operator=(const CLocalStore &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    bool saveUser(const UserRecord &user);
    bool findUser(const std::wstring &accountName, UserRecord &user);
    bool listUsers(std::vector<UserRecord> &users);
    void saveAgreementDate(std::uint32_t accountId, const std::wstring &date);
    bool agreementDate(std::uint32_t accountId, std::wstring &date);

    // The stored form of a digest (sealed, Base64), and back: a plain 32-digit digest of an
    // earlier version reads as it is; one that cannot be opened reads as empty (false).
    static std::string protectDigest(const std::wstring &digest);
    static bool unprotectDigest(const std::string &stored, std::wstring &digest);

private:
    void ensureTables();
    bool exec(const char *sql, std::string &error);
    bool readUserRows(sqlite3_stmt *statement, std::vector<UserRecord> &users);

    sqlite3 *m_db = nullptr;
};

} // namespace corvina
