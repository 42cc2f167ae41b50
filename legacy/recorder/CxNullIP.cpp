/*
 * Mixes loopback sound into passing microphone samples in place. PutLoopbackData brings packets to
 * the working format and writes them to the ring in m_source; Transform takes out up to as many
 * bytes as the sample holds and either adds them through Mix or, with the microphone off, sends
 * them alone. SetFormat replaces the working format that CheckInputType, Mix and the conversion go
 * by, so it has to come before the pins connect and before data flows.
 */
#include "CxNullIP.h"

#include "dshow/Acm.h"

#include <cstring>

const CLSID CLSID_CxNullIP = {0x1520CD2A, 0x189B, 0x45F6, {0x88, 0xDE, 0x08, 0x53, 0x05, 0xC8, 0x83, 0x53}};
const IID IID_IxNullIPP = {0xEF298673, 0x3D30, 0x4D8D, {0xBD, 0x13, 0x93, 0x0C, 0x52, 0x81, 0x8B, 0x06}};

namespace {
// At 44100 Hz, stereo and 16 bits (176400 bytes a second) this holds about 2.18 seconds.
constexpr int kRingBytes = 384000;
}

CxAudioSource::CxAudioSource() : m_buffer(10240), m_convert(kRingBytes)
{
    m_buffer.Resize(kRingBytes);
}

CxNullIP::CxNullIP(HRESULT *hr) : CTransInPlaceFilter("tq xnullip", CLSID_CxNullIP, hr, true) {}

HRESULT CxNullIP::NonDelegatingQueryInterface(REFIID iid, void **object)
{
    // The cast picks the IxNullIPP base, whose method table a caller of this interface needs; the
    // filter base answers for the other interfaces.
    if (iid == IID_IxNullIPP)
        return GetInterface(static_cast<IxNullIPP *>(this), object);
    return CTransInPlaceFilter::NonDelegatingQueryInterface(iid, object);
}

HRESULT CxNullIP::CheckInputType(const CMediaType *type)
{
    if (type->majortype == MEDIATYPE_Video)
        return S_OK;
    const WAVEFORMATEX *w = waveFormat(*type);
    if (type->majortype == MEDIATYPE_Audio && w && w->wBitsPerSample == m_nBitsPerSample &&
        w->nChannels == m_nChannels && int(w->nSamplesPerSec) == m_nSamplesPerSec)
        return S_OK;
    return E_FAIL;
}

HRESULT CxNullIP::Transform(IMediaSample *sample)
{
    BYTE *data = nullptr;
    if (FAILED(sample->GetPointer(&data)) || !data)
        return S_OK;
    const int n = sample->GetActualDataLength();
    if (m_bMic >= 1) {
        Mix(data, n);
    } else {
        // Silence first: when the ring gives fewer than n bytes, the rest of the sample stays
        // silent instead of carrying the microphone.
        std::memset(data, 0, size_t(n));
        m_source.m_buffer.Read(n, data);
    }
    return S_OK;
}

void CxNullIP::Mix(BYTE *data, int n)
{
    if (n <= 0)
        return;
    if (m_source.m_scratch.size() < size_t(n))
        m_source.m_scratch.resize(size_t(n) * 4);
    // Where the ring gives fewer than n bytes, the microphone samples past them stay as they are.
    const int m = m_source.m_buffer.Read(n, m_source.m_scratch.data());
    if (m <= 0)
        return;
    // The limiter's gain, back at 1 for each call. A sum outside the range is clamped and the gain
    // drops to 0, then closes a sixteenth of its distance to 1 per sample: 30000 + 10000 gives
    // 32767, the gain becomes 0.0625, and a following sum of 16000 comes out as 1000.
    float gain = 1.0f;
    if (m_nBitsPerSample == 16) {
        auto *mic = reinterpret_cast<std::int16_t *>(data);
        const auto *loop = reinterpret_cast<const std::int16_t *>(m_source.m_scratch.data());
        for (int i = 0; i < m / 2; ++i) {
            const int s = int(mic[i]) + int(loop[i]);
            const int v = int(float(s) * gain);
            if (v > 32767) {
                mic[i] = 32767;
                gain = 0;
            } else if (v < -32768) {
                mic[i] = -32768;
                gain = 0;
            } else {
                mic[i] = std::int16_t(v);
            }
            if (gain < 1)
                gain += (1 - gain) * 0.0625f;
        }
    } else if (m_nBitsPerSample == 8) {
        auto *mic = reinterpret_cast<std::int8_t *>(data);
        const auto *loop = reinterpret_cast<const std::int8_t *>(m_source.m_scratch.data());
        for (int i = 0; i < m; ++i) {
            const int s = int(mic[i]) + int(loop[i]);
            const int v = int(float(s) * gain);
            if (v > 127) {
                mic[i] = 127;
                gain = 0;
            } else if (v < -128) {
                mic[i] = -128;
                gain = 0;
            } else {
                mic[i] = std::int8_t(v);
            }
            if (gain < 1)
                gain += (1 - gain) * 0.0625f;
        }
    }
}

HRESULT CxNullIP::PutLoopbackData(const WAVEFORMATEX *format, const BYTE *data, int length)
{
    if (!format || !data || length <= 0)
        return S_OK;
    if (int(format->nSamplesPerSec) == m_nSamplesPerSec && format->wBitsPerSample == m_nBitsPerSample &&
        format->nChannels == m_nChannels) {
        m_source.m_buffer.Write(length, data);
        return S_OK;
    }
    // Both sides are described as plain PCM with block size and byte rate worked out afresh, so a
    // source with an extensible tag is opened as PCM too.
    WAVEFORMATEX from = *format;
    from.wFormatTag = WAVE_FORMAT_PCM;
    from.nBlockAlign = WORD(from.nChannels * from.wBitsPerSample / 8);
    from.nAvgBytesPerSec = from.nSamplesPerSec * from.nBlockAlign;
    from.cbSize = 0;
    WAVEFORMATEX to{};
    to.wFormatTag = WAVE_FORMAT_PCM;
    to.nChannels = WORD(m_nChannels);
    to.nSamplesPerSec = DWORD(m_nSamplesPerSec);
    to.wBitsPerSample = WORD(m_nBitsPerSample);
    to.nBlockAlign = WORD(m_nChannels * m_nBitsPerSample / 8);
    to.nAvgBytesPerSec = to.nSamplesPerSec * to.nBlockAlign;
    HACMSTREAM stream = nullptr;
    // A packet that cannot be converted is dropped with S_OK, so a failure here does not reach the
    // supplier.
    if (acmStreamOpen(&stream, nullptr, &from, &to, nullptr, 0, 0, 0) != MMSYSERR_NOERROR)
        return S_OK;
    // The size needed is asked for first: a packet that would outgrow m_convert is dropped rather
    // than written past the buffer's end.
    DWORD size = 0;
    if (acmStreamSize(stream, DWORD(length), &size, ACM_STREAMSIZEF_SOURCE) == MMSYSERR_NOERROR &&
        size <= m_source.m_convert.size()) {
        ACMSTREAMHEADER header{};
        header.cbStruct = sizeof header;
        header.pbSrc = const_cast<BYTE *>(data);
        header.cbSrcLength = DWORD(length);
        header.pbDst = m_source.m_convert.data();
        header.cbDstLength = size;
        if (acmStreamPrepareHeader(stream, &header, 0) == MMSYSERR_NOERROR) {
            // The used length, not the size asked for: bytes past it are left from an earlier packet.
            if (acmStreamConvert(stream, &header, ACM_STREAMCONVERTF_BLOCKALIGN) == MMSYSERR_NOERROR)
                m_source.m_buffer.Write(int(header.cbDstLengthUsed), m_source.m_convert.data());
            // A prepared header has to be unprepared before the stream closes, also when the
            // conversion failed.
            acmStreamUnprepareHeader(stream, &header, 0);
        }
    }
    acmStreamClose(stream, 0);
    return S_OK;
}

HRESULT CxNullIP::SetFormat(const WAVEFORMATEX *format)
{
    if (!format) // nothing to take: the working format stays and the caller hears of it
        return E_POINTER;
    m_nChannels = format->nChannels;
    m_nSamplesPerSec = int(format->nSamplesPerSec);
    m_nBitsPerSample = format->wBitsPerSample;
    return S_OK;
}

// From 1 up the microphone is mixed in; 0 or less sends the loopback sound alone. Transform reads
// the value once per sample, so a change takes effect at a sample's start.
HRESULT CxNullIP::EnableMic(int on)
{
    m_bMic = on;
    return S_OK;
}
