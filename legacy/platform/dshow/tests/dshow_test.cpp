// The DirectShow-shaped layer: the graph's intelligent connect, the devices, the writer's profile.
#include "PulseAudioDaemon.h"

#include "dshow/BaseClasses.h"

#include <QCameraInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <thread>

namespace {

// A PCM source that pushes one second of a 440 Hz tone when it runs.
class ToneSource final : public CBaseFilter
{
public:
    ToneSource(int channels, int rate) : CBaseFilter("ToneSource", &m_lockObject, GUID_NULL), m_pin(this, channels, rate) {}
    ~ToneSource() override { join(); }
    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
    HRESULT Run(REFERENCE_TIME start) override
    {
        const HRESULT hr = CBaseFilter::Run(start);
        m_thread = std::thread([this] { m_pin.push(); });
        return hr;
    }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    class Pin final : public CBaseOutputPin
    {
    public:
        Pin(ToneSource *owner, int channels, int rate)
            : CBaseOutputPin("TonePin", owner, &owner->m_lockObject, nullptr, L"Out"), m_channels(channels), m_rate(rate)
        {
        }
        HRESULT CheckMediaType(const CMediaType *type) override
        {
            const WAVEFORMATEX *w = waveFormat(*type);
            return w && w->nChannels == m_channels && int(w->nSamplesPerSec) == m_rate ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
        }
        HRESULT GetMediaType(int position, CMediaType *type) override
        {
            if (position != 0)
                return VFW_S_NO_MORE_ITEMS;
            makePcmType(*type, m_channels, m_rate, 16);
            return S_OK;
        }
        HRESULT DecideBufferSize(IMemAllocator *allocator, ALLOCATOR_PROPERTIES *request) override
        {
            request->cBuffers = 4;
            request->cbBuffer = m_rate / 10 * m_channels * 2;
            ALLOCATOR_PROPERTIES actual{};
            return allocator->SetProperties(request, &actual);
        }
        void push()
        {
            for (int block = 0; block < 10; ++block) {
                IMediaSample *s = nullptr;
                if (FAILED(GetDeliveryBuffer(&s, nullptr, nullptr, 0)))
                    return;
                BYTE *data = nullptr;
                s->GetPointer(&data);
                auto *v = reinterpret_cast<std::int16_t *>(data);
                const int frames = m_rate / 10;
                for (int i = 0; i < frames; ++i)
                    for (int c = 0; c < m_channels; ++c)
                        v[i * m_channels + c] =
                            std::int16_t(10000 * std::sin(2 * M_PI * 440 * double(block * frames + i) / m_rate));
                s->SetActualDataLength(frames * m_channels * 2);
                Deliver(s);
                s->Release();
            }
        }

    private:
        int m_channels, m_rate;
    };
    CCritSec m_lockObject;
    Pin m_pin;
    std::thread m_thread;
};

// A sink that takes one PCM shape only and counts the bytes.
class PickySink final : public CBaseFilter
{
public:
    PickySink(int channels, int rate) : CBaseFilter("PickySink", &m_lockObject, GUID_NULL), m_pin(this, channels, rate) {}
    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
    std::atomic<long> bytes{0};

private:
    class Pin final : public CBaseInputPin
    {
    public:
        Pin(PickySink *owner, int channels, int rate)
            : CBaseInputPin("PickyPin", owner, &owner->m_lockObject, nullptr, L"In"), m_owner(owner),
              m_channels(channels), m_rate(rate)
        {
        }
        HRESULT CheckMediaType(const CMediaType *type) override
        {
            const WAVEFORMATEX *w = waveFormat(*type);
            return w && w->nChannels == m_channels && int(w->nSamplesPerSec) == m_rate && w->wBitsPerSample == 16
                       ? S_OK
                       : VFW_E_TYPE_NOT_ACCEPTED;
        }
        HRESULT Receive(IMediaSample *sample) override
        {
            const HRESULT hr = CBaseInputPin::Receive(sample);
            if (hr == S_OK)
                m_owner->bytes += sample->GetActualDataLength();
            return hr;
        }

    private:
        PickySink *m_owner;
        int m_channels, m_rate;
    };
    CCritSec m_lockObject;
    Pin m_pin;
};

IGraphBuilder *newGraph()
{
    IGraphBuilder *graph = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void **>(&graph)),
              S_OK);
    return graph;
}

std::wstring dump(IGraphBuilder *graph)
{
    IPersistStream *persist = nullptr;
    graph->QueryInterface(IID_IPersistStream, reinterpret_cast<void **>(&persist));
    std::string text;
    persist->Save(&text, TRUE);
    persist->Release();
    return std::wstring(text.begin(), text.end());
}

} // namespace

TEST(FilterGraph, ConnectPutsAConverterBetweenDifferentPcmFormats)
{
    IGraphBuilder *graph = newGraph();
    auto *source = new ToneSource(1, 44100);
    auto *sink = new PickySink(2, 48000);
    graph->AddFilter(source, L"tone");
    graph->AddFilter(sink, L"sink");
    ASSERT_EQ(graph->Connect(source->GetPin(0), sink->GetPin(0)), S_OK);
    EXPECT_NE(dump(graph).find(L"\"PCM Converter\""), std::wstring::npos);
    IMediaControl *control = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&control));
    ASSERT_EQ(control->Run(), S_OK);
    source->join();
    control->Stop();
    // One second of stereo at 48 kHz, less what the resampler keeps back.
    EXPECT_NEAR(double(sink->bytes), 192000.0, 4000.0);
    control->Release();
    graph->Release();
}

TEST(FilterGraph, SameFormatsConnectDirectly)
{
    IGraphBuilder *graph = newGraph();
    auto *source = new ToneSource(2, 48000);
    auto *sink = new PickySink(2, 48000);
    graph->AddFilter(source, L"tone");
    graph->AddFilter(sink, L"sink");
    ASSERT_EQ(graph->Connect(source->GetPin(0), sink->GetPin(0)), S_OK);
    EXPECT_EQ(dump(graph).find(L"PCM Converter"), std::wstring::npos);
    graph->Release();
}

TEST(Devices, AudioCaptureDevicesAreTheServersSourcesButMonitors)
{
    qortest::PulseAudioDaemon pulse(QString(), qortest::PulseAudioDaemon::recorder());
    ASSERT_TRUE(pulse.isRunning()) << pulse.error().toStdString();
    ICreateDevEnum *devices = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               reinterpret_cast<void **>(&devices)),
              S_OK);
    IEnumMoniker *monikers = nullptr;
    ASSERT_EQ(devices->CreateClassEnumerator(CLSID_AudioInputDeviceCategory, &monikers, 0), S_OK);
    std::vector<std::wstring> names;
    IMoniker *m = nullptr;
    ULONG got = 0;
    while (monikers->Next(1, &m, &got) == S_OK && got == 1) {
        IPropertyBag *bag = nullptr;
        m->BindToStorage(IID_IPropertyBag, reinterpret_cast<void **>(&bag));
        std::wstring name;
        bag->Read(L"FriendlyName", &name);
        names.push_back(name);
        bag->Release();
        IBaseFilter *filter = nullptr;
        EXPECT_EQ(m->BindToObject(IID_IBaseFilter, reinterpret_cast<void **>(&filter)), S_OK);
        SafeRelease(filter);
        m->Release();
    }
    monikers->Release();
    EXPECT_EQ(names, std::vector<std::wstring>{L"Microphone"});
    IEnumMoniker *cameras = nullptr;
    EXPECT_EQ(devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &cameras, 0), S_OK);
    SafeRelease(cameras);
    pulse.stop();
    // No server: no device, and no failure.
    qputenv("PULSE_SERVER", "unix:/nonexistent");
    IEnumMoniker *none = nullptr;
    EXPECT_EQ(devices->CreateClassEnumerator(CLSID_AudioInputDeviceCategory, &none, 0), S_FALSE);
    EXPECT_EQ(none, nullptr);
    qunsetenv("PULSE_SERVER");
    devices->Release();
}

TEST(AsfWriter, AProfileItCannotWriteIsRefused)
{
    IWMProfileManager *manager = nullptr;
    ASSERT_EQ(WMCreateProfileManager(&manager), S_OK);
    IWMProfile *profile = nullptr;
    EXPECT_TRUE(FAILED(manager->LoadProfileByData(L"<profile><streamconfig", &profile)));
    EXPECT_EQ(profile, nullptr);
    IBaseFilter *writer = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_WMAsfWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void **>(&writer)),
              S_OK);
    IConfigAsfWriter *config = nullptr;
    ASSERT_EQ(writer->QueryInterface(IID_IConfigAsfWriter, reinterpret_cast<void **>(&config)), S_OK);
    auto profileText = [](const wchar_t *audioBitrate, const wchar_t *width) {
        return std::wstring(L"<profile version=\"589824\">"
                            L"<streamconfig majortype=\"{73647561-0000-0010-8000-00AA00389B71}\" streamnumber=\"2\" "
                            L"bitrate=\"") +
               audioBitrate +
               L"\"><wmmediatype><waveformatex wFormatTag=\"353\" nChannels=\"1\" nSamplesPerSec=\"16000\"/>"
               L"</wmmediatype></streamconfig>"
               L"<streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\" streamnumber=\"1\" "
               L"bitrate=\"1024000\"><wmmediatype><videoinfoheader avgtimeperframe=\"500000\">"
               L"<bitmapinfoheader biwidth=\"" +
               width + L"\" biheight=\"240\" bicompression=\"WMV3\"/></videoinfoheader></wmmediatype>"
                       L"</streamconfig></profile>";
    };
    const struct
    {
        const wchar_t *bitrate;
        const wchar_t *width;
        bool ok;
    } cases[] = {{L"32000", L"320", true}, {L"16000", L"320", false}, {L"32000", L"321", false}};
    for (const auto &c : cases) {
        ASSERT_EQ(manager->LoadProfileByData(profileText(c.bitrate, c.width).c_str(), &profile), S_OK);
        EXPECT_EQ(SUCCEEDED(config->ConfigureFilterUsingProfile(profile)), c.ok) << c.bitrate << " " << c.width;
        SafeRelease(profile);
    }
    IEnumPins *pins = nullptr;
    writer->EnumPins(&pins);
    IPin *pin[3] = {};
    ULONG got = 0;
    pins->Next(3, pin, &got);
    EXPECT_EQ(got, 2u); // audio first, then video
    for (ULONG i = 0; i < got; ++i)
        pin[i]->Release();
    pins->Release();
    config->Release();
    writer->Release();
    manager->Release();
}

TEST(Devices, TheSystemsCamerasComeBeforeTheSyntheticOne)
{
    ICreateDevEnum *devices = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               reinterpret_cast<void **>(&devices)),
              S_OK);
    IEnumMoniker *monikers = nullptr;
    ASSERT_EQ(devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0), S_OK);
    std::vector<std::wstring> names;
    IMoniker *m = nullptr;
    ULONG got = 0;
    while (monikers->Next(1, &m, &got) == S_OK && got == 1) {
        IPropertyBag *bag = nullptr;
        m->BindToStorage(IID_IPropertyBag, reinterpret_cast<void **>(&bag));
        std::wstring name;
        bag->Read(L"FriendlyName", &name);
        names.push_back(name);
        bag->Release();
        m->Release();
    }
    monikers->Release();
    devices->Release();
    std::vector<std::wstring> expected;
    for (const QCameraInfo &camera : QCameraInfo::availableCameras())
        expected.push_back(camera.description().toStdWString());
    expected.push_back(L"Synthetic Camera");
    EXPECT_EQ(names, expected);
}
