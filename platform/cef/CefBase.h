/*
 * Keeps browser objects alive for as long as someone points to them, with the count stored in the
 * object itself. A class derives from CefBaseRefCounted and takes its counting from
 * IMPLEMENT_REFCOUNTING; CefRefPtr then adds a reference when it takes a pointer and releases it
 * when it lets go. The count starts at 0, so a new object belongs to nobody until the first
 * CefRefPtr holds it.
 */
#pragma once
// The embedded browser's object model: reference-counted objects held by CefRefPtr, texts as
// UTF-8 std::string, and the ids the browser's callers test.
#include <atomic>
#include <string>
#include <utility>

using CefString = std::string;

// Base of every object the browser hands around; counts are atomic, since the browser may
// release an object on any of its threads.
class CefBaseRefCounted
{
public:
    virtual void AddRef() const = 0;
    // True when this call dropped the last reference and deleted the object, which must then not
    // be touched again.
    virtual bool Release() const = 0;
    virtual bool HasOneRef() const = 0;

protected:
    // Protected, so that holders cannot delete an object through the base and have to go through
    // Release.
    virtual ~CefBaseRefCounted() = default;
};

// Puts the atomic count into a class; the object deletes itself when the last reference goes.
#define IMPLEMENT_REFCOUNTING(ClassName)                                                         \
public:                                                                                          \
    void AddRef() const override { ref_count_.fetch_add(1, std::memory_order_relaxed); }         \
    bool Release() const override                                                                \
    {                                                                                            \
        if (ref_count_.fetch_sub(1, std::memory_order_acq_rel) == 1) {                           \
            delete static_cast<const ClassName *>(this);                                         \
            return true;                                                                         \
        }                                                                                        \
        return false;                                                                            \
    }                                                                                            \
    bool HasOneRef() const override { return ref_count_.load(std::memory_order_acquire) == 1; }  \
                                                                                                 \
private:                                                                                         \
    mutable std::atomic<int> ref_count_ {0}

template<class T>
class CefRefPtr
{
public:
    CefRefPtr() = default;
    CefRefPtr(std::nullptr_t) {}
    // Takes a reference of its own. A fresh object goes from 0 to 1 here, and a second CefRefPtr
    // made from the same raw pointer makes it 2.
    CefRefPtr(T *p)
        : p_(p)
    {
        if (p_)
            p_->AddRef();
    }
    CefRefPtr(const CefRefPtr &o)
        : CefRefPtr(o.p_)
    {
    }
    // Lets a pointer to a derived class become one to its base; it compiles only where U* converts
    // to T*.
    template<class U>
    CefRefPtr(const CefRefPtr<U> &o)
        : CefRefPtr(o.get())
    {
    }
    // Takes over the other's reference, so the count does not change and the other is left null.
    CefRefPtr(CefRefPtr &&o) noexcept
        : p_(std::exchange(o.p_, nullptr))
    {
    }
    ~CefRefPtr()
    {
        if (p_)
            p_->Release();
    }
    // The parameter is a copy that holds its own reference. After the swap it carries the old
    // pointer and releases it on return, so assigning a pointer to itself cannot delete the
    // object.
    CefRefPtr &operator=(CefRefPtr o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }
    T *get() const { return p_; }
    T *operator->() const { return p_; }
    // There is no null check: test the pointer before using * or ->.
    T &operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const CefRefPtr &o) const { return p_ == o.p_; }
    bool operator!=(const CefRefPtr &o) const { return p_ != o.p_; }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }
    bool operator!=(std::nullptr_t) const { return p_ != nullptr; }
    bool IsSame(const CefRefPtr &o) const { return p_ == o.p_; }

private:
    T *p_ = nullptr;
};

enum cef_process_id_t { PID_BROWSER, PID_RENDERER };
enum cef_thread_id_t { TID_UI, TID_FILE_BACKGROUND, TID_IO };
enum cef_errorcode_t { ERR_NONE = 0, ERR_FAILED = -2, ERR_ABORTED = -3, ERR_CERT_COMMON_NAME_INVALID = -200 };
// WARNING and ERROR count on from INFO, as 3 and 4.
enum cef_log_severity_t { LOGSEVERITY_DEFAULT, LOGSEVERITY_VERBOSE, LOGSEVERITY_INFO = 2, LOGSEVERITY_WARNING,
                          LOGSEVERITY_ERROR, LOGSEVERITY_DISABLE = 99 };
