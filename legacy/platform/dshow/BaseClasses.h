#pragma once
// The DirectShow base classes the library's filters derive from: a reference-counted object, a
// filter with its pins, output and input pins that negotiate a media type and share an
// allocator, and the in-place transform. Pins count their references on their filter, as the
// system's base classes do.
#include "dshow/DShow.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class CCritSec
{
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    std::recursive_mutex &mutex() { return m_mutex; }

private:
    std::recursive_mutex m_mutex;
};

class CAutoLock
{
public:
    explicit CAutoLock(CCritSec *lock) : m_lock(lock) { m_lock->Lock(); }
    ~CAutoLock() { m_lock->Unlock(); }
    CAutoLock(const CAutoLock &) = delete;
    CAutoLock &operator=(const CAutoLock &) = delete;

private:
    CCritSec *m_lock;
};

// An AM_MEDIA_TYPE that owns its format block.
class CMediaType : public AM_MEDIA_TYPE
{
public:
    CMediaType();
    CMediaType(const AM_MEDIA_TYPE &other);
    CMediaType(const CMediaType &other);
    CMediaType &operator=(const AM_MEDIA_TYPE &other);
    CMediaType &operator=(const CMediaType &other);
    ~CMediaType();
    bool operator==(const CMediaType &other) const;
    void clear();
};

// Reference count and interface lookup; an object deletes itself at its last Release.
class CUnknown
{
public:
    explicit CUnknown(const char *objectName) : m_objectName(objectName) {}
    virtual ~CUnknown() = default;
    virtual HRESULT NonDelegatingQueryInterface(REFIID iid, void **object);
    virtual ULONG NonDelegatingAddRef() { return ++m_refs; }
    virtual ULONG NonDelegatingRelease();
    const char *objectName() const { return m_objectName; }

protected:
    std::atomic<ULONG> m_refs{0};
    const char *m_objectName;
};

// The three IUnknown operations of a class deriving from CUnknown and one or more interfaces.
#define DECLARE_IUNKNOWN                                                                                           \
    HRESULT QueryInterface(REFIID iid, void **object) override { return NonDelegatingQueryInterface(iid, object); } \
    ULONG AddRef() override { return NonDelegatingAddRef(); }                                                      \
    ULONG Release() override { return NonDelegatingRelease(); }

// Hands out an interface of the object, holding a reference.
template <typename I>
HRESULT GetInterface(I *object, void **out)
{
    if (!out)
        return E_POINTER;
    *out = object;
    object->AddRef();
    return S_OK;
}

class CMemAllocator;
class CMediaSample final : public IMediaSample
{
public:
    CMediaSample(CMemAllocator *allocator, LONG size);
    HRESULT QueryInterface(REFIID iid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetPointer(BYTE **buffer) override;
    LONG GetSize() override { return LONG(m_buffer.size()); }
    HRESULT GetTime(REFERENCE_TIME *start, REFERENCE_TIME *stop) override;
    HRESULT SetTime(REFERENCE_TIME *start, REFERENCE_TIME *stop) override;
    HRESULT SetSyncPoint(BOOL sync) override;
    LONG GetActualDataLength() override { return m_length; }
    HRESULT SetActualDataLength(LONG length) override;

private:
    friend class CMemAllocator;
    CMemAllocator *m_allocator;
    std::atomic<ULONG> m_refs{0};
    std::vector<BYTE> m_buffer;
    LONG m_length = 0;
    bool m_timeValid = false;
    REFERENCE_TIME m_start = 0;
    REFERENCE_TIME m_stop = 0;
    bool m_sync = false;
};

// A fixed set of buffers; GetBuffer waits for one to come back.
class CMemAllocator final : public CUnknown, public IMemAllocator
{
public:
    CMemAllocator();
    ~CMemAllocator() override;
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override;
    HRESULT SetProperties(ALLOCATOR_PROPERTIES *request, ALLOCATOR_PROPERTIES *actual) override;
    HRESULT Commit() override;
    HRESULT Decommit() override;
    HRESULT GetBuffer(IMediaSample **sample, REFERENCE_TIME *start, REFERENCE_TIME *stop, DWORD flags) override;
    void sampleReturned(CMediaSample *sample);

private:
    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<CMediaSample *> m_samples;
    std::vector<CMediaSample *> m_free;
    ALLOCATOR_PROPERTIES m_props{0, 0, 1, 0};
    bool m_committed = false;
};

class CBasePin;
class CBaseFilter : public CUnknown, public IBaseFilter
{
public:
    CBaseFilter(const char *objectName, CCritSec *lock, const CLSID &clsid);
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override;

    virtual int GetPinCount() = 0;
    virtual CBasePin *GetPin(int n) = 0;

    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD timeoutMs, FILTER_STATE *state) override;
    HRESULT EnumPins(IEnumPins **pins) override;
    HRESULT JoinFilterGraph(IFilterGraph *graph, LPCWSTR name) override;
    HRESULT GetClassID(CLSID *clsid) override;

    bool IsActive();
    bool IsStopped();
    CCritSec *filterLock() { return m_lock; }
    IFilterGraph *graph() const { return m_graph; }

protected:
    CCritSec *m_lock;
    FILTER_STATE m_state = State_Stopped;
    REFERENCE_TIME m_start = 0;
    IFilterGraph *m_graph = nullptr; // not counted: the graph holds the filter
    std::wstring m_name;
    CLSID m_clsid;
};

class CBasePin : public IPin
{
public:
    CBasePin(const char *objectName, CBaseFilter *filter, CCritSec *lock, HRESULT *hr, LPCWSTR name,
             PIN_DIRECTION direction);
    virtual ~CBasePin();
    HRESULT QueryInterface(REFIID iid, void **object) override;
    ULONG AddRef() override { return m_filter->NonDelegatingAddRef(); }
    ULONG Release() override { return m_filter->NonDelegatingRelease(); }

    HRESULT Connect(IPin *receivePin, const AM_MEDIA_TYPE *type) override;
    HRESULT ReceiveConnection(IPin *connector, const AM_MEDIA_TYPE *type) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin **pin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE *type) override;
    HRESULT QueryPinFilter(IBaseFilter **filter) override;
    HRESULT QueryDirection(PIN_DIRECTION *direction) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE *type) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes **types) override;

    virtual HRESULT CheckMediaType(const CMediaType *type) = 0;
    // S_OK for a type at the position, VFW_S_NO_MORE_ITEMS past the last.
    virtual HRESULT GetMediaType(int position, CMediaType *type);
    virtual HRESULT CompleteConnect(IPin *receivePin);
    virtual HRESULT BreakConnect();
    virtual HRESULT Active() { return S_OK; }
    virtual HRESULT Inactive() { return S_OK; }
    // A quality notice from downstream: accepted and ignored.
    virtual HRESULT Notify(IBaseFilter *, DWORD) { return S_OK; }

    bool IsConnected() const { return m_connected != nullptr; }
    IPin *GetConnected() const { return m_connected; }
    const CMediaType &CurrentMediaType() const { return m_mt; }
    CBaseFilter *filter() const { return m_filter; }
    const std::wstring &name() const { return m_pinName; }

protected:
    HRESULT AttemptConnection(IPin *receivePin, const CMediaType *type);

    const char *m_objectName;
    CBaseFilter *m_filter;
    CCritSec *m_lock;
    std::wstring m_pinName;
    PIN_DIRECTION m_direction;
    IPin *m_connected = nullptr;
    CMediaType m_mt;
};

class CBaseOutputPin : public CBasePin
{
public:
    CBaseOutputPin(const char *objectName, CBaseFilter *filter, CCritSec *lock, HRESULT *hr, LPCWSTR name);
    ~CBaseOutputPin() override;
    virtual HRESULT DecideBufferSize(IMemAllocator *allocator, ALLOCATOR_PROPERTIES *request) = 0;
    HRESULT CompleteConnect(IPin *receivePin) override;
    HRESULT BreakConnect() override;
    HRESULT Active() override;
    HRESULT Inactive() override;
    HRESULT GetDeliveryBuffer(IMediaSample **sample, REFERENCE_TIME *start, REFERENCE_TIME *stop, DWORD flags);
    HRESULT Deliver(IMediaSample *sample);

protected:
    IMemAllocator *m_allocator = nullptr;
    IMemInputPin *m_inputPin = nullptr;
};

class CBaseInputPin : public CBasePin, public IMemInputPin
{
public:
    CBaseInputPin(const char *objectName, CBaseFilter *filter, CCritSec *lock, HRESULT *hr, LPCWSTR name);
    ~CBaseInputPin() override;
    HRESULT QueryInterface(REFIID iid, void **object) override;
    ULONG AddRef() override { return CBasePin::AddRef(); }
    ULONG Release() override { return CBasePin::Release(); }
    HRESULT NotifyAllocator(IMemAllocator *allocator, BOOL readOnly) override;
    // Base: S_OK while the filter is active, VFW_E_WRONG_STATE otherwise.
    HRESULT Receive(IMediaSample *sample) override;
    HRESULT BreakConnect() override;

protected:
    IMemAllocator *m_allocator = nullptr;
};

// A filter that changes samples where they are and passes them on: one input, one output, the
// same media type on both.
class CTransInPlaceFilter : public CBaseFilter
{
public:
    CTransInPlaceFilter(const char *objectName, const CLSID &clsid, HRESULT *hr, bool modifiesData = true);
    ~CTransInPlaceFilter() override;
    virtual HRESULT CheckInputType(const CMediaType *type) = 0;
    virtual HRESULT Transform(IMediaSample *sample) = 0;
    int GetPinCount() override { return 2; }
    CBasePin *GetPin(int n) override;

private:
    class InputPin;
    class OutputPin;
    CCritSec m_filterLock;
    InputPin *m_input;
    OutputPin *m_output;
};
