#pragma once
// Brackets one write to the page file with the write-guard state: 0 on disk before the write
// starts, 1 after it ends, so the next start sees a write that a crash cut short.
#include <functional>

class zSqliteManager;

class SqlWriteStateGuard
{
public:
    explicit SqlWriteStateGuard(zSqliteManager *store);
    ~SqlWriteStateGuard();
    SqlWriteStateGuard(const SqlWriteStateGuard &) = delete;
    SqlWriteStateGuard &operator=(const SqlWriteStateGuard &) = delete;

    // Runs on the persistence thread inside every guarded write, once state 0 is on disk and
    // before the statement; tests cut a write short there.
    static void setEnteredHook(std::function<void()> hook);

private:
    zSqliteManager *m_store;
};
