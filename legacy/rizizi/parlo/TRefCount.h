#pragma once
// An atomically counted object that deletes itself when the last reference goes, unless
// onLastRelease says otherwise.
#include <atomic>
#include <cstdint>

namespace parlo {

class TRefCount
{
public:
    virtual ~TRefCount() = default;
    void addRef(std::int32_t n = 1) { m_count.fetch_add(n); }
    void release(std::int32_t n = 1)
    {
        if (m_count.fetch_sub(n) - n < 1 && onLastRelease())
            delete this;
    }
    std::int32_t count() const { return m_count.load(); }

protected:
    virtual bool onLastRelease() { return true; }

private:
    std::atomic<std::int32_t> m_count{1};
};

} // namespace parlo
