/*
 * Feeds pictures from a Qt camera into a filter graph through a single output pin with one fixed
 * video type. Running the filter creates the camera and its surface; the surface hands each frame
 * to the filter's deliver, which scales it, converts it, stamps it with the time since the start
 * and sends it downstream. The surface holds a plain pointer to the filter, so the camera has to
 * be gone before the filter is.
 */
#include "dshow/QtCamera.h"

#include <QCamera>
#include <QCameraViewfinderSettings>
#include <QImage>

#include <libyuv.h>

#include <chrono>

namespace dshow {

namespace {

const CLSID CLSID_QtCamera = {0x5C2B8E61, 0x3F0D, 0x4A7B, {0x8E, 0x19, 0x6D, 0x42, 0xA0, 0x1B, 0x73, 0xC5}};
constexpr int kWidth = 640;
constexpr int kHeight = 480;

class CameraPin final : public CBaseOutputPin, public IKsPropertySet
{
public:
    CameraPin(CBaseFilter *filter, CCritSec *lock) : CBaseOutputPin("CameraPin", filter, lock, nullptr, L"Capture")
    {
        m_type.majortype = MEDIATYPE_Video;
        m_type.subtype = MEDIASUBTYPE_I420;
        m_type.formattype = FORMAT_VideoInfo;
        m_type.bFixedSizeSamples = TRUE;
        // I420 has a full-size Y plane and two quarter-size colour planes, 12 bits a pixel in all:
        // 640 * 480 * 3 / 2 = 460800 bytes.
        m_type.lSampleSize = kWidth * kHeight * 3 / 2;
        auto *v = reinterpret_cast<VIDEOINFOHEADER *>(allocFormat(m_type, sizeof(VIDEOINFOHEADER)));
        // In 100-ns units, so 30 pictures a second give 333333.
        v->AvgTimePerFrame = 10000000 / 30;
        v->bmiHeader = BITMAPINFOHEADER{40, kWidth, kHeight, 1, 12, makeFourcc('I', '4', '2', '0'),
                                        DWORD(m_type.lSampleSize), 0, 0, 0, 0};
    }
    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        // IKsPropertySet is a second base next to CBaseOutputPin, so it is answered here before
        // the base class sees the request.
        if (iid == IID_IKsPropertySet)
            return GetInterface(static_cast<IKsPropertySet *>(this), object);
        return CBasePin::QueryInterface(iid, object);
    }
    // Both bases declare the reference counting methods; forwarding them to CBasePin keeps one
    // count for the pin, whichever interface is used.
    ULONG AddRef() override { return CBasePin::AddRef(); }
    ULONG Release() override { return CBasePin::Release(); }
    HRESULT CheckMediaType(const CMediaType *type) override { return *type == m_type ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }
    HRESULT GetMediaType(int position, CMediaType *type) override
    {
        if (position != 0)
            return VFW_S_NO_MORE_ITEMS;
        *type = m_type;
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator *allocator, ALLOCATOR_PROPERTIES *request) override
    {
        request->cBuffers = 4;
        request->cbBuffer = LONG(m_type.lSampleSize);
        ALLOCATOR_PROPERTIES actual{};
        return allocator->SetProperties(request, &actual);
    }
    // Answers one property, the pin category, by which a graph builder can recognise a capture
    // pin. The caller's buffer must hold a whole GUID; returned may be null.
    HRESULT Get(REFGUID set, DWORD id, void *, DWORD, void *data, DWORD length, DWORD *returned) override
    {
        if (set != AMPROPSETID_Pin || id != AMPROPERTY_PIN_CATEGORY)
            return E_NOTIMPL;
        if (!data || length < sizeof(GUID))
            return E_POINTER;
        *static_cast<GUID *>(data) = PIN_CATEGORY_CAPTURE;
        if (returned)
            *returned = sizeof(GUID);
        return S_OK;
    }

private:
    CMediaType m_type;
};

} // namespace

// Stands outside the unnamed namespace because the header declares it for CameraSurface, which
// calls deliver.
class QtCameraFilter final : public CBaseFilter
{
public:
    explicit QtCameraFilter(const QCameraInfo &info)
        : CBaseFilter("Camera", &m_filterLock, CLSID_QtCamera), m_info(info), m_pin(this, &m_filterLock)
    {
    }
    // m_surface is declared after m_camera and would be destroyed first on its own; stopCamera
    // takes the camera down before the surface it draws on.
    ~QtCameraFilter() override { stopCamera(); }
    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }

    HRESULT Run(REFERENCE_TIME start) override
    {
        CAutoLock lock(m_lock);
        // Read before the base class runs, because that changes m_state.
        const bool wasStopped = m_state == State_Stopped;
        const HRESULT hr = CBaseFilter::Run(start);
        if (SUCCEEDED(hr) && wasStopped && m_pin.IsConnected()) {
            // Set before the camera starts, since deliver measures every sample time from it.
            m_begin = std::chrono::steady_clock::now();
            m_camera = std::make_unique<QCamera>(m_info);
            m_surface = std::make_unique<CameraSurface>(this);
            QCameraViewfinderSettings settings;
            settings.setResolution(kWidth, kHeight);
            m_camera->setViewfinderSettings(settings);
            m_camera->setViewfinder(m_surface.get());
            m_camera->start();
        }
        return hr;
    }
    HRESULT Stop() override
    {
        // The camera stops first, so it does not go on producing pictures for a filter that has
        // already stopped.
        stopCamera();
        return CBaseFilter::Stop();
    }

    // A picture from the camera, on the camera's thread.
    void deliver(const QImage &picture)
    {
        if (!IsActive() || picture.isNull())
            return;
        // ARGB32 lies in memory as B, G, R, A on little-endian machines, the order libyuv calls
        // ARGB. The aspect ratio is not kept: a 1280 x 720 picture is squeezed to 640 x 480.
        const QImage scaled = picture.convertToFormat(QImage::Format_ARGB32)
                                  .scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        IMediaSample *sample = nullptr;
        if (FAILED(m_pin.GetDeliveryBuffer(&sample, nullptr, nullptr, 0)))
            return;
        BYTE *data = nullptr;
        sample->GetPointer(&data);
        // The planes follow one another without gaps: Y takes 307200 bytes, U starts there and V
        // starts at 384000.
        BYTE *u = data + kWidth * kHeight;
        BYTE *v = u + kWidth * kHeight / 4;
        libyuv::ARGBToI420(scaled.constBits(), int(scaled.bytesPerLine()), data, kWidth, u, kWidth / 2, v, kWidth / 2,
                           kWidth, kHeight);
        sample->SetActualDataLength(kWidth * kHeight * 3 / 2);
        // Microseconds times 10 are 100-ns units: a picture 1.5 s after the start gets 15000000
        // and ends at 15333333.
        REFERENCE_TIME start =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_begin).count() * 10;
        REFERENCE_TIME stop = start + 10000000 / 30;
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        m_pin.Deliver(sample);
        // GetDeliveryBuffer handed over a reference, which is given back whether or not Deliver
        // succeeded.
        sample->Release();
    }

private:
    // May be called repeatedly or before any Run, as both pointers may be empty.
    void stopCamera()
    {
        if (m_camera) {
            m_camera->stop();
            m_camera.reset();
        }
        m_surface.reset();
    }

    CCritSec m_filterLock;
    QCameraInfo m_info;
    CameraPin m_pin;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<CameraSurface> m_surface;
    std::chrono::steady_clock::time_point m_begin;
};

QList<QVideoFrame::PixelFormat> CameraSurface::supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const
{
    // Accepts only frames in ordinary memory, not those behind a graphics handle.
    if (type != QAbstractVideoBuffer::NoHandle)
        return {};
    return {QVideoFrame::Format_ARGB32, QVideoFrame::Format_RGB32, QVideoFrame::Format_RGB24,
            QVideoFrame::Format_YUV420P, QVideoFrame::Format_YUYV, QVideoFrame::Format_UYVY, QVideoFrame::Format_NV12};
}

bool CameraSurface::present(const QVideoFrame &frame)
{
    // The frame counts as presented even when deliver drops it, so one lost picture is not
    // reported to Qt as a surface error.
    m_filter->deliver(frame.image());
    return true;
}

CBaseFilter *createQtCameraFilter(const QCameraInfo &camera)
{
    return new QtCameraFilter(camera);
}

} // namespace dshow
