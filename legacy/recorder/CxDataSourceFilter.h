#pragma once
// The source filter the recorded picture enters the graph through: the recorder hands it the
// latest I420 frame, and its own timer delivers that frame once per frame period, so the video
// has one sample per period whatever the capture rate.
#include "CxMMTimer.h"

#include "dshow/BaseClasses.h"

#include <mutex>
#include <vector>

// {0C1D2240-4F5C-41E0-A579-67C3E5E1171B}
extern const CLSID CLSID_CxDataSourceFilter;
// {6E1E96C4-A900-4289-A4B0-19575E5CA261}
extern const IID IID_IxDataSourceInterface;

struct IxDataSourceInterface : IUnknown
{
    virtual HRESULT SetFormat(const BITMAPINFOHEADER *header, int bitRate, int frameRate) = 0;
    virtual HRESULT PutData(const BYTE *plane0, const BYTE *plane1, const BYTE *plane2, const BYTE *plane3,
                            const int *strides, int length, int width, int height, int bitCount, DWORD compression,
                            int flip) = 0;
    virtual HRESULT SetRun(int run) = 0;
};

class CxDataSourceFilter;

class CxDataSourcePin final : public CBaseOutputPin
{
public:
    CxDataSourcePin(HRESULT *hr, CxDataSourceFilter *filter);
    HRESULT GetMediaType(int position, CMediaType *type) override;
    HRESULT CheckMediaType(const CMediaType *type) override;
    HRESULT DecideBufferSize(IMemAllocator *allocator, ALLOCATOR_PROPERTIES *properties) override;

private:
    CxDataSourceFilter *m_pFilter;
};

class CxDataSourceFilter final : public CBaseFilter, public IxDataSourceInterface, public CxMMTimer
{
public:
    // hr: E_OUTOFMEMORY when the pin cannot be made.
    explicit CxDataSourceFilter(HRESULT *hr);
    ~CxDataSourceFilter() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override;
    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override;

    HRESULT SetFormat(const BITMAPINFOHEADER *header, int bitRate, int frameRate) override;
    HRESULT PutData(const BYTE *plane0, const BYTE *plane1, const BYTE *plane2, const BYTE *plane3, const int *strides,
                    int length, int width, int height, int bitCount, DWORD compression, int flip) override;
    HRESULT SetRun(int run) override;
    int OnTimer() override;

    // The picture state, read by the pin under the filter lock.
    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }
    int bitCount() const { return m_nBitCount; }
    DWORD compression() const { return m_dwCompression; }
    int frameRate() const { return m_nFrameRate; }
    std::uint64_t framesDelivered() const { return m_nFrames; }

private:
    CCritSec m_filterLock;
    CxDataSourcePin *m_pPin = nullptr;
    int m_nWidth = 640;
    int m_nHeight = 480;
    int m_nBitCount = 32;
    DWORD m_dwCompression;
    int m_nBitRate = 0;
    int m_nFrameRate = 15;
    int m_nRun = 0;
    REFERENCE_TIME m_tStart = 0;
    REFERENCE_TIME m_tLast = 0;
    std::uint64_t m_nFrames = 0;
    std::vector<BYTE> m_frame; // frame size + 256 spare bytes
    size_t m_nFrameSize = 0;
    std::mutex m_dataLock;
};
