/*
 * Records window pictures and microphone sound, in some audio modes with the speaker's sound mixed
 * in, through a DirectShow graph that ends in the ASF writer. Start stores the parameters, has
 * BuildGraph assemble and run the graph, then starts the window capture. Its frames go through
 * OnFrame to DeliverFrame, which scales them to I420 and pushes them into the source filter;
 * PutExternalFrame feeds the same path. Loopback packets come on CxMMCapture's thread and go to
 * the mixer filter. m_lock guards the scaler and the scaled frame, m_formatMutex the handover of
 * the loopback format. Close takes the recording down and also opens each build.
 */
#include "CxRecorder.h"

#include "RecorderLog.h"
#include "VideoProcess.h"
#include "WmvProfile.h"

#include "logtext/LoggedMessage.h"
#include "win32/LastError.h"

#include <QString>

#include <chrono>
#include <ctime>

namespace {

constexpr DWORD kI420 = makeFourcc('I', '4', '2', '0');

// The DIB row rule.
size_t dibStride(int width, int bits)
{
    // Rows are padded to whole 4-byte units: 101 pixels at 24 bits are 303 bytes, and (2424 + 31)
    // / 32 * 4 makes 304.
    return size_t(((width * bits + 31) / 32) * 4);
}

} // namespace

CxRecorder::CxRecorder() = default;

CxRecorder::~CxRecorder()
{
    Close();
}

// Sets the output size to the capture size and makes the buffer and scaler that DeliverFrame
// needs. Close drops both, so this has to run again after a build. The lock is recursive because
// Start calls this while holding it.
void CxRecorder::PreparePicture()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_param.nOutWidth = m_param.nCapWidth;
    m_param.nOutHeight = m_param.nCapHeight;
    const int w = std::max(0, m_param.nOutWidth), h = std::max(0, m_param.nOutHeight);
    // I420 takes 12 bits a pixel: 640x480 gives 460800 bytes. Negative sizes were raised to 0
    // above, as they would turn into huge values in size_t.
    m_nScaledSize = size_t(w) * size_t(h) * 12 / 8;
    m_scaled.assign(m_nScaledSize + 2048, 0);
    if (!m_hScalor)
        m_hScalor = Scalor_Create();
}

int CxRecorder::Start(int start, const _RecParam &param)
{
    // A start of 0 means stop. Otherwise the result is BuildGraph's, 1 or a negative code, and the
    // window capture is started in either case, so a Close is due after a failed build too.
    if (!start) {
        m_bRecording = 0;
        Close();
        return 0;
    }
    m_bRecording = 1;
    std::wstring path;
    {
        // A running recording's capture still delivers until the build closes it: the picture
        // size it scales to and the scaled frame's buffer change together.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_param = param;
        m_param.szFileName[259] = 0; // the path ends within its 260 units
        for (int i = 0; i < 260 && m_param.szFileName[i]; ++i)
            path += wchar_t(m_param.szFileName[i]);
        PreparePicture();
    }

    BITMAPINFOHEADER picture{};
    picture.biSize = 40;
    picture.biWidth = m_param.nOutWidth;
    picture.biHeight = m_param.nOutHeight;
    picture.biPlanes = 1;
    picture.biBitCount = 12;
    picture.biCompression = kI420;
    AudioFormat micFormat{1, 16000, 16};
    const int result = BuildGraph(path.empty() ? nullptr : path.c_str(), m_param.nAudioMode, m_param.nFrameRate,
                                  m_param.nVideoBitRate, picture, &micFormat);

    // Made after the build, because the Close inside BuildGraph deletes the capture of the
    // previous recording.
    m_pWndCap = new CxWndCapMgr;
    // That Close also cleared the flag, and without it OnFrame would drop the frames.
    m_bRecording = 1;
    m_pWndCap->m_bScreenSource = true;
    // The build's Close freed the scaler and emptied the scaled frame, so they are made anew
    // before the first frame can come.
    PreparePicture();
    m_pWndCap->m_bCursor = m_param.bCursor != 0;
    const RECT crop{m_param.nCropLeft, m_param.nCropTop, m_param.nCropRight, m_param.nCropBottom};
    HWND windows[10];
    for (int i = 0; i < 10; ++i)
        windows[i] = HWND(m_param.hWnds[i]);
    // Comes last, since OnFrame may be called from here on. The count is held to the array's 10
    // entries.
    m_pWndCap->Start(windows, std::clamp(m_param.nWndCount, 0, 10), m_param.nCapRate, this, crop, &CxRecorder::OnFrame);
    return result;
}

// Asks the microphone's capture pin for its current format. The default of 2 channels, 44100 Hz
// and 16 bits stands wherever a step fails or the type holds no wave format.
void CxRecorder::ReadMicFormat(AudioFormat *format)
{
    *format = AudioFormat{2, 44100, 16};
    IPin *pin = FindCapturePin(m_pMic);
    if (!pin) {
        recorder::logPlain("Err: Recorder::SetAudioFormat find pin = %x\r\n", unsigned(-1));
    } else {
        IAMStreamConfig *config = nullptr;
        HRESULT hr = pin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void **>(&config));
        if (FAILED(hr) || !config) {
            recorder::logPlain("Err: Recorder::Audio AmStreamConfi hr = %x\r\n", unsigned(hr));
        } else {
            AM_MEDIA_TYPE *type = nullptr;
            hr = config->GetFormat(&type);
            if (FAILED(hr) || !type) {
                recorder::logPlain("Err: Recorder::GetAType hr = %x\r\n", unsigned(hr));
            } else if (const WAVEFORMATEX *w = waveFormat(*type)) {
                format->channels = w->nChannels;
                format->bitsPerSample = w->wBitsPerSample;
                format->samplesPerSec = int(w->nSamplesPerSec);
            }
            // GetFormat allocates the type for the caller, who has to free it.
            DeleteMediaType(type);
            config->Release();
        }
        pin->Release();
    }
    recorder::logPlain("Info: cur audio format\r\n{\r\n chan = %d,sample = %d\r\n}\r\n", format->channels,
                       format->samplesPerSec);
}

// Must run before the pins connect, because the writer forms its input pins from the profile. A
// failing result comes back just for the profile manager; otherwise it is 1, which FAILED does not
// take for a failure.
int CxRecorder::ConfigureWriter(const BITMAPINFOHEADER &picture)
{
    IWMProfileManager *manager = nullptr;
    HRESULT hr = WMCreateProfileManager(&manager);
    if (FAILED(hr)) {
        recorder::logPlain("Err: create pm failed = %x\r\n", unsigned(hr));
        return hr;
    }
    const std::string text = recorder::wmvProfileText(picture.biWidth, picture.biHeight, m_nBitRate, m_nFrameRate);
    const std::wstring wide = QString::fromLatin1(text.c_str()).toStdWString();
    IWMProfile *profile = nullptr;
    IConfigAsfWriter *config = nullptr;
    // A profile that does not load or configure leaves the writer as it is; the build goes on.
    if (SUCCEEDED(manager->LoadProfileByData(wide.c_str(), &profile)) &&
        SUCCEEDED(m_pWriter->QueryInterface(IID_IConfigAsfWriter, reinterpret_cast<void **>(&config))))
        config->ConfigureFilterUsingProfile(profile);
    // Either pointer may still be null here: the configuration interface is not asked for when the
    // profile did not load.
    SafeRelease(config);
    SafeRelease(profile);
    manager->Release();
    return 1;
}

// Writes the file's header attributes by way of the writer's service provider, its advanced writer
// interface and that one's header interface. The negative codes tell which step was missing;
// BuildGraph goes on regardless.
int CxRecorder::SetAttributes()
{
    if (!m_pWriter)
        return -1;
    IServiceProvider *provider = nullptr;
    if (FAILED(m_pWriter->QueryInterface(IID_IServiceProvider, reinterpret_cast<void **>(&provider))) || !provider)
        return -2;
    IWMWriterAdvanced2 *advanced = nullptr;
    // The result is judged by the pointer, which starts as null and stays so when the service is
    // not there.
    provider->QueryService(IID_IWMWriterAdvanced2, IID_IWMWriterAdvanced2, reinterpret_cast<void **>(&advanced));
    provider->Release();
    if (!advanced)
        return -3;
    IWMHeaderInfo3 *header = nullptr;
    advanced->QueryInterface(IID_IWMHeaderInfo3, reinterpret_cast<void **>(&header));
    advanced->Release();
    if (!header)
        return -4;
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    const std::wstring author, producer;
    // std::tm counts years from 1900 and months from 0, so both are shifted: 124 and 0 become 2024
    // and 1.
    const std::wstring description =
        recorder::producedTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    WORD index = 0;
    // The length is in bytes and includes the terminating zero, hence the size plus one times the
    // width of wchar_t.
    for (const auto &a : {std::make_pair(L"Author", &author), std::make_pair(L"WM/Producer", &producer),
                          std::make_pair(L"Description", &description)})
        header->AddAttribute(0, a.first, &index, WMT_TYPE_STRING, 0, reinterpret_cast<const BYTE *>(a.second->c_str()),
                             DWORD((a.second->size() + 1) * sizeof(wchar_t)));
    header->Release();
    return 1;
}

void CxRecorder::OnLoopbackFormat(const WAVEFORMATEX *format, void *user)
{
    auto *self = static_cast<CxRecorder *>(user);
    // Runs inside CxMMCapture::Start, on the thread that is in StartLoopback, so StartLoopback
    // must not hold this mutex at that point.
    std::lock_guard<std::mutex> lock(self->m_formatMutex);
    self->m_loopbackFormat = {format->nChannels, int(format->nSamplesPerSec), format->wBitsPerSample};
    // Kept whole, because PutLoopbackData wants the wave format along with each packet.
    self->m_loopbackWave = *format;
    self->m_formatKnown = true;
    self->m_formatEvent.notify_all();
}

// Called on the loopback capture's thread. Packets are dropped while there is no mixer or the
// speaker is switched off.
void CxRecorder::OnLoopbackData(const BYTE *data, int length, void *user)
{
    auto *self = static_cast<CxRecorder *>(user);
    if (!self->m_pMixer || !self->m_bSpeaker)
        return;
    if (!self->m_pMixerInterface)
        self->m_pMixer->QueryInterface(IID_IxNullIPP, reinterpret_cast<void **>(&self->m_pMixerInterface));
    if (self->m_pMixerInterface)
        self->m_pMixerInterface->PutLoopbackData(&self->m_loopbackWave, data, length);
}

// Starts the loopback capture and sets the mixer to its format. BuildGraph must have fetched
// m_pMixerInterface before, and may connect the mixer's pins just afterwards, since the mixer
// accepts audio in its working format alone.
void CxRecorder::StartLoopback()
{
    {
        std::lock_guard<std::mutex> lock(m_formatMutex);
        // Reset so that the format of an earlier recording does not pass for this one's.
        m_formatKnown = false;
    }
    m_pLoopback = new CxMMCapture;
    m_pLoopback->m_formatCallback = &CxRecorder::OnLoopbackFormat;
    m_pLoopback->m_dataCallback = &CxRecorder::OnLoopbackData;
    m_pLoopback->m_pUser = this;
    m_pLoopback->Start();
    std::unique_lock<std::mutex> lock(m_formatMutex);
    // On success the format came during Start and the wait ends at once, as the condition is
    // tested first. When Start fails before its callback, this blocks for the full 20 seconds and
    // the default below is used: 44100 frames of 4 bytes make its 176400 bytes a second.
    if (!m_formatEvent.wait_for(lock, std::chrono::milliseconds(20000), [this] { return m_formatKnown; })) {
        recorder::logPlain("Err: warn can not get callback format,ecode = %d!\r\n", int(win32::GetLastError()));
        m_loopbackFormat = {2, 44100, 16};
        m_loopbackWave = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    }
    WAVEFORMATEX w = m_loopbackWave;
    lock.unlock();
    // With the mixer on the loopback's own format, PutLoopbackData writes the packets straight to
    // the ring without converting them.
    m_pMixerInterface->SetFormat(&w);
    recorder::logPlain("Lookback set foramt to: ch = %d, bits = %d, frq = %d\r\n", m_loopbackFormat.channels,
                       m_loopbackFormat.bitsPerSample, m_loopbackFormat.samplesPerSec);
}

// Assembles the graph and runs it: microphone, or microphone through the mixer, to the writer's
// first input and the picture source to its second. Returns 1 or a negative code for the step that
// failed; -160 serves both the profile and the connection to the mixer. A failure leaves the
// objects made so far in the members, where the next Close releases them.
int CxRecorder::BuildGraph(const wchar_t *path, int audioMode, int frameRate, int bitRate,
                           const BITMAPINFOHEADER &picture, AudioFormat *micFormat)
{
    const bool mixed = audioMode == 2 || audioMode == 4;
    // The members are overwritten below, so what an earlier build left in them is released first.
    Close();
    // A record's frame rate counts as at least 1: the frame time and the profile divide by it.
    m_nFrameRate = std::max(1, frameRate);
    m_nBitRate = bitRate;
    recorder::logPlain("Recorder: wxh = %dx%d,dw = %x, bits = %d\r\n", picture.biWidth, picture.biHeight,
                       unsigned(picture.biCompression), picture.biBitCount);
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void **>(&m_pGraph));
    if (FAILED(hr)) {
        recorder::logPlain("Err: Recorder filtergrah hr = %x\r\n", unsigned(hr));
        return -5;
    }
    hr = CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                          reinterpret_cast<void **>(&m_pCapBuilder));
    if (FAILED(hr)) {
        recorder::logPlain("Err: recordder builder hr = %x\r\n", unsigned(hr));
        return -10;
    }
    if (FAILED(m_pCapBuilder->SetFiltergraph(m_pGraph)))
        return -20;
    if (FAILED(m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&m_pMediaControl))))
        return -25;
    hr = S_OK;
    m_pSource = new (std::nothrow) CxDataSourceFilter(&hr);
    if (!m_pSource || FAILED(hr)) {
        recorder::logPlain("Err: recorder: xdatasrouce = %x\r\n", unsigned(m_pSource ? hr : E_OUTOFMEMORY));
        // No reference has been taken yet, so the object is deleted directly; from the AddRef
        // below on it goes through Release.
        if (m_pSource)
            delete m_pSource;
        m_pSource = nullptr;
        return -30;
    }
    m_pSource->AddRef();
    hr = m_pSource->QueryInterface(IID_IxDataSourceInterface, reinterpret_cast<void **>(&m_pSourceInterface));
    if (FAILED(hr)) {
        recorder::logPlain("Err: recorder::ixdatasrouceinterface hr = %x\r\n", unsigned(hr));
        return -40;
    }
    hr = m_pSourceInterface->SetFormat(&picture, m_nBitRate, m_nFrameRate);
    if (FAILED(hr)) {
        recorder::logPlain("Err: recorder setformat = %x\r\n", unsigned(hr));
        return -50;
    }
    wchar_t micName[128] = {};
    hr = FindFilter(CLSID_AudioInputDeviceCategory, 0, &m_pMic, micName);
    // FindFilter reports no failure when there is no device at the position, so -60 stands for a
    // failed search and not for a missing microphone.
    if (FAILED(hr)) {
        recorder::logPlain("Err: recorder::find audio dev = %d, hr = %x\r\n", 0, unsigned(hr));
        return -60;
    }
    const std::string micText = loggedMessage(QString::fromWCharArray(micName).toStdString());
    recorder::logPlain("Info: audio index = %d, name = %s\r\n", 0, micText.c_str());
    ReadMicFormat(micFormat);
    hr = CoCreateInstance(CLSID_WMAsfWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                          reinterpret_cast<void **>(&m_pWriter));
    if (FAILED(hr)) {
        recorder::logPlain("Err: Recorder::CreateAsfWriter = %x\r\n", unsigned(hr));
        return -80;
    }
    IFileSinkFilter *sink = nullptr;
    hr = m_pWriter->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void **>(&sink));
    if (FAILED(hr)) {
        recorder::logPlain("Err: query filesink failed!hr = %x\r\n", unsigned(hr));
        return -90;
    }
    // Without a path the writer gets no file name here, and the build goes on.
    if (path) {
        hr = sink->SetFileName(path, nullptr);
        if (FAILED(hr)) {
            sink->Release();
            recorder::logPlain("Err: setfilename hr = %x\r\n", unsigned(hr));
            return -100;
        }
    }
    sink->Release();
    hr = m_pGraph->AddFilter(m_pSource, L"TQ DataSource Cam");
    if (FAILED(hr)) {
        recorder::logPlain("Err: Recorder::Add Cam hr = %x\r\n", unsigned(hr));
        return -110;
    }
    hr = m_pGraph->AddFilter(m_pMic, micName);
    if (FAILED(hr)) {
        recorder::logPlain("Err: Recorder::Add audiofilter, id = %d, hr = %x\r\n", 0, unsigned(hr));
        return -120;
    }
    if (mixed) {
        hr = S_OK;
        m_pMixer = new (std::nothrow) CxNullIP(&hr);
        // Our own reference is taken even when the constructor reported a failure, so that Close
        // can release the object in either case.
        if (m_pMixer)
            m_pMixer->AddRef();
        if (!m_pMixer || FAILED(hr) ||
            FAILED(hr = m_pMixer->QueryInterface(IID_IxNullIPP, reinterpret_cast<void **>(&m_pMixerInterface)))) {
            recorder::logPlain("Err: Recorder::query boltinterface, hr = %x\r\n", unsigned(m_pMixer ? hr : E_OUTOFMEMORY));
            return -130;
        }
        hr = m_pGraph->AddFilter(m_pMixer, L"bolt_in_audio");
        if (FAILED(hr)) {
            recorder::logPlain("Err: Recorder::Add boltaudio, hr = %x\r\n", unsigned(hr));
            return -140;
        }
        // Has to come before the mixer's pins connect, because it sets the format they are checked
        // against.
        StartLoopback();
    }
    hr = m_pGraph->AddFilter(m_pWriter, L"WM Asf Wtier");
    if (FAILED(hr)) {
        recorder::logPlain("Err: Recorder::add wm asf writer hr = %x\r\n", unsigned(hr));
        return -150;
    }
    hr = ConfigureWriter(picture);
    if (FAILED(hr)) {
        recorder::logPlain("Err: configure asf failed = %x\r\n", unsigned(hr));
        return -160;
    }
    SetAttributes();
    // The filter that feeds the writer's audio input: the microphone itself, or the mixer once the
    // microphone is connected to it.
    IBaseFilter *audioSource = m_pMic;
    if (mixed) {
        hr = ConnectPins(m_pMixer, 1, m_pMic);
        if (FAILED(hr)) {
            recorder::logPlain("Err: recorder::connect audio to bolt-in-filter failed = %x\r\n", unsigned(hr));
            return -160;
        }
        audioSource = m_pMixer;
    }
    hr = ConnectPins(m_pWriter, 1, audioSource);
    if (FAILED(hr)) {
        recorder::logPlain("Err: recorder::connect audio to asf w failed = %x\r\n", unsigned(hr));
        return -170;
    }
    hr = ConnectPins(m_pWriter, 2, m_pSource);
    if (FAILED(hr)) {
        recorder::logPlain("Err: recorder:: connect cam to asf w failed = %x\r\n", unsigned(hr));
        return -180;
    }
    // Tells the writer that its input is live. The outcome is just logged: hr is replaced by the
    // result of Run below, so a refusal here does not fail the build.
    IServiceProvider *provider = nullptr;
    hr = m_pWriter->QueryInterface(IID_IServiceProvider, reinterpret_cast<void **>(&provider));
    recorder::logPlain2("Query IServiceProvider = %x\r\n", unsigned(hr));
    if (SUCCEEDED(hr)) {
        IWMWriterAdvanced2 *advanced = nullptr;
        hr = provider->QueryService(IID_IWMWriterAdvanced2, IID_IWMWriterAdvanced2,
                                    reinterpret_cast<void **>(&advanced));
        recorder::logPlain2("Query IWMWriterAdvanced2 = %x\r\n", unsigned(hr));
        if (SUCCEEDED(hr)) {
            hr = advanced->SetLiveSource(TRUE);
            recorder::logPlain2("setLiveSource = %x\r\n", unsigned(hr));
            advanced->Release();
        }
        provider->Release();
    }
    hr = m_pMediaControl->Run();
    // The source is switched on after the graph has been told to run, and off in Close after the
    // graph has stopped.
    m_pSourceInterface->SetRun(1);
    recorder::logPlain2("Run hr = %x\r\n", unsigned(hr));
    SaveGraphBuilder();
    // A graph that does not run records nothing: that is a failure, not a success.
    return SUCCEEDED(hr) ? 1 : -190;
}

// Takes the recording down in an order that stops the suppliers before their targets go: the flag
// and the graph first, then the window capture, the source, the loopback thread and the mixer, and
// last the graph with the scaler. The null tests let it run on a recorder that was built in part
// or not at all.
void CxRecorder::Close()
{
    recorder::logPlain("Recorder::Close() now....\r\n");
    m_bRecording = 0;
    if (m_pMediaControl)
        m_pMediaControl->Stop();
    if (m_pLoopback) {
        // The callbacks are cut early so that Run passes on no further packets; one already in
        // OnLoopbackData may still be using the mixer, which is therefore kept until the thread
        // has been joined.
        m_pLoopback->m_bRunning = false;
        m_pLoopback->m_formatCallback = nullptr;
        m_pLoopback->m_dataCallback = nullptr;
    }
    if (m_pWndCap) {
        // Done without holding m_lock, so a frame that is inside DeliverFrame can still take the
        // lock and finish.
        m_pWndCap->Close();
        delete m_pWndCap;
        m_pWndCap = nullptr;
    }
    if (m_pSourceInterface)
        m_pSourceInterface->SetRun(0);
    SafeRelease(m_pSourceInterface);
    SafeRelease(m_pSource);
    SafeRelease(m_pMediaControl);
    SafeRelease(m_pWriter);
    SafeRelease(m_pMic);
    if (m_pLoopback) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Joins the capture thread. The mixer and its interface may be released after this, as no
        // loopback packet can be on its way to them any more.
        m_pLoopback->Stop();
        delete m_pLoopback;
        m_pLoopback = nullptr;
    }
    SafeRelease(m_pMixerInterface);
    SafeRelease(m_pMixer);
    SafeRelease(m_pMediaEvent);
    SafeRelease(m_pMediaFilter);
    SafeRelease(m_pCapBuilder);
    SafeRelease(m_pGraph);
    // DeliverFrame uses the scaler and the buffer under this lock, so neither goes away in the
    // middle of a frame.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_hScalor) {
        Scalor_Close(m_hScalor);
        m_hScalor = nullptr;
    }
    m_scaled.clear();
    m_nScaledSize = 0;
    // A pause belongs to the recording it was given in: the next one's capture starts capturing.
    m_bPause = 0;
}

void CxRecorder::Pause(int pause)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Without a window capture there is nothing to pause, and m_bPause stays as it was.
    if (!m_pWndCap)
        return;
    m_bPause = pause;
    m_pWndCap->m_bCapturing = !pause;
    // The scaler is replaced by a new one on pausing and on resuming alike; the lock keeps a frame
    // from using the closed one.
    if (m_hScalor) {
        Scalor_Close(m_hScalor);
        m_hScalor = Scalor_Create();
    }
}

// Returns -1 when the graph has no mixer, which is the case outside audio modes 2 and 4; the wish
// is kept in m_bMic but changes no sound then.
int CxRecorder::SetMic(int on)
{
    m_bMic = on;
    if (!m_pMixer)
        return -1;
    if (!m_pMixerInterface) {
        const HRESULT hr = m_pMixer->QueryInterface(IID_IxNullIPP, reinterpret_cast<void **>(&m_pMixerInterface));
        if (FAILED(hr))
            return hr;
    }
    return m_pMixerInterface->EnableMic(on);
}

void CxRecorder::ChangeWnd(HWND wnd)
{
    if (m_pWndCap)
        m_pWndCap->ChangeFirstWindow(wnd);
}

// Takes a frame supplied by the caller in place of a captured one. Returns 1 when it was passed on
// or nothing is being recorded, -1 when it was refused.
int CxRecorder::PutExternalFrame(const BYTE *data, int length, int width, int height, int bits, int flip)
{
    if (!m_bRecording)
        return 1;
    // The scaler reads a whole bitmap as 24 bits or, for any other bit count, 32: refused when
    // the caller's bytes do not hold that much, so that it never reads past them.
    const int readBits = (bits / 8) * 8 == 24 ? 24 : 32;
    // A 640x480 frame needs 921600 bytes at 24 bits and 1228800 at 32. The sign of length is
    // tested before the cast, since -1 would become a huge size_t and pass.
    if (!data || width <= 0 || height <= 0 || length < 0 ||
        size_t(length) < dibStride(width, readBits) * size_t(height)) {
        recorder::logPlain("Err: exterwnd frame refused: len = %d, wxh = %dx%d, bits = %d\r\n", length, width, height,
                           bits);
        return -1;
    }
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = WORD(bits);
    // The result is not looked at: a frame dropped for being too small still counts as 1 for the
    // caller.
    DeliverFrame(data, header, flip);
    return 1;
}

// Scales one bitmap into m_scaled and hands it to the source filter. Returns 0 for a frame dropped
// for its size, otherwise 1.
int CxRecorder::DeliverFrame(const BYTE *data, const BITMAPINFOHEADER &header, int flip)
{
    // Frames under two thirds of the capture size in either direction are dropped: for 1920x1080 a
    // frame needs at least 1280x720.
    if (header.biWidth < (2 * m_param.nCapWidth) / 3 || header.biHeight < (2 * m_param.nCapHeight) / 3)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Asked again under the lock, because the recording may have ended while this call waited for
    // it.
    if (!m_bRecording)
        return 1;
    if (m_hScalor && !m_scaled.empty()) {
        const bool rgb24 = (header.biBitCount / 8) * 8 == 24;
        Scalor_Scale(m_hScalor, rgb24 ? 3 : 30, rgb24 ? 24 : 32, 0, 12, 1, data, header.biWidth, header.biHeight,
                     m_scaled.data(), m_param.nOutWidth, m_param.nOutHeight, flip);
    }
    if (m_pSourceInterface && !m_scaled.empty()) {
        const int w = m_param.nOutWidth, h = m_param.nOutHeight;
        // I420 row lengths: a full row of brightness and half rows for the two colour planes, so
        // 640, 320 and 320 for a width of 640.
        const int strides[4] = {w, w / 2, w / 2, 0};
        // The length is that of the picture alone and leaves out the 2048 spare bytes at the
        // buffer's end.
        m_pSourceInterface->PutData(m_scaled.data(), m_scaled.data(), m_scaled.data(), m_scaled.data(), strides,
                                    w * h * 12 / 8, w, h, 12, kI420, 0);
    }
    return 1;
}

// The window capture's callback; user is the recorder that Start passed along. Frames are dropped
// while paused, while not recording or when they come without a header to tell their size.
void CxRecorder::OnFrame(double, BYTE *data, int, int, void *user, const BITMAPINFOHEADER *header, int, CxWndCapMgr *)
{
    auto *self = static_cast<CxRecorder *>(user);
    if (self->m_bPause || !self->m_bRecording || !header)
        return;
    self->DeliverFrame(data, *header, 1);
}
