/*
 * Pushes a stored picture downstream as time-stamped samples, paced by a timer. SetFormat fixes
 * size and rate, allocates the frame and starts the timer; PutData overwrites the frame, and
 * OnTimer copies it into a sample while the run value is at least 1. The pin describes and checks
 * its media type from the filter's current format, so SetFormat belongs before the pin is
 * connected. PutData, SetRun and OnTimer share the frame and the clock values under m_dataLock,
 * whereas pin negotiation uses the separate filter lock.
 */
#include "CxDataSourceFilter.h"

#include "RecorderLog.h"

#include <chrono>
#include <cstdio>

const CLSID CLSID_CxDataSourceFilter = {0x0C1D2240, 0x4F5C, 0x41E0, {0xA5, 0x79, 0x67, 0xC3, 0xE5, 0xE1, 0x17, 0x1B}};
const IID IID_IxDataSourceInterface = {0x6E1E96C4, 0xA900, 0x4289, {0xA4, 0xB0, 0x19, 0x57, 0x5E, 0x5C, 0xA2, 0x61}};

namespace {

constexpr DWORD kI420 = makeFourcc('I', '4', '2', '0');
constexpr DWORD kYUY2 = makeFourcc('Y', 'U', 'Y', '2');

// The millisecond clock in 100-ns units.
REFERENCE_TIME now100ns()
{
    return REFERENCE_TIME(timeGetTime()) * 10000;
}

} // namespace

CxDataSourcePin::CxDataSourcePin(HRESULT *hr, CxDataSourceFilter *filter)
    : CBaseOutputPin("RenderPin", filter, filter->filterLock(), hr, L"TQ DataSource pin"), m_pFilter(filter)
{
}

// Offers exactly one type, at position 0, built from the filter's format. I420, YUY2 and
// uncompressed 32-bit are supported; another format gets E_INVALIDARG, so the pin then has nothing
// to offer.
HRESULT CxDataSourcePin::GetMediaType(int position, CMediaType *type)
{
    if (!type)
        return E_POINTER;
    CAutoLock lock(m_pFilter->filterLock());
    if (position != 0)
        return E_INVALIDARG;
    auto *vih = reinterpret_cast<VIDEOINFOHEADER *>(allocFormat(*type, sizeof(VIDEOINFOHEADER)));
    if (!vih)
        return E_OUTOFMEMORY;
    BITMAPINFOHEADER &h = vih->bmiHeader;
    h.biSize = 40;
    h.biWidth = m_pFilter->width();
    h.biHeight = m_pFilter->height();
    h.biPlanes = 1;
    if (m_pFilter->compression() == kI420) {
        h.biBitCount = 12;
        h.biCompression = kI420;
        // I420 holds a full luma plane and two quarter-size chroma planes, 12 bits per pixel: 640
        // by 480 gives 460800 bytes. SetFormat admits only even sizes, so the halving is exact.
        h.biSizeImage = DWORD(h.biWidth * h.biHeight * 3 / 2);
    } else if (m_pFilter->compression() == 0 && m_pFilter->bitCount() == 32) {
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = dibSize(h);
    } else if (m_pFilter->compression() == kYUY2) {
        h.biBitCount = 16;
        h.biCompression = kYUY2;
        h.biSizeImage = DWORD(h.biWidth * h.biHeight * 2);
    } else {
        return E_INVALIDARG;
    }
    // The frame period in 100-ns units: 15 frames per second give 666666.
    vih->AvgTimePerFrame = 10000000 / std::max(1, m_pFilter->frameRate());
    type->majortype = MEDIATYPE_Video;
    type->formattype = FORMAT_VideoInfo;
    type->bTemporalCompression = FALSE;
    type->subtype = h.biCompression == BI_RGB ? MEDIASUBTYPE_RGB32 : fourccGuid(h.biCompression);
    type->bFixedSizeSamples = TRUE;
    type->lSampleSize = h.biSizeImage;
    if (h.biCompression != BI_RGB) {
        const GUID &g = type->subtype;
        char text[64];
        std::snprintf(text, sizeof text, "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X\r\n", unsigned(g.Data1),
                      unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                      g.Data4[5], g.Data4[6], g.Data4[7]);
        recorder::logPlain("render guid = %s", text);
    }
    return S_OK;
}

// Accepts only what matches the filter's format field by field. GetMediaType offers I420 with 12
// bits, so that type passes only if SetFormat was given a biBitCount of 12.
HRESULT CxDataSourcePin::CheckMediaType(const CMediaType *type)
{
    if (!type)
        return E_POINTER;
    const VIDEOINFOHEADER *vih = videoInfo(*type);
    if (type->majortype != MEDIATYPE_Video || !type->bFixedSizeSamples || !vih)
        return E_INVALIDARG;
    const BITMAPINFOHEADER &h = vih->bmiHeader;
    // A negative height marks a top-down picture; only its magnitude is compared.
    const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (h.biWidth != m_pFilter->width() || height != m_pFilter->height() ||
        h.biCompression != m_pFilter->compression() || h.biBitCount != m_pFilter->bitCount())
        return E_INVALIDARG;
    return S_OK;
}

HRESULT CxDataSourcePin::DecideBufferSize(IMemAllocator *allocator, ALLOCATOR_PROPERTIES *properties)
{
    if (!allocator || !properties)
        return E_POINTER;
    CAutoLock lock(m_pFilter->filterLock());
    const VIDEOINFOHEADER *vih = videoInfo(m_mt);
    // One buffer of one whole picture is requested. The allocator may grant a larger one, but a
    // smaller one fails the connection, as a frame would not fit.
    properties->cBuffers = 1;
    properties->cbBuffer = LONG(vih ? vih->bmiHeader.biSizeImage : m_mt.lSampleSize);
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(properties, &actual);
    if (FAILED(hr))
        return hr;
    return actual.cbBuffer < properties->cbBuffer ? E_FAIL : S_OK;
}

CxDataSourceFilter::CxDataSourceFilter(HRESULT *hr)
    : CBaseFilter("CxDataSourceFilter", &m_filterLock, CLSID_CxDataSourceFilter), m_dwCompression(kI420)
{
    // Asks the system for 1 ms timer resolution; the destructor gives it back with the matching
    // timeEndPeriod.
    timeBeginPeriod(1);
    m_pPin = new (std::nothrow) CxDataSourcePin(hr, this);
    if (!m_pPin && hr)
        *hr = E_OUTOFMEMORY;
}

CxDataSourceFilter::~CxDataSourceFilter()
{
    // The timer stops before the pin and the frame go away, because OnTimer uses both. The pin is
    // then deleted under m_dataLock, and OnTimer tests the pointer again once it holds that lock.
    CxMMTimer::Stop();
    {
        std::lock_guard<std::mutex> lock(m_dataLock);
        delete m_pPin;
        m_pPin = nullptr;
        m_frame.clear();
    }
    timeEndPeriod(1);
}

HRESULT CxDataSourceFilter::NonDelegatingQueryInterface(REFIID iid, void **object)
{
    // The cast picks the right base of a class with several, so the caller receives the table of
    // IxDataSourceInterface. Other interfaces are left to the base class.
    if (iid == IID_IxDataSourceInterface)
        return GetInterface(static_cast<IxDataSourceInterface *>(this), object);
    return CBaseFilter::NonDelegatingQueryInterface(iid, object);
}

CBasePin *CxDataSourceFilter::GetPin(int n)
{
    return n == 0 ? m_pPin : nullptr;
}

HRESULT CxDataSourceFilter::SetFormat(const BITMAPINFOHEADER *header, int bitRate, int frameRate)
{
    if (!header)
        return E_POINTER;
    // wmv2 takes even sizes only, and a picture needs one.
    if (header->biWidth <= 0 || header->biHeight <= 0 || (header->biWidth % 2) || (header->biHeight % 2))
        return E_INVALIDARG;
    // Stopped before the fields change and started again at the end with the new period.
    CxMMTimer::Stop();
    m_nWidth = header->biWidth;
    m_nHeight = header->biHeight;
    m_nBitCount = header->biBitCount;
    m_dwCompression = header->biCompression;
    m_nBitRate = bitRate;
    m_nFrameRate = std::max(1, frameRate); // a rate of 0 would divide by zero
    {
        std::lock_guard<std::mutex> lock(m_dataLock);
        // Bits per pixel times the area, over 8: 12 bits at 640 by 480 give 460800 bytes. OnTimer
        // sends at most this much; the spare bytes are never delivered.
        m_nFrameSize = size_t(m_nBitCount) * size_t(m_nHeight) * size_t(m_nWidth) / 8;
        m_frame.assign(m_nFrameSize + 256, 0);
    }
    // Without its timer the source delivers nothing: a rate past 1000 has no whole-ms period, and
    // the build is to hear of that rather than write a file without video.
    if (!CxMMTimer::Start(UINT(1000 / m_nFrameRate), 5))
        return E_FAIL;
    return S_OK;
}

// Keeps only the latest picture; a newer one overwrites it whether or not it was delivered. Data
// that cannot be used is dropped with S_OK, so the result does not tell the caller whether the
// frame changed. The unnamed parameters, strides among them, are ignored: the planes must follow
// one another in plane0 without padding.
HRESULT CxDataSourceFilter::PutData(const BYTE *plane0, const BYTE *, const BYTE *, const BYTE *, const int *,
                                    int length, int width, int height, int, DWORD, int flip)
{
    if (!plane0 || length <= 0)
        return S_OK;
    std::lock_guard<std::mutex> lock(m_dataLock);
    if (m_frame.empty())
        return S_OK;
    if (!flip) {
        // Copies no more than one frame. Shorter data replaces only the beginning and leaves the
        // rest of the previous picture.
        std::memcpy(m_frame.data(), plane0, std::min(size_t(length), m_nFrameSize));
        return S_OK;
    }
    // Flipping reads and writes a whole I420 picture of the given size: it has to fit both the
    // given bytes and the frame.
    if (width <= 0 || height <= 0)
        return S_OK;
    // For a 4 by 2 picture luma is 8 and each chroma plane 2, so 12 bytes must be present.
    const size_t luma = size_t(width) * size_t(height);
    const size_t chroma = size_t(width / 2) * size_t(height / 2);
    if (luma + 2 * chroma > std::min(size_t(length), m_nFrameSize))
        return S_OK;
    // Copies rows in reverse order, the last source row first. Each plane is flipped separately,
    // with half the width and height for chroma.
    auto flipPlane = [&](const BYTE *src, BYTE *dst, int w, int h) {
        for (int row = 0; row < h; ++row)
            std::memcpy(dst + size_t(row) * size_t(w), src + size_t(h - 1 - row) * size_t(w), size_t(w));
    };
    flipPlane(plane0, m_frame.data(), width, height);
    flipPlane(plane0 + luma, m_frame.data() + luma, width / 2, height / 2);
    flipPlane(plane0 + luma + chroma, m_frame.data() + luma + chroma, width / 2, height / 2);
    return S_OK;
}

HRESULT CxDataSourceFilter::SetRun(int run)
{
    std::lock_guard<std::mutex> lock(m_dataLock);
    // The clock starts only on the first run, before any frame has gone out. Resuming after a
    // pause keeps the old start, so time stamps continue and the next sample also spans the pause.
    if (m_nFrames == 0 && m_nRun < 1 && run == 1) {
        m_tStart = now100ns();
        m_tLast = m_tStart;
    }
    m_nRun = run;
    return S_OK;
}

// Returns 1 when a sample was handed to the pin and 0 otherwise. The run state is tested once
// without the lock to leave early and again under it, since it may change in between. The lock is
// held through Deliver, so PutData and SetRun wait meanwhile.
int CxDataSourceFilter::OnTimer()
{
    if (!m_pPin || m_nRun < 1)
        return 0;
    std::lock_guard<std::mutex> lock(m_dataLock);
    if (!m_pPin || m_nRun < 1)
        return 0;
    IMediaSample *sample = nullptr;
    if (FAILED(m_pPin->GetDeliveryBuffer(&sample, nullptr, nullptr, 0)) || !sample)
        return 0;
    BYTE *data = nullptr;
    if (FAILED(sample->GetPointer(&data))) {
        sample->Release();
        return 0;
    }
    const size_t n = std::min(m_nFrameSize, size_t(sample->GetSize()));
    std::memcpy(data, m_frame.data(), n);
    sample->SetActualDataLength(LONG(n));
    sample->SetSyncPoint(TRUE);
    const REFERENCE_TIME now = now100ns();
    // Each sample runs from the previous delivery to now, so samples join without gaps: deliveries
    // 70 and 135 ms after the start give 0 to 70 and 70 to 135. When no buffer was available
    // m_tLast stays put, and the next sample covers the longer span.
    REFERENCE_TIME start = m_tLast - m_tStart;
    REFERENCE_TIME stop = now - m_tStart;
    m_tLast = now;
    if (FAILED(sample->SetTime(&start, &stop))) {
        sample->Release();
        return 0;
    }
    m_pPin->Deliver(sample);
    sample->Release();
    ++m_nFrames;
    return 1;
}
