// Measures the legacy recorder's two costs under a display. The grab tick: reading 1920 x 1080
// of the screen as a bottom-up bitmap, scaling it to I420 and handing it to the frame source,
// against the 200 ms period of a capture rate of 5. The encoder: 20 fps I420 pictures through
// the ASF writer (wmv2) as fast as it takes them, as a real-time factor (seconds of video per
// second of processor time), beside ffmpeg's x11grab on the same display, alone and encoding
// wmv2, measured the same way. "--quick" runs a few frames.
#include "CxDataSourceFilter.h"
#include "VideoProcess.h"

#include "dshow/BaseClasses.h"
#include "dshow/ScreenCapture.h"

#include "../common/ScreenCard.h"
#include "../common/ProcessCpu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// A source that pushes I420 pictures stamped at 20 fps.
class PictureSource final : public CBaseFilter
{
public:
    PictureSource(int w, int h) : CBaseFilter("PictureSource", &m_lockObject, GUID_NULL), m_pin(this, w, h) {}
    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
    void push(int frames) { m_pin.push(frames); }

private:
    class Pin final : public CBaseOutputPin
    {
    public:
        Pin(PictureSource *owner, int w, int h)
            : CBaseOutputPin("PicturePin", owner, &owner->m_lockObject, nullptr, L"Out"), m_w(w), m_h(h)
        {
        }
        HRESULT CheckMediaType(const CMediaType *type) override { return type->subtype == MEDIASUBTYPE_I420 ? S_OK : E_FAIL; }
        HRESULT GetMediaType(int position, CMediaType *type) override
        {
            if (position != 0)
                return VFW_S_NO_MORE_ITEMS;
            type->majortype = MEDIATYPE_Video;
            type->subtype = MEDIASUBTYPE_I420;
            type->formattype = FORMAT_VideoInfo;
            type->bFixedSizeSamples = TRUE;
            type->lSampleSize = ULONG(m_w * m_h * 3 / 2);
            auto *v = reinterpret_cast<VIDEOINFOHEADER *>(allocFormat(*type, sizeof(VIDEOINFOHEADER)));
            v->bmiHeader = BITMAPINFOHEADER{40, m_w, m_h, 1, 12, makeFourcc('I', '4', '2', '0'), 0, 0, 0, 0, 0};
            return S_OK;
        }
        HRESULT DecideBufferSize(IMemAllocator *allocator, ALLOCATOR_PROPERTIES *request) override
        {
            request->cBuffers = 2;
            request->cbBuffer = m_w * m_h * 3 / 2;
            ALLOCATOR_PROPERTIES actual{};
            return allocator->SetProperties(request, &actual);
        }
        void push(int frames)
        {
            for (int i = 0; i < frames; ++i) {
                IMediaSample *s = nullptr;
                if (FAILED(GetDeliveryBuffer(&s, nullptr, nullptr, 0)))
                    return;
                BYTE *data = nullptr;
                s->GetPointer(&data);
                // A moving gradient, so every picture differs.
                for (int y = 0; y < m_h; ++y)
                    std::memset(data + size_t(y) * size_t(m_w), (y + i * 7) & 0xFF, size_t(m_w));
                std::memset(data + size_t(m_w) * size_t(m_h), 128, size_t(m_w * m_h / 2));
                s->SetActualDataLength(m_w * m_h * 3 / 2);
                REFERENCE_TIME start = REFERENCE_TIME(i) * 500000, stop = start + 500000;
                s->SetTime(&start, &stop);
                Deliver(s);
                s->Release();
            }
        }

    private:
        int m_w, m_h;
    };
    CCritSec m_lockObject;
    Pin m_pin;
};

std::wstring profile(int w, int h)
{
    return L"<profile version=\"589824\"><streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\" "
           L"streamnumber=\"1\" bitrate=\"1024000\"><wmmediatype><videoinfoheader avgtimeperframe=\"500000\">"
           L"<bitmapinfoheader biwidth=\"" +
           std::to_wstring(w) + L"\" biheight=\"" + std::to_wstring(h) +
           L"\" bicompression=\"WMV3\"/></videoinfoheader></wmmediatype></streamconfig></profile>";
}

// Seconds of video per second of processor time through the writer.
double writerFactor(int w, int h, int frames, const QString &file)
{
    IGraphBuilder *graph = nullptr;
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void **>(&graph));
    IBaseFilter *writer = nullptr;
    CoCreateInstance(CLSID_WMAsfWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void **>(&writer));
    IWMProfileManager *manager = nullptr;
    WMCreateProfileManager(&manager);
    IWMProfile *p = nullptr;
    manager->LoadProfileByData(profile(w, h).c_str(), &p);
    IConfigAsfWriter *config = nullptr;
    writer->QueryInterface(IID_IConfigAsfWriter, reinterpret_cast<void **>(&config));
    config->ConfigureFilterUsingProfile(p);
    IFileSinkFilter *sink = nullptr;
    writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void **>(&sink));
    sink->SetFileName(file.toStdWString().c_str(), nullptr);
    auto *source = new PictureSource(w, h);
    graph->AddFilter(source, L"pictures");
    graph->AddFilter(writer, L"writer");
    IEnumPins *pins = nullptr;
    writer->EnumPins(&pins);
    IPin *in = nullptr;
    ULONG got = 0;
    pins->Next(1, &in, &got);
    pins->Release();
    double factor = -1;
    if (in && SUCCEEDED(graph->Connect(source->GetPin(0), in))) {
        IMediaControl *control = nullptr;
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&control));
        const double cpu0 = qorbench::ownCpuMs() / 1000.0;
        control->Run();
        source->push(frames);
        control->Stop(); // drains the queue and writes the trailer
        const double cpu = qorbench::ownCpuMs() / 1000.0 - cpu0;
        factor = cpu > 0 ? (frames / 20.0) / cpu : -1;
        control->Release();
    }
    SafeRelease(in);
    sink->Release();
    config->Release();
    p->Release();
    manager->Release();
    writer->Release();
    graph->Release();
    return factor;
}

// ffmpeg's own grab of the display, 20 fps for `seconds`: seconds of video per processor second.
double ffmpegFactor(int w, int h, double seconds, bool wmv2, const QString &file)
{
    QStringList args{"-v", "info", "-nostats", "-benchmark", "-y", "-f", "x11grab", "-framerate", "20", "-video_size",
                     QStringLiteral("%1x%2").arg(w).arg(h), "-i", qEnvironmentVariable("DISPLAY"), "-t",
                     QString::number(seconds)};
    if (wmv2)
        args << "-c:v" << "wmv2" << "-b:v" << "1024k" << "-f" << "asf" << file;
    else
        args << "-f" << "null" << "-";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("ffmpeg", args);
    if (!p.waitForFinished(120000))
        return -1;
    const QString out = QString::fromLocal8Bit(p.readAll());
    const QRegularExpressionMatch m = QRegularExpression("utime=([0-9.]+)s stime=([0-9.]+)s").match(out);
    const double cpu = m.hasMatch() ? m.captured(1).toDouble() + m.captured(2).toDouble() : 0;
    return cpu > 0 ? seconds / cpu : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int ticks = quick ? 3 : 50;
    const int frames = quick ? 10 : 200;

    const auto card = qorbench::showScreenCard();

    dshow::ScreenCapture screen;
    if (!screen.open()) {
        std::printf("legacy-recorder: no X display to read\n");
        return 1;
    }
    std::vector<BYTE> bitmap(1920 * 1080 * 4), scaled(1920 * 1080 * 3 / 2 + 2048);
    void *scalor = Scalor_Create();
    HRESULT hr = S_OK;
    auto *source = new CxDataSourceFilter(&hr);
    source->AddRef();
    BITMAPINFOHEADER header{40, 1920, 1080, 1, 12, makeFourcc('I', '4', '2', '0'), 0, 0, 0, 0, 0};
    source->SetFormat(&header, 1024, 20);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < ticks; ++i) {
        screen.grab(0, 0, 1920, 1080, bitmap.data());
        Scalor_Scale(scalor, 30, 32, 0, 12, 1, bitmap.data(), 1920, 1080, scaled.data(), 1920, 1080, 1);
        source->PutData(scaled.data(), nullptr, nullptr, nullptr, nullptr, 1920 * 1080 * 3 / 2, 1920, 1080, 12,
                        header.biCompression, 0);
    }
    const double tick = double(timer.nsecsElapsed()) / 1e6 / ticks;
    source->Release();
    Scalor_Close(scalor);
    std::printf("grab tick 1920x1080 (grab, I420, PutData): %8.2f ms\n", tick);
    std::printf("baseline capture period (rate 5):          %8.2f ms (tick/period %.3f)\n", 200.0, tick / 200.0);

    QTemporaryDir dir;
    const double seconds = quick ? 0.5 : 5.0;
    for (const QSize size : {QSize(1920, 1080), QSize(1024, 768)}) {
        const double ours = writerFactor(size.width(), size.height(), frames, dir.path() + "/ours.wmv");
        const double grab = ffmpegFactor(size.width(), size.height(), seconds, false, dir.path() + "/grab.asf");
        const double grabWmv2 = ffmpegFactor(size.width(), size.height(), seconds, true, dir.path() + "/ffmpeg.wmv");
        std::printf("%dx%d 20 fps encode+mux real-time factor:  %8.2f\n", size.width(), size.height(), ours);
        std::printf("  baseline ffmpeg x11grab alone:           %8.2f (ours/baseline %.3f)\n", grab,
                    grab > 0 ? ours / grab : 0.0);
        std::printf("  baseline ffmpeg x11grab -c:v wmv2:       %8.2f (ours/baseline %.3f)\n", grabWmv2,
                    grabWmv2 > 0 ? ours / grabWmv2 : 0.0);
    }
    return 0;
}
