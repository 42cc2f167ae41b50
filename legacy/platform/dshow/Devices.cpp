// The system device enumerator: audio capture devices are the PulseAudio sources (monitors
// excluded), video capture devices the synthetic camera, which draws the media engine's pattern.
#include "dshow/Objects.h"
#include "dshow/PulseAudio.h"
#include "dshow/QtCamera.h"

#include "media/engine/FramePattern.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace dshow {

namespace {

// Capture starts from a device category: createDeviceEnumerator gives out an object that lists the
// category's devices, a moniker stands for one entry, and binding it yields either a property bag
// with the name or a new capture filter. A capture filter owns one pin with a fixed format and one
// thread. Run starts the thread once the pin is connected, the thread fills pooled samples and
// pushes them downstream, and Stop ends it. The two threads share the atomic m_running, so the
// order in which it is cleared, the allocator decommitted and the thread joined matters.
const CLSID CLSID_AudioCapture = {0xE30629D2, 0x27E5, 0x11CE, {0x87, 0x5D, 0x00, 0x60, 0x8C, 0xB7, 0x80, 0x66}};
const CLSID CLSID_SyntheticCamera = {0x3A1C5E2B, 0x7D41, 0x4F0A, {0x9B, 0x62, 0x18, 0xC4, 0x0E, 0x55, 0x21, 0x7F}};

constexpr int kCameraWidth = 320;
constexpr int kCameraHeight = 240;
constexpr int kCameraFps = 15;

// A capture pin: an output pin with a pin category and a current format.
class CapturePin : public CBaseOutputPin, public IAMStreamConfig, public IKsPropertySet
{
public:
    // The format is fixed here for the pin's lifetime; nothing else in the class writes m_type.
    CapturePin(CBaseFilter *filter, CCritSec *lock, const CMediaType &type)
        : CBaseOutputPin("CapturePin", filter, lock, nullptr, L"Capture"), m_type(type)
    {
    }
    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IAMStreamConfig)
            return GetInterface(static_cast<IAMStreamConfig *>(this), object);
        if (iid == IID_IKsPropertySet)
            return GetInterface(static_cast<IKsPropertySet *>(this), object);
        return CBasePin::QueryInterface(iid, object);
    }
    // CBaseOutputPin and the two interfaces all declare the reference counting methods, so these
    // overrides send them to the one count in CBasePin, whichever interface a caller holds.
    ULONG AddRef() override { return CBasePin::AddRef(); }
    ULONG Release() override { return CBasePin::Release(); }

    // Only an exact match is accepted. A peer that needs another sample rate fails the direct
    // connection, and the filter graph then tries its PCM converter.
    HRESULT CheckMediaType(const CMediaType *type) override { return *type == m_type ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }
    HRESULT GetMediaType(int position, CMediaType *type) override
    {
        // One format is offered, at position 0. The end code is a success code, so callers must
        // compare with S_OK rather than test SUCCEEDED.
        if (position != 0)
            return VFW_S_NO_MORE_ITEMS;
        *type = m_type;
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator *allocator, ALLOCATOR_PROPERTIES *request) override
    {
        // Eight buffers of 20 ms let audio run about 160 ms ahead of a slow consumer; for the
        // camera it is eight frames, about half a second at 15 fps.
        request->cBuffers = 8;
        request->cbBuffer = LONG(bufferSize());
        ALLOCATOR_PROPERTIES actual{};
        return allocator->SetProperties(request, &actual);
    }
    // The structure is allocated here and passes to the caller, who has to free both it and its
    // format block.
    HRESULT GetFormat(AM_MEDIA_TYPE **type) override
    {
        if (!type)
            return E_POINTER;
        *type = new AM_MEDIA_TYPE{};
        return CopyMediaType(*type, &m_type);
    }
    HRESULT Get(REFGUID set, DWORD id, void *, DWORD, void *data, DWORD length, DWORD *returned) override
    {
        // The pin category is the one property answered. The graph builder's pinHasCategory relies
        // on this to find a capture pin.
        if (set != AMPROPSETID_Pin || id != AMPROPERTY_PIN_CATEGORY)
            return E_NOTIMPL;
        // A buffer too small for a GUID gets the same error as a null one, and nothing is written.
        if (!data || length < sizeof(GUID))
            return E_POINTER;
        *static_cast<GUID *>(data) = PIN_CATEGORY_CAPTURE;
        if (returned)
            *returned = sizeof(GUID);
        return S_OK;
    }

    // Bytes in one sample, also used by the audio thread as its read size so that a block fits a
    // buffer. For 48000 Hz, stereo, 16 bits: 192000 bytes per second / 50 = 3840 bytes. Without a
    // wave format the fixed sample size of the video type is used.
    size_t bufferSize() const
    {
        if (const WAVEFORMATEX *w = waveFormat(m_type))
            return w->nAvgBytesPerSec / 50; // 20 ms
        return m_type.lSampleSize;
    }
    const CMediaType &type() const { return m_type; }

private:
    CMediaType m_type;
};

// A filter with one capture pin and a thread that fills samples while it runs.
class CaptureFilter : public CBaseFilter
{
public:
    CaptureFilter(const char *name, const CLSID &clsid) : CBaseFilter(name, &m_filterLock, clsid) {}
    ~CaptureFilter() override { stopThread(); }
    int GetPinCount() override { return 1; }
    // The pointer is borrowed: the filter keeps ownership and no reference is added.
    CBasePin *GetPin(int n) override { return n == 0 ? m_pin.get() : nullptr; }

    HRESULT Run(REFERENCE_TIME start) override
    {
        CAutoLock lock(m_lock);
        // Read before the base class changes the state. A second Run while running must not start
        // another thread, since assigning to a std::thread that is still joinable terminates the
        // process.
        const bool wasRunning = m_state == State_Running;
        HRESULT hr = CBaseFilter::Run(start);
        if (SUCCEEDED(hr) && !wasRunning && m_pin->IsConnected()) {
            // Set before the thread exists, because produce tests the flag on entering its loop
            // and would otherwise return at once.
            m_running = true;
            m_thread = std::thread([this, start] { produce(start); });
        }
        return hr;
    }
    // The flag is cleared before the decommit, so a producer whose buffer request fails finds it
    // false and leaves its loop. The join comes before the base class stops, so no sample is being
    // delivered by then.
    HRESULT Stop() override
    {
        // Decommitting first wakes a producer that waits for a buffer.
        m_running = false;
        if (m_pin->IsConnected())
            m_pin->Inactive();
        stopThread();
        return CBaseFilter::Stop();
    }

protected:
    // Runs on the capture thread and must return soon after m_running turns false, because
    // stopThread waits for it without a time limit.
    virtual void produce(REFERENCE_TIME start) = 0;
    void stopThread()
    {
        m_running = false;
        // A thread that has returned by itself, for instance after a failed read, is still
        // joinable and must be joined too. After the join the test is false, so repeated calls do
        // nothing.
        if (m_thread.joinable())
            m_thread.join();
    }
    // Fills and delivers one sample; false when the stream should end.
    template <typename Fill>
    bool deliver(REFERENCE_TIME start, REFERENCE_TIME stop, Fill fill)
    {
        IMediaSample *sample = nullptr;
        // Can wait until downstream has released a buffer. After a decommit it fails, and the
        // sample is then neither filled nor released.
        if (FAILED(m_pin->GetDeliveryBuffer(&sample, nullptr, nullptr, 0)))
            return m_running;
        BYTE *data = nullptr;
        sample->GetPointer(&data);
        // The callback gets the buffer's capacity and returns the bytes it wrote, which become the
        // sample's actual length.
        const LONG n = fill(data, sample->GetSize());
        sample->SetActualDataLength(n);
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        m_pin->Deliver(sample);
        // Drops this thread's reference. The buffer can be reused once downstream has let go of
        // its own, so missing this would drain the pool of eight.
        sample->Release();
        return true;
    }

    CCritSec m_filterLock;
    std::unique_ptr<CapturePin> m_pin;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

class PulseCaptureFilter final : public CaptureFilter
{
public:
    explicit PulseCaptureFilter(const PulseSource &source) : CaptureFilter("Audio Capture", CLSID_AudioCapture), m_source(source)
    {
        CMediaType mt;
        // Channels and rate are taken from the source itself, with 16 bits per value, so the
        // recorder is later opened with the same layout the pin announces.
        makePcmType(mt, source.channels, source.rate, 16);
        m_pin = std::make_unique<CapturePin>(this, &m_filterLock, mt);
    }

private:
    // The graph's start time is unused: stamps count from zero at the start of this run, as stream
    // times do.
    void produce(REFERENCE_TIME) override
    {
        const WAVEFORMATEX *w = waveFormat(m_pin->type());
        const size_t block = m_pin->bufferSize();
        PulseRecorder recorder;
        // If the source can't be opened the thread ends without a sample, while the filter itself
        // stays in the running state.
        if (!recorder.open(m_source.name, w->nChannels, int(w->nSamplesPerSec), block, "microphone"))
            return;
        std::vector<BYTE> buffer(block);
        std::int64_t frames = 0;
        while (m_running) {
            if (!recorder.read(buffer.data(), buffer.size()))
                break;
            const std::int64_t n = std::int64_t(buffer.size() / w->nBlockAlign);
            // Both stamps come from the running frame total, so rounding doesn't add up and one
            // block's end is the next one's start. At 48000 Hz a block of 960 frames covers 0 to
            // 200000, then 200000 to 400000, in units of 100 ns.
            const REFERENCE_TIME t0 = frames * 10000000 / w->nSamplesPerSec;
            frames += n;
            const REFERENCE_TIME t1 = frames * 10000000 / w->nSamplesPerSec;
            deliver(t0, t1, [&](BYTE *data, LONG size) {
                // The allocator may have settled on another size than requested, so the copy is
                // limited to the smaller of the two.
                const LONG count = std::min<LONG>(size, LONG(buffer.size()));
                std::memcpy(data, buffer.data(), size_t(count));
                return count;
            });
        }
    }

    PulseSource m_source;
};

class SyntheticCameraFilter final : public CaptureFilter
{
public:
    SyntheticCameraFilter() : CaptureFilter("Synthetic Camera", CLSID_SyntheticCamera)
    {
        CMediaType mt;
        mt.majortype = MEDIATYPE_Video;
        mt.subtype = MEDIASUBTYPE_I420;
        mt.formattype = FORMAT_VideoInfo;
        mt.bFixedSizeSamples = TRUE;
        // I420 has a full luma plane and two chroma planes of a quarter size: 76800 + 2 * 19200 =
        // 115200 bytes, or 12 bits per pixel as stated below.
        mt.lSampleSize = kCameraWidth * kCameraHeight * 3 / 2;
        // The format block belongs to mt, so vih is valid only while mt keeps it; the pin is given
        // its format after all fields are set.
        auto *vih = reinterpret_cast<VIDEOINFOHEADER *>(allocFormat(mt, sizeof(VIDEOINFOHEADER)));
        vih->AvgTimePerFrame = 10000000 / kCameraFps;
        vih->bmiHeader.biSize = 40;
        vih->bmiHeader.biWidth = kCameraWidth;
        vih->bmiHeader.biHeight = kCameraHeight;
        vih->bmiHeader.biPlanes = 1;
        vih->bmiHeader.biBitCount = 12;
        vih->bmiHeader.biCompression = makeFourcc('I', '4', '2', '0');
        vih->bmiHeader.biSizeImage = mt.lSampleSize;
        m_pin = std::make_unique<CapturePin>(this, &m_filterLock, mt);
    }

private:
    void produce(REFERENCE_TIME) override
    {
        const auto begin = std::chrono::steady_clock::now();
        std::uint32_t n = 0;
        while (m_running) {
            // Due times are computed from the start and not from the previous frame, so delays
            // don't accumulate: frames 0 to 3 are due at 0, 66, 133 and 200 ms. A late thread
            // catches up because sleep_until returns at once for a past time.
            const auto due = begin + std::chrono::milliseconds(1000 * std::int64_t(n) / kCameraFps);
            std::this_thread::sleep_until(due);
            // Stop may have been called during the sleep; this saves drawing and delivering one
            // more frame.
            if (!m_running)
                break;
            const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(due - begin).count();
            mediaengine::FramePtr frame =
                mediaengine::makePatternFrame("camera", n, ms, kCameraWidth, kCameraHeight);
            // Milliseconds to 100 ns units: frame 1 at 66 ms starts at 660000 and ends 666666
            // later. The stamp uses the due time, so wake-up jitter doesn't show in it.
            const REFERENCE_TIME t0 = ms * 10000;
            deliver(t0, t0 + 10000000 / kCameraFps, [&](BYTE *data, LONG size) {
                const size_t y = frame->y.size(), u = frame->u.size(), v = frame->v.size();
                // A buffer that can't hold the whole picture yields an empty sample instead of a
                // partial one.
                if (size_t(size) < y + u + v)
                    return LONG(0);
                // The planes are packed without gaps in the order Y, U, V, as I420 requires.
                std::memcpy(data, frame->y.data(), y);
                std::memcpy(data + y, frame->u.data(), u);
                std::memcpy(data + y + u, frame->v.data(), v);
                return LONG(y + u + v);
            });
            ++n;
        }
    }
};

// One entry of a device list. The audio flag is tested first; source matters only when it is set,
// and camera only when it is not.
struct Device
{
    bool audio = false;
    PulseSource source;
    std::wstring friendlyName;
    QCameraInfo camera; // null for the synthetic camera
};

class CPropertyBag final : public CUnknown, public IPropertyBag
{
public:
    explicit CPropertyBag(std::wstring name) : CUnknown("CPropertyBag"), m_name(std::move(name)) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IUnknown || iid == IID_IPropertyBag)
            return GetInterface(static_cast<IPropertyBag *>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    HRESULT Read(LPCOLESTR name, std::wstring *value) override
    {
        if (!name || !value)
            return E_POINTER;
        // FriendlyName is the one property known; any other name is an error and leaves the value
        // untouched.
        if (std::wstring(name) != L"FriendlyName")
            return E_INVALIDARG;
        *value = m_name;
        return S_OK;
    }

private:
    std::wstring m_name;
};

class CMoniker final : public CUnknown, public IMoniker
{
public:
    explicit CMoniker(Device device) : CUnknown("CMoniker"), m_device(std::move(device)) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IUnknown)
            return GetInterface(static_cast<IMoniker *>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    HRESULT BindToStorage(REFIID iid, void **object) override
    {
        if (iid != IID_IPropertyBag)
            return E_NOINTERFACE;
        // New objects start without a reference. The temporary one keeps the bag alive during the
        // query, and its release destroys the bag if the query failed.
        auto *bag = new CPropertyBag(m_device.friendlyName);
        bag->AddRef();
        const HRESULT hr = bag->QueryInterface(iid, object);
        bag->Release();
        return hr;
    }
    HRESULT BindToObject(REFIID iid, void **object) override
    {
        // Every bind builds a new filter, so two binds of one moniker share no pin or thread.
        // Listing devices creates no filter.
        CBaseFilter *f = m_device.audio            ? static_cast<CBaseFilter *>(new PulseCaptureFilter(m_device.source))
                         : !m_device.camera.isNull() ? createQtCameraFilter(m_device.camera)
                                                     : new SyntheticCameraFilter;
        f->AddRef();
        const HRESULT hr = f->QueryInterface(iid, object);
        f->Release();
        return hr;
    }

private:
    Device m_device;
};

class CEnumMoniker final : public CUnknown, public IEnumMoniker
{
public:
    explicit CEnumMoniker(std::vector<Device> devices) : CUnknown("CEnumMoniker"), m_devices(std::move(devices)) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IUnknown)
            return GetInterface(static_cast<IEnumMoniker *>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    // Continues where the last call stopped. With three devices and a count of 2, the first call
    // returns two and S_OK, the second one and S_FALSE. The caller owns a reference to each
    // returned moniker.
    HRESULT Next(ULONG count, IMoniker **monikers, ULONG *fetched) override
    {
        if (!monikers)
            return E_POINTER;
        ULONG n = 0;
        while (n < count && m_position < m_devices.size()) {
            auto *m = new CMoniker(m_devices[m_position++]);
            m->AddRef();
            monikers[n++] = m;
        }
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }

private:
    std::vector<Device> m_devices;
    size_t m_position = 0;
};

class CSystemDeviceEnum final : public CUnknown, public ICreateDevEnum
{
public:
    CSystemDeviceEnum() : CUnknown("CSystemDeviceEnum") {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IUnknown || iid == IID_ICreateDevEnum)
            return GetInterface(static_cast<ICreateDevEnum *>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker **enumerator, DWORD) override
    {
        if (!enumerator)
            return E_POINTER;
        *enumerator = nullptr;
        std::vector<Device> devices;
        if (category == CLSID_AudioInputDeviceCategory) {
            for (const PulseSource &s : pulseSources())
                devices.push_back({true, s, widen(s.description), QCameraInfo()});
        } else if (category == CLSID_VideoInputDeviceCategory) {
            // The system's cameras first, then the synthetic one.
            for (const QCameraInfo &camera : QCameraInfo::availableCameras())
                devices.push_back({false, {}, camera.description().toStdWString(), camera});
            devices.push_back({false, {}, L"Synthetic Camera", QCameraInfo()});
        } else {
            return E_INVALIDARG;
        }
        // An empty category returns S_FALSE with a null enumerator, so callers must compare with
        // S_OK before using it. This can happen for audio; the video list has at least the
        // synthetic camera.
        if (devices.empty())
            return S_FALSE;
        auto *e = new CEnumMoniker(std::move(devices));
        // GetInterface adds the first reference, which goes to the caller.
        return GetInterface(static_cast<IEnumMoniker *>(e), reinterpret_cast<void **>(enumerator));
    }
};

} // namespace

// The temporary reference guards the object during the query; if the interface is not supported,
// Release deletes it.
HRESULT createDeviceEnumerator(REFIID iid, void **object)
{
    auto *e = new CSystemDeviceEnum;
    e->AddRef();
    const HRESULT hr = e->QueryInterface(iid, object);
    e->Release();
    return hr;
}

} // namespace dshow
