/*
 * Carries samples from filter to filter and manages the connections, buffers and states this
 * needs. Connect() tries media types through AttemptConnection() until the peer accepts one; an
 * output pin then makes an allocator and offers it to the input pin. Leaving Stopped activates the
 * pins, which commits that allocator. A sample travels from GetDeliveryBuffer() through Deliver()
 * to the peer's Receive() and returns to its allocator on the last Release(). State changes and
 * connections are guarded by a lock that is taken again in nested calls.
 */
#include "dshow/BaseClasses.h"

#include <chrono>

// ---- CMediaType

CMediaType::CMediaType()
{
    // clear() would later free a format pointer left unset, so each constructor starts from a
    // zeroed type.
    std::memset(static_cast<AM_MEDIA_TYPE *>(this), 0, sizeof(AM_MEDIA_TYPE));
}

CMediaType::CMediaType(const AM_MEDIA_TYPE &other) : CMediaType()
{
    CopyMediaType(this, &other);
}

CMediaType::CMediaType(const CMediaType &other) : CMediaType()
{
    CopyMediaType(this, &other);
}

CMediaType &CMediaType::operator=(const AM_MEDIA_TYPE &other)
{
    // Assigning a type to itself must be caught, as clear() would free the format block before it
    // could be copied.
    if (&other != this) {
        clear();
        CopyMediaType(this, &other);
    }
    return *this;
}

CMediaType &CMediaType::operator=(const CMediaType &other)
{
    return *this = static_cast<const AM_MEDIA_TYPE &>(other);
}

CMediaType::~CMediaType()
{
    clear();
}

bool CMediaType::operator==(const CMediaType &o) const
{
    // Format blocks are compared by content and not by address, and the sample size plays no part.
    // An empty block may have a null pointer, so its length is tested before memcmp() is called.
    return majortype == o.majortype && subtype == o.subtype && formattype == o.formattype && cbFormat == o.cbFormat &&
           (cbFormat == 0 || std::memcmp(pbFormat, o.pbFormat, cbFormat) == 0);
}

void CMediaType::clear()
{
    FreeMediaType(*this);
    std::memset(static_cast<AM_MEDIA_TYPE *>(this), 0, sizeof(AM_MEDIA_TYPE));
}

// ---- CUnknown

HRESULT CUnknown::NonDelegatingQueryInterface(REFIID, void **object)
{
    if (object)
        *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingRelease()
{
    // Kept in a local because the object may be gone by the time of the return.
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

// ---- samples and allocator

CMediaSample::CMediaSample(CMemAllocator *allocator, LONG size) : m_allocator(allocator), m_buffer(size_t(size))
{
}

HRESULT CMediaSample::QueryInterface(REFIID iid, void **object)
{
    if (iid == IID_IUnknown)
        return GetInterface(static_cast<IMediaSample *>(this), object);
    return E_NOINTERFACE;
}

ULONG CMediaSample::AddRef()
{
    return ++m_refs;
}

ULONG CMediaSample::Release()
{
    // The last release gives the sample back to the allocator instead of deleting it. The count is
    // kept in a local because the sample may be lent out again, or deleted with its allocator,
    // before this returns.
    const ULONG left = --m_refs;
    if (left == 0)
        m_allocator->sampleReturned(this);
    return left;
}

HRESULT CMediaSample::GetPointer(BYTE **buffer)
{
    if (!buffer)
        return E_POINTER;
    *buffer = m_buffer.data();
    return S_OK;
}

HRESULT CMediaSample::GetTime(REFERENCE_TIME *start, REFERENCE_TIME *stop)
{
    if (!m_timeValid)
        return VFW_E_NOT_FOUND;
    if (start)
        *start = m_start;
    if (stop)
        *stop = m_stop;
    return S_OK;
}

HRESULT CMediaSample::SetTime(REFERENCE_TIME *start, REFERENCE_TIME *stop)
{
    // A null start takes the time away again, and a null stop makes the sample end where it
    // starts.
    m_timeValid = start != nullptr;
    m_start = start ? *start : 0;
    m_stop = stop ? *stop : m_start;
    return S_OK;
}

HRESULT CMediaSample::SetSyncPoint(BOOL sync)
{
    m_sync = sync != FALSE;
    return S_OK;
}

HRESULT CMediaSample::SetActualDataLength(LONG length)
{
    // Only the length in use changes; it can never exceed the buffer, which keeps the size it was
    // made with.
    if (length < 0 || length > GetSize())
        return E_INVALIDARG;
    m_length = length;
    return S_OK;
}

CMemAllocator::CMemAllocator() : CUnknown("CMemAllocator") {}

CMemAllocator::~CMemAllocator()
{
    // No sample is out on loan here, because each lent one holds a reference to the allocator.
    for (CMediaSample *s : m_samples)
        delete s;
}

HRESULT CMemAllocator::NonDelegatingQueryInterface(REFIID iid, void **object)
{
    if (iid == IID_IUnknown)
        return GetInterface(static_cast<IMemAllocator *>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES *request, ALLOCATOR_PROPERTIES *actual)
{
    if (!request || !actual)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_committed)
        return VFW_E_WRONG_STATE;
    // A request for 0 buffers is raised to 1, since GetBuffer() could not succeed with an empty
    // pool; actual tells the caller what was settled.
    m_props = *request;
    if (m_props.cBuffers < 1)
        m_props.cBuffers = 1;
    if (m_props.cbBuffer < 0)
        m_props.cbBuffer = 0;
    *actual = m_props;
    return S_OK;
}

HRESULT CMemAllocator::Commit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_committed)
        return S_OK;
    // A commit that follows a Decommit() keeps the samples, as some may still be held downstream
    // and will come back to m_free.
    if (m_samples.empty()) {
        for (LONG i = 0; i < m_props.cBuffers; ++i) {
            m_samples.push_back(new CMediaSample(this, m_props.cbBuffer));
            m_free.push_back(m_samples.back());
        }
    }
    m_committed = true;
    return S_OK;
}

HRESULT CMemAllocator::Decommit()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Changed under the mutex so that a thread in GetBuffer() cannot miss it between its test
        // and its wait. Those woken by notify_all() then return VFW_E_NOT_COMMITTED.
        m_committed = false;
    }
    m_returned.notify_all();
    return S_OK;
}

HRESULT CMemAllocator::GetBuffer(IMediaSample **sample, REFERENCE_TIME *, REFERENCE_TIME *, DWORD)
{
    if (!sample)
        return E_POINTER;
    *sample = nullptr;
    std::unique_lock<std::mutex> lock(m_mutex);
    // A live source does not wait long: a buffer held downstream for a second means a stuck peer.
    m_returned.wait_for(lock, std::chrono::seconds(1), [this] { return !m_committed || !m_free.empty(); });
    // The wait ends on a decommit, a free sample or the timeout, and these two tests tell them
    // apart.
    if (!m_committed)
        return VFW_E_NOT_COMMITTED;
    if (m_free.empty())
        return E_FAIL;
    CMediaSample *s = m_free.back();
    m_free.pop_back();
    // The sample still carries the marks of its last use, so they are reset. Its count is 0 while
    // it lies on the free list and is set here to the caller's one reference.
    s->m_length = 0;
    s->m_timeValid = false;
    s->m_sync = false;
    s->m_refs = 1;
    NonDelegatingAddRef(); // each lent sample keeps the allocator
    *sample = s;
    return S_OK;
}

void CMemAllocator::sampleReturned(CMediaSample *sample)
{
    {
        // The block ends the lock before NonDelegatingRelease(), which may delete the allocator
        // and the mutex with it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(sample);
    }
    m_returned.notify_one();
    NonDelegatingRelease();
}

// ---- CBaseFilter

namespace {

// Keeps a position and a reference to the filter instead of a list, so Next() sees the pins as
// they are when it is called.
class CEnumPins final : public CUnknown, public IEnumPins
{
public:
    explicit CEnumPins(CBaseFilter *filter) : CUnknown("CEnumPins"), m_filter(filter) { m_filter->AddRef(); }
    ~CEnumPins() override { m_filter->Release(); }
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IUnknown)
            return GetInterface(static_cast<IEnumPins *>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    HRESULT Next(ULONG count, IPin **pins, ULONG *fetched) override
    {
        if (!pins)
            return E_POINTER;
        ULONG n = 0;
        while (n < count && m_position < m_filter->GetPinCount()) {
            CBasePin *pin = m_filter->GetPin(m_position++);
            if (!pin)
                continue;
            pin->AddRef();
            pins[n++] = pin;
        }
        if (fetched)
            *fetched = n;
        // S_FALSE says that fewer came than were asked for. Asking a filter with two pins for one
        // at a time gives S_OK twice and then S_FALSE.
        return n == count ? S_OK : S_FALSE;
    }

private:
    CBaseFilter *m_filter;
    int m_position = 0;
};

class CEnumMediaTypes final : public CUnknown, public IEnumMediaTypes
{
public:
    explicit CEnumMediaTypes(CBasePin *pin) : CUnknown("CEnumMediaTypes"), m_pin(pin) { m_pin->AddRef(); }
    ~CEnumMediaTypes() override { m_pin->Release(); }
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IUnknown)
            return GetInterface(static_cast<IEnumMediaTypes *>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    HRESULT Next(ULONG count, AM_MEDIA_TYPE **types, ULONG *fetched) override
    {
        if (!types)
            return E_POINTER;
        ULONG n = 0;
        while (n < count) {
            CMediaType mt;
            if (m_pin->GetMediaType(m_position++, &mt) != S_OK)
                break;
            // Needs a format block of its own, as mt frees its block at the end of the round. The
            // caller frees the copy with DeleteMediaType().
            auto *copy = new AM_MEDIA_TYPE{};
            CopyMediaType(copy, &mt);
            types[n++] = copy;
        }
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }

private:
    CBasePin *m_pin;
    int m_position = 0;
};

} // namespace

CBaseFilter::CBaseFilter(const char *objectName, CCritSec *lock, const CLSID &clsid)
    : CUnknown(objectName), m_lock(lock), m_clsid(clsid)
{
}

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID iid, void **object)
{
    if (iid == IID_IUnknown || iid == IID_IBaseFilter)
        return GetInterface(static_cast<IBaseFilter *>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CBaseFilter::Stop()
{
    CAutoLock lock(m_lock);
    if (m_state != State_Stopped) {
        // For an output pin this decommits the allocator, which wakes a thread still waiting in
        // GetBuffer().
        for (int i = 0; i < GetPinCount(); ++i)
            if (CBasePin *pin = GetPin(i); pin && pin->IsConnected())
                pin->Inactive();
    }
    m_state = State_Stopped;
    return S_OK;
}

HRESULT CBaseFilter::Pause()
{
    CAutoLock lock(m_lock);
    // Pins are activated only on the way out of Stopped; going from Running to Paused changes
    // nothing but the state.
    if (m_state == State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin *pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                const HRESULT hr = pin->Active();
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    m_state = State_Paused;
    return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME start)
{
    CAutoLock lock(m_lock);
    if (m_state == State_Stopped) {
        // Going through Pause() activates the pins first. It takes the lock again, so m_lock must
        // be one that the same thread can enter twice.
        const HRESULT hr = Pause();
        if (FAILED(hr))
            return hr;
    }
    m_start = start;
    m_state = State_Running;
    return S_OK;
}

HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE *state)
{
    if (!state)
        return E_POINTER;
    *state = m_state;
    return S_OK;
}

HRESULT CBaseFilter::EnumPins(IEnumPins **pins)
{
    if (!pins)
        return E_POINTER;
    auto *e = new CEnumPins(this);
    return GetInterface(static_cast<IEnumPins *>(e), reinterpret_cast<void **>(pins));
}

HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph *graph, LPCWSTR name)
{
    CAutoLock lock(m_lock);
    m_graph = graph;
    m_name = name ? name : L"";
    return S_OK;
}

HRESULT CBaseFilter::GetClassID(CLSID *clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

bool CBaseFilter::IsActive()
{
    CAutoLock lock(m_lock);
    return m_state != State_Stopped;
}

bool CBaseFilter::IsStopped()
{
    return !IsActive();
}

// ---- CBasePin

CBasePin::CBasePin(const char *objectName, CBaseFilter *filter, CCritSec *lock, HRESULT *, LPCWSTR name,
                   PIN_DIRECTION direction)
    : m_objectName(objectName), m_filter(filter), m_lock(lock), m_pinName(name ? name : L""), m_direction(direction)
{
}

CBasePin::~CBasePin()
{
    if (m_connected)
        m_connected->Release();
}

HRESULT CBasePin::QueryInterface(REFIID iid, void **object)
{
    if (iid == IID_IUnknown || iid == IID_IPin)
        return GetInterface(static_cast<IPin *>(this), object);
    if (object)
        *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT CBasePin::AttemptConnection(IPin *receivePin, const CMediaType *type)
{
    // Expects the lock to be held and the pin to be unconnected. S_FALSE counts as success in COM,
    // so a result other than S_OK is turned into an error that Connect() cannot mistake for a
    // connection.
    HRESULT hr = CheckMediaType(type);
    if (hr != S_OK)
        return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
    // Peer and type are stored before the peer is asked, because the steps of CompleteConnect()
    // may read them, as DecideBufferSize() does with m_mt.
    m_connected = receivePin;
    m_connected->AddRef();
    m_mt = *type;
    hr = receivePin->ReceiveConnection(this, type);
    if (SUCCEEDED(hr))
        hr = CompleteConnect(receivePin);
    if (FAILED(hr)) {
        // Puts this pin back as it was, so that Connect() can try the next type.
        BreakConnect();
        m_connected->Release();
        m_connected = nullptr;
        m_mt.clear();
        return hr;
    }
    return S_OK;
}

HRESULT CBasePin::Connect(IPin *receivePin, const AM_MEDIA_TYPE *type)
{
    if (!receivePin)
        return E_POINTER;
    CAutoLock lock(m_lock);
    if (m_connected)
        return VFW_E_ALREADY_CONNECTED;
    if (m_filter->IsActive())
        return VFW_E_WRONG_STATE;
    // A type named by the caller is the only one tried.
    if (type) {
        const CMediaType mt(*type);
        return AttemptConnection(receivePin, &mt);
    }
    // Our own types first, then the ones the receiver proposes.
    for (int i = 0;; ++i) {
        CMediaType mt;
        // The end of the list is a success code as well, so the test is for S_OK and not with
        // SUCCEEDED().
        if (GetMediaType(i, &mt) != S_OK)
            break;
        if (SUCCEEDED(AttemptConnection(receivePin, &mt)))
            return S_OK;
    }
    IEnumMediaTypes *types = nullptr;
    if (SUCCEEDED(receivePin->EnumMediaTypes(&types)) && types) {
        AM_MEDIA_TYPE *t = nullptr;
        ULONG got = 0;
        HRESULT result = VFW_E_NO_ACCEPTABLE_TYPES;
        while (types->Next(1, &t, &got) == S_OK && got == 1) {
            const CMediaType mt(*t);
            // Freed before the attempt, because a success leaves the loop.
            DeleteMediaType(t);
            if (SUCCEEDED(AttemptConnection(receivePin, &mt))) {
                result = S_OK;
                break;
            }
        }
        types->Release();
        return result;
    }
    return VFW_E_NO_ACCEPTABLE_TYPES;
}

HRESULT CBasePin::ReceiveConnection(IPin *connector, const AM_MEDIA_TYPE *type)
{
    if (!connector || !type)
        return E_POINTER;
    CAutoLock lock(m_lock);
    if (m_connected)
        return VFW_E_ALREADY_CONNECTED;
    const CMediaType mt(*type);
    const HRESULT hr = CheckMediaType(&mt);
    if (hr != S_OK)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // The receiving side just notes the peer and the type; its allocator comes later through
    // NotifyAllocator(), called by the connecting pin.
    m_connected = connector;
    m_connected->AddRef();
    m_mt = mt;
    return S_OK;
}

HRESULT CBasePin::Disconnect()
{
    CAutoLock lock(m_lock);
    if (!m_connected)
        return S_FALSE;
    // Runs while the peer is still set. This clears one side alone, so the peer needs a
    // Disconnect() of its own.
    BreakConnect();
    m_connected->Release();
    m_connected = nullptr;
    m_mt.clear();
    return S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin **pin)
{
    if (!pin)
        return E_POINTER;
    *pin = m_connected;
    if (!m_connected)
        return VFW_E_NOT_CONNECTED;
    m_connected->AddRef();
    return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE *type)
{
    if (!type)
        return E_POINTER;
    CAutoLock lock(m_lock);
    if (!m_connected) {
        // Zeroed so that a caller who frees the type regardless finds no stray pointer in it.
        std::memset(type, 0, sizeof(*type));
        return VFW_E_NOT_CONNECTED;
    }
    return CopyMediaType(type, &m_mt);
}

HRESULT CBasePin::QueryPinFilter(IBaseFilter **filter)
{
    if (!filter)
        return E_POINTER;
    *filter = m_filter;
    m_filter->AddRef();
    return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION *direction)
{
    if (!direction)
        return E_POINTER;
    *direction = m_direction;
    return S_OK;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE *type)
{
    if (!type)
        return E_POINTER;
    const CMediaType mt(*type);
    return CheckMediaType(&mt) == S_OK ? S_OK : S_FALSE;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes **types)
{
    if (!types)
        return E_POINTER;
    auto *e = new CEnumMediaTypes(this);
    return GetInterface(static_cast<IEnumMediaTypes *>(e), reinterpret_cast<void **>(types));
}

HRESULT CBasePin::GetMediaType(int, CMediaType *)
{
    return VFW_S_NO_MORE_ITEMS;
}

HRESULT CBasePin::CompleteConnect(IPin *)
{
    return S_OK;
}

HRESULT CBasePin::BreakConnect()
{
    return S_OK;
}

// ---- CBaseOutputPin

CBaseOutputPin::CBaseOutputPin(const char *objectName, CBaseFilter *filter, CCritSec *lock, HRESULT *hr, LPCWSTR name)
    : CBasePin(objectName, filter, lock, hr, name, PINDIR_OUTPUT)
{
}

CBaseOutputPin::~CBaseOutputPin()
{
    // Needed here because the base destructor can no longer reach this class through a virtual
    // call and would leave the allocator and the input pin unreleased.
    CBaseOutputPin::BreakConnect();
}

HRESULT CBaseOutputPin::CompleteConnect(IPin *receivePin)
{
    // What has been stored when a later step fails is released by BreakConnect(), which
    // AttemptConnection() calls.
    if (FAILED(receivePin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void **>(&m_inputPin))))
        return VFW_E_NO_ALLOCATOR;
    auto *allocator = new CMemAllocator;
    allocator->AddRef();
    m_allocator = allocator;
    // Starts from an alignment of 1 and leaves the count and size for DecideBufferSize() to fill
    // in.
    ALLOCATOR_PROPERTIES request{0, 0, 1, 0};
    HRESULT hr = DecideBufferSize(m_allocator, &request);
    if (SUCCEEDED(hr))
        hr = m_inputPin->NotifyAllocator(m_allocator, FALSE);
    return hr;
}

HRESULT CBaseOutputPin::BreakConnect()
{
    if (m_allocator) {
        // Samples still held downstream keep the allocator alive after the release, so it has to
        // be told to stop lending first.
        m_allocator->Decommit();
        SafeRelease(m_allocator);
    }
    SafeRelease(m_inputPin);
    return S_OK;
}

HRESULT CBaseOutputPin::Active()
{
    return m_allocator ? m_allocator->Commit() : VFW_E_NO_ALLOCATOR;
}

HRESULT CBaseOutputPin::Inactive()
{
    return m_allocator ? m_allocator->Decommit() : S_OK;
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample **sample, REFERENCE_TIME *start, REFERENCE_TIME *stop,
                                          DWORD flags)
{
    if (!m_allocator)
        return VFW_E_NO_ALLOCATOR;
    return m_allocator->GetBuffer(sample, start, stop, flags);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample *sample)
{
    if (!m_inputPin)
        return VFW_E_NOT_CONNECTED;
    return m_inputPin->Receive(sample);
}

// ---- CBaseInputPin

CBaseInputPin::CBaseInputPin(const char *objectName, CBaseFilter *filter, CCritSec *lock, HRESULT *hr, LPCWSTR name)
    : CBasePin(objectName, filter, lock, hr, name, PINDIR_INPUT)
{
}

CBaseInputPin::~CBaseInputPin()
{
    SafeRelease(m_allocator);
}

HRESULT CBaseInputPin::QueryInterface(REFIID iid, void **object)
{
    if (iid == IID_IMemInputPin)
        return GetInterface(static_cast<IMemInputPin *>(this), object);
    return CBasePin::QueryInterface(iid, object);
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator *allocator, BOOL)
{
    if (!allocator)
        return E_POINTER;
    // The new allocator is referenced before the old one is released, as both may be the same
    // object and its count could reach 0 in between.
    allocator->AddRef();
    SafeRelease(m_allocator);
    m_allocator = allocator;
    return S_OK;
}

HRESULT CBaseInputPin::Receive(IMediaSample *sample)
{
    if (!sample)
        return E_POINTER;
    // Checks the state and leaves the sample alone; derived pins call this first and go on only
    // with S_OK.
    return m_filter->IsActive() ? S_OK : VFW_E_WRONG_STATE;
}

HRESULT CBaseInputPin::BreakConnect()
{
    SafeRelease(m_allocator);
    return S_OK;
}

// ---- CTransInPlaceFilter

class CTransInPlaceFilter::InputPin final : public CBaseInputPin
{
public:
    InputPin(CTransInPlaceFilter *filter, HRESULT *hr)
        : CBaseInputPin("CTransInPlaceInputPin", filter, &filter->m_filterLock, hr, L"Input"), m_owner(filter)
    {
    }
    HRESULT CheckMediaType(const CMediaType *type) override;
    HRESULT Receive(IMediaSample *sample) override;

private:
    CTransInPlaceFilter *m_owner;
};

class CTransInPlaceFilter::OutputPin final : public CBaseOutputPin
{
public:
    OutputPin(CTransInPlaceFilter *filter, HRESULT *hr)
        : CBaseOutputPin("CTransInPlaceOutputPin", filter, &filter->m_filterLock, hr, L"Output"), m_owner(filter)
    {
    }
    HRESULT CheckMediaType(const CMediaType *type) override
    {
        // Samples pass through in one buffer, so once the input is connected its exact type is the
        // only one possible. Until then CheckInputType() decides.
        if (m_owner->m_input->IsConnected())
            return *type == m_owner->m_input->CurrentMediaType() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
        return m_owner->CheckInputType(type);
    }
    HRESULT GetMediaType(int position, CMediaType *type) override
    {
        // There is nothing to propose until the input has fixed the type, and then just that one.
        if (!m_owner->m_input->IsConnected() || position != 0)
            return VFW_S_NO_MORE_ITEMS;
        *type = m_owner->m_input->CurrentMediaType();
        return S_OK;
    }
    // Samples pass through in the upstream buffers; this allocator only completes the connection.
    HRESULT DecideBufferSize(IMemAllocator *allocator, ALLOCATOR_PROPERTIES *request) override
    {
        request->cBuffers = 1;
        request->cbBuffer = LONG(m_mt.lSampleSize ? m_mt.lSampleSize : 4096);
        ALLOCATOR_PROPERTIES actual{};
        return allocator->SetProperties(request, &actual);
    }

private:
    CTransInPlaceFilter *m_owner;
};

HRESULT CTransInPlaceFilter::InputPin::CheckMediaType(const CMediaType *type)
{
    HRESULT hr = m_owner->CheckInputType(type);
    if (hr != S_OK)
        return hr;
    // With the output connected first, a type for the input must also suit the peer downstream, as
    // it passes through unchanged.
    if (m_owner->m_output->IsConnected())
        return m_owner->m_output->GetConnected()->QueryAccept(type) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT CTransInPlaceFilter::InputPin::Receive(IMediaSample *sample)
{
    HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK)
        return hr;
    // Works on the upstream buffer itself. A success code other than S_OK does not hold the sample
    // back, since only failures are tested for.
    hr = m_owner->Transform(sample);
    if (FAILED(hr))
        return hr;
    return m_owner->m_output->Deliver(sample);
}

// The base class gets the address of m_filterLock before the lock is constructed, so its
// constructor may store the pointer but must not lock it.
CTransInPlaceFilter::CTransInPlaceFilter(const char *objectName, const CLSID &clsid, HRESULT *hr, bool)
    : CBaseFilter(objectName, &m_filterLock, clsid), m_input(new InputPin(this, hr)), m_output(new OutputPin(this, hr))
{
}

CTransInPlaceFilter::~CTransInPlaceFilter()
{
    delete m_input;
    delete m_output;
}

CBasePin *CTransInPlaceFilter::GetPin(int n)
{
    // Index 0 is the input and 1 the output; for another index the null makes the callers in
    // CBaseFilter and CEnumPins skip it.
    return n == 0 ? static_cast<CBasePin *>(m_input) : n == 1 ? static_cast<CBasePin *>(m_output) : nullptr;
}
