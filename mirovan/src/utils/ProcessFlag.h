#pragma once
// A process-wide flag written by the start-up sequence and read from any thread; it reads
// as a getter (`isVerboseLogEnabled()`) and as a plain bool (`if (isVerboseLogEnabled)`).
#include <atomic>

class ProcessFlag
{
public:
    constexpr ProcessFlag() = default;
    ProcessFlag(const ProcessFlag &) = delete;
    ProcessFlag &operator=(const ProcessFlag &) = delete;

    ProcessFlag &operator=(bool on)
    {
        m_on.store(on, std::memory_order_relaxed);
        return *this;
    }
    bool operator()() const { return m_on.load(std::memory_order_relaxed); }
    operator bool() const { return (*this)(); }

private:
    std::atomic<bool> m_on{false};
};

// "evniornment" "test" and "filelevel" "1" (the client's checkVerboseLogSwitch); lives with the
// local-socket wrappers, whose chatty lines it gates in every program that links them.
extern ProcessFlag isVerboseLogEnabled;
