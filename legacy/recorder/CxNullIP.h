#pragma once
// The in-place filter the microphone passes through when the recording mixes in the speaker's
// sound ("bolt_in_audio"): every microphone sample gets as many loopback bytes added as it holds,
// with a limiter; with the microphone off it carries the loopback sound alone.
#include "CtsBuffer.h"

#include "dshow/BaseClasses.h"

#include <memory>
#include <vector>

// {1520CD2A-189B-45F6-88DE-085305C88353}
extern const CLSID CLSID_CxNullIP;
// {EF298673-3D30-4D8D-BD13-930C52818B06}
extern const IID IID_IxNullIPP;

struct IxNullIPP : IUnknown
{
    virtual HRESULT PutLoopbackData(const WAVEFORMATEX *format, const BYTE *data, int length) = 0;
    virtual HRESULT SetFormat(const WAVEFORMATEX *format) = 0;
    virtual HRESULT EnableMic(int on) = 0;
};

// The filter's audio store: the ring buffer of loopback bytes and the conversion buffers.
class CxAudioSource
{
public:
    CxAudioSource();
    virtual ~CxAudioSource() = default;
    CtsBuffer m_buffer;
    std::vector<BYTE> m_convert; // 384000 bytes
    std::vector<BYTE> m_scratch;
};

class CxNullIP final : public CTransInPlaceFilter, public IxNullIPP
{
public:
    explicit CxNullIP(HRESULT *hr);
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override;

    HRESULT CheckInputType(const CMediaType *type) override;
    HRESULT Transform(IMediaSample *sample) override;

    HRESULT PutLoopbackData(const WAVEFORMATEX *format, const BYTE *data, int length) override;
    HRESULT SetFormat(const WAVEFORMATEX *format) override;
    HRESULT EnableMic(int on) override;

    // Adds up to n loopback bytes into the samples at data (the working format's width).
    void Mix(BYTE *data, int n);
    CxAudioSource &source() { return m_source; }

private:
    int m_nChannels = 2;
    int m_nSamplesPerSec = 44100;
    int m_nBitsPerSample = 16;
    CxAudioSource m_source;
    std::atomic<int> m_bMic{1};
};
