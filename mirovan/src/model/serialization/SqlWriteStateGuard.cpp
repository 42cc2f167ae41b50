/*
 * Sets the store's data state to 0 on construction and to 1 on destruction, with one hook shared
 * by all guards run in between.
 */
#include "model/serialization/SqlWriteStateGuard.h"

#include "model/serialization/zSqliteManager.h"

namespace {

std::function<void()> &enteredHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

SqlWriteStateGuard::SqlWriteStateGuard(zSqliteManager *store) : m_store(store)
{
    if (m_store)
        m_store->setDataState(0);
    // Runs even with a null store.
    if (enteredHook())
        enteredHook()();
}

SqlWriteStateGuard::~SqlWriteStateGuard()
{
    if (m_store)
        m_store->setDataState(1);
}

void SqlWriteStateGuard::setEnteredHook(std::function<void()> hook)
{
    enteredHook() = std::move(hook);
}
