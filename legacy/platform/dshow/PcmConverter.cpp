// The converter the graph's intelligent connect puts between two audio pins whose PCM formats
// differ: its input takes any PCM the resampler reads, its output offers the shapes a receiver
// may want, the receiver's own types first.
#include "dshow/Objects.h"
#include "dshow/PcmResampler.h"

#include <memory>

namespace dshow {

namespace {

const CLSID CLSID_PcmConverter = {0x6A08CF80, 0x0E18, 0x11CF, {0xA2, 0x4D, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};

class PcmConverter;

class ConverterInput final : public CBaseInputPin
{
public:
    // The filter owns both pins through unique_ptr, so the raw m_owner stays valid for as long as
    // the pin exists.
    ConverterInput(PcmConverter *owner, CCritSec *lock, HRESULT *hr);
    HRESULT CheckMediaType(const CMediaType *type) override
    {
        const WAVEFORMATEX *w = waveFormat(*type);
        return type->majortype == MEDIATYPE_Audio && w && PcmResampler::supported(*w) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT Receive(IMediaSample *sample) override;

private:
    PcmConverter *m_owner;
};

class ConverterOutput final : public CBaseOutputPin
{
public:
    ConverterOutput(PcmConverter *owner, CCritSec *lock, HRESULT *hr);
    HRESULT CheckMediaType(const CMediaType *type) override
    {
        const WAVEFORMATEX *w = waveFormat(*type);
        return type->majortype == MEDIATYPE_Audio && w && PcmResampler::supported(*w) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // The common PCM shapes, mono before stereo, 16 bits before 8.
    HRESULT GetMediaType(int position, CMediaType *type) override
    {
        static const int rates[] = {44100, 48000, 16000, 22050, 32000, 11025, 8000, 96000};
        constexpr int kRates = int(sizeof rates / sizeof rates[0]);
        // Eight rates with four shapes each give positions 0 to 31. Position 6 takes rate index 6
        // / 4 = 1, so 48000 Hz; 6 % 2 = 0 makes it mono and 6 % 4 = 2 makes it 8 bits.
        if (position < 0 || position >= kRates * 4)
            return VFW_S_NO_MORE_ITEMS;
        const int rate = rates[position / 4];
        const int channels = (position % 2) ? 2 : 1;
        const int bits = (position % 4) < 2 ? 16 : 8;
        makePcmType(*type, channels, rate, bits);
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator *allocator, ALLOCATOR_PROPERTIES *request) override
    {
        const WAVEFORMATEX *w = waveFormat(m_mt);
        request->cBuffers = 8;
        // For 48000 Hz stereo at 16 bits this is 192000 / 4 + 4096 = 52096 bytes. Without a wave
        // format a flat 65536 is requested.
        request->cbBuffer = LONG(w ? w->nAvgBytesPerSec / 4 + 4096 : 65536); // room for 250 ms packets
        ALLOCATOR_PROPERTIES actual{};
        return allocator->SetProperties(request, &actual);
    }
    HRESULT CompleteConnect(IPin *receivePin) override;

private:
    PcmConverter *m_owner;
};

class PcmConverter final : public CBaseFilter
{
public:
    PcmConverter() : CBaseFilter("PCM Converter", &m_filterLock, CLSID_PcmConverter)
    {
        HRESULT hr = S_OK;
        m_input = std::make_unique<ConverterInput>(this, &m_filterLock, &hr);
        m_output = std::make_unique<ConverterOutput>(this, &m_filterLock, &hr);
    }
    int GetPinCount() override { return 2; }
    CBasePin *GetPin(int n) override
    {
        return n == 0 ? static_cast<CBasePin *>(m_input.get()) : n == 1 ? m_output.get() : nullptr;
    }

    // Converts one input sample into one output buffer and delivers it; ConverterInput::Receive
    // calls it. The mutex is held through delivery, so Stop cannot clear m_resamplerOpen in the
    // middle of a sample.
    HRESULT process(IMediaSample *in)
    {
        BYTE *data = nullptr;
        in->GetPointer(&data);
        const LONG length = in->GetActualDataLength();
        std::lock_guard<std::mutex> lock(m_streamMutex);
        // The resampler opens on the first sample, from the types the pins have by then. A failed
        // open leaves the flag false, so the next sample tries again.
        if (!m_resamplerOpen) {
            const WAVEFORMATEX *from = waveFormat(m_input->CurrentMediaType());
            const WAVEFORMATEX *to = waveFormat(m_output->CurrentMediaType());
            if (!from || !to || !m_resampler.open(*from, *to))
                return E_FAIL;
            m_resamplerOpen = true;
        }
        IMediaSample *out = nullptr;
        HRESULT hr = m_output->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
        if (FAILED(hr))
            return hr;
        BYTE *outData = nullptr;
        out->GetPointer(&outData);
        // The resampler may hold back samples and return 0 bytes. That counts as success, but
        // nothing is delivered.
        const long n = m_resampler.convert(data, size_t(length), outData, size_t(out->GetSize()));
        if (n < 0) {
            out->Release();
            return E_FAIL;
        }
        out->SetActualDataLength(LONG(n));
        REFERENCE_TIME start = 0, stop = 0;
        // Resampling changes the number of frames, not how long they last, so the input's times
        // are passed on unchanged.
        if (SUCCEEDED(in->GetTime(&start, &stop)))
            out->SetTime(&start, &stop);
        out->SetSyncPoint(TRUE);
        hr = n > 0 ? m_output->Deliver(out) : S_OK;
        out->Release();
        return hr;
    }

    HRESULT Stop() override
    {
        // The base class stops before the mutex is taken, so a sample inside process can still
        // finish meanwhile. Clearing the flag makes the next run reopen the resampler, with the
        // pins' types of that moment and without samples held back from this run.
        const HRESULT hr = CBaseFilter::Stop();
        std::lock_guard<std::mutex> lock(m_streamMutex);
        m_resamplerOpen = false;
        return hr;
    }

    ConverterInput *input() { return m_input.get(); }

private:
    CCritSec m_filterLock;
    // Guards m_resampler and m_resamplerOpen, which process and Stop both touch.
    std::mutex m_streamMutex;
    std::unique_ptr<ConverterInput> m_input;
    std::unique_ptr<ConverterOutput> m_output;
    PcmResampler m_resampler;
    bool m_resamplerOpen = false;
};

ConverterInput::ConverterInput(PcmConverter *owner, CCritSec *lock, HRESULT *hr)
    : CBaseInputPin("ConverterInput", owner, lock, hr, L"Input"), m_owner(owner)
{
}

HRESULT ConverterInput::Receive(IMediaSample *sample)
{
    const HRESULT hr = CBaseInputPin::Receive(sample);
    // S_FALSE is a success code too, so the test is for S_OK itself; any other result goes back to
    // the caller without a conversion.
    return hr == S_OK ? m_owner->process(sample) : hr;
}

ConverterOutput::ConverterOutput(PcmConverter *owner, CCritSec *lock, HRESULT *hr)
    : CBaseOutputPin("ConverterOutput", owner, lock, hr, L"Output"), m_owner(owner)
{
}

HRESULT ConverterOutput::CompleteConnect(IPin *receivePin)
{
    // process needs the formats of both pins, so the output refuses a receiver until the input is
    // connected.
    return m_owner->input()->IsConnected() ? CBaseOutputPin::CompleteConnect(receivePin) : VFW_E_NOT_CONNECTED;
}

} // namespace

CBaseFilter *createPcmConverter()
{
    return new PcmConverter;
}

} // namespace dshow
