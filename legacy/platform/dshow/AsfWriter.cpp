// The Windows Media ASF writer over FFmpeg: a profile in the Windows Media XML form decides the
// streams (its WMV3 video is written as wmv2, FFmpeg having no WMV3 encoder; audio tag 353 is
// wmav2); one input pin per stream in profile order; samples are queued to an encoding thread of
// their own and stamped by their sample times; the trailer is written at stop.
#include "dshow/Objects.h"
#include "dshow/PcmResampler.h"

#include <QDebug>
#include <QString>
#include <QXmlStreamReader>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace dshow {

namespace {

constexpr WORD kTagWma2 = 353;
// Bounds the memory held by waiting samples: an I420 picture of 640 x 480 takes 460800 bytes, so
// 96 of them take about 44 MB.
constexpr size_t kQueueLimit = 96;

struct StreamConfig
{
    bool audio = false;
    int number = 0;
    std::string inputName;
    long long bitrate = 0;
    // audio
    int formatTag = 0;
    int channels = 0;
    int samplesPerSec = 0;
    // video
    int width = 0;
    int height = 0;
    // In units of 100 ns, so 400000 means 25 pictures per second.
    long long avgTimePerFrame = 0;
    long long maxKeyFrameSpacing = 0;
    std::string compression;
};

// ConfigureFilterUsingProfile() reaches the streams by casting the interface back to this class,
// so only a profile made here will do.
class CWMProfile final : public CUnknown, public IWMProfile
{
public:
    CWMProfile() : CUnknown("CWMProfile") {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IUnknown)
            return GetInterface(static_cast<IWMProfile *>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    std::vector<StreamConfig> streams;
};

const GUID kAudioMajor = MEDIATYPE_Audio;
const GUID kVideoMajor = MEDIATYPE_Video;

// Takes the 8-4-4-4-12 form of hex digits, with or without braces. On false, out may be partly
// written, since the fields are stored before all of them are known to be good.
bool parseGuid(const QString &text, GUID *out)
{
    QString t = text.trimmed();
    if (t.startsWith('{') && t.endsWith('}'))
        t = t.mid(1, t.size() - 2);
    const QStringList parts = t.split('-');
    if (parts.size() != 5 || parts[0].size() != 8 || parts[1].size() != 4 || parts[2].size() != 4 ||
        parts[3].size() != 4 || parts[4].size() != 12)
        return false;
    bool ok = true, all = true;
    out->Data1 = parts[0].toUInt(&ok, 16);
    all &= ok;
    out->Data2 = std::uint16_t(parts[1].toUInt(&ok, 16));
    all &= ok;
    out->Data3 = std::uint16_t(parts[2].toUInt(&ok, 16));
    all &= ok;
    // The last two groups make 16 digits, two for each byte of Data4: "ABCD" and "0123456789AB"
    // give AB, CD, 01, 23 and so on, in the order of the text.
    const QString tail = parts[3] + parts[4];
    for (int i = 0; i < 8; ++i) {
        out->Data4[i] = std::uint8_t(tail.mid(i * 2, 2).toUInt(&ok, 16));
        all &= ok;
    }
    return all;
}

// The profile's streams; false for a text that is no profile or names a stream it cannot carry.
bool parseProfile(const QString &text, std::vector<StreamConfig> *streams)
{
    // The text is read once from front to back, and the attributes of inner elements go to the
    // stream opened last. Streams found before a failure stay in the vector, so the caller must
    // drop it then.
    QXmlStreamReader xml(text);
    StreamConfig *current = nullptr;
    bool sawProfile = false;
    // A missing attribute or a text that is no number gives 0; validStream() later refuses a 0 in
    // the fields the encoder needs.
    auto number = [&](const QXmlStreamAttributes &a, const char *name) {
        return a.value(QLatin1String(name)).toLongLong();
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Element names match in any case, whereas attribute names must be spelled exactly as
        // below.
        const QString name = xml.name().toString().toLower();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == "profile") {
            sawProfile = true;
        } else if (name == "streamconfig") {
            GUID major{};
            if (!parseGuid(a.value("majortype").toString(), &major))
                return false;
            StreamConfig s;
            s.audio = major == kAudioMajor;
            if (!s.audio && major != kVideoMajor)
                return false;
            s.number = int(number(a, "streamnumber"));
            s.inputName = a.value("inputname").toString().toStdString();
            s.bitrate = number(a, "bitrate");
            streams->push_back(s);
            // push_back may move the elements, so the pointer is taken afresh each time and an
            // older one must not be kept.
            current = &streams->back();
        } else if (!current) {
            continue;
        } else if (name == "waveformatex") {
            current->formatTag = int(number(a, "wFormatTag"));
            current->channels = int(number(a, "nChannels"));
            current->samplesPerSec = int(number(a, "nSamplesPerSec"));
        } else if (name == "videoinfoheader") {
            current->avgTimePerFrame = number(a, "avgtimeperframe");
        } else if (name == "videomediaprops") {
            current->maxKeyFrameSpacing = number(a, "maxkeyframespacing");
        } else if (name == "bitmapinfoheader") {
            current->width = int(number(a, "biwidth"));
            current->height = int(number(a, "biheight"));
            current->compression = a.value("bicompression").toString().toStdString();
        }
    }
    // atEnd() is also true after a parse error, so the loop ends alike for broken and complete
    // text and the error has to be asked for here.
    if (xml.hasError()) {
        qWarning("asf writer: the profile is no valid XML: %s", qPrintable(xml.errorString()));
        return false;
    }
    return sawProfile && !streams->empty();
}

// Gives an opened encoder that the caller must free, or null with the reason in error.
// validStream() calls it as a trial and open() again for the real output, so both use the same
// settings apart from globalHeader. Video needs avgTimePerFrame above 0, as it is a divisor.
AVCodecContext *openEncoder(const StreamConfig &s, bool globalHeader, QString *error)
{
    const AVCodec *codec = avcodec_find_encoder(s.audio ? AV_CODEC_ID_WMAV2 : AV_CODEC_ID_WMV2);
    if (!codec) {
        *error = QStringLiteral("no encoder");
        return nullptr;
    }
    AVCodecContext *c = avcodec_alloc_context3(codec);
    c->bit_rate = s.bitrate;
    if (s.audio) {
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        c->sample_rate = s.samplesPerSec;
        av_channel_layout_default(&c->ch_layout, s.channels);
        c->time_base = AVRational{1, s.samplesPerSec};
    } else {
        // Half the divisor is added to round to the nearest whole rate: 333333 gives 10166666 /
        // 333333 = 30. A picture longer than two seconds gives 0, which the lines below raise to
        // 1.
        const int fps = int((10000000 + s.avgTimePerFrame / 2) / s.avgTimePerFrame);
        c->width = s.width;
        c->height = s.height;
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->time_base = AVRational{1, fps > 0 ? fps : 1};
        c->framerate = AVRational{fps > 0 ? fps : 1, 1};
        // A spacing of 80000000 at 400000 per picture allows 200 pictures from one key frame to
        // the next; without a spacing it is 12.
        c->gop_size = s.maxKeyFrameSpacing > 0 ? int(s.maxKeyFrameSpacing / s.avgTimePerFrame) : 12;
    }
    // A container with a global header needs the codec's setup data apart from the packets, and
    // the flag must be set before avcodec_open2() to have an effect.
    if (globalHeader)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0) {
        char text[128];
        av_strerror(rc, text, sizeof text);
        *error = QString::fromLatin1(text);
        avcodec_free_context(&c);
    }
    return c;
}

// What the writer can encode: one wmav2 audio stream and one wmv2 video stream at most.
bool validStream(const StreamConfig &s, QString *error)
{
    // These checks come before the trial opening because openEncoder() divides by avgTimePerFrame.
    // Odd sizes are refused because encodeVideo() halves both sides for the colour planes.
    if (s.audio) {
        if (s.formatTag != kTagWma2 || s.channels < 1 || s.channels > 2 || s.samplesPerSec <= 0 || s.bitrate <= 0) {
            *error = QStringLiteral("audio stream %1 is no WMA 2 stream").arg(s.number);
            return false;
        }
    } else {
        if ((s.compression != "WMV3" && s.compression != "WMV2" && s.compression != "WMV1") || s.width <= 0 ||
            s.height <= 0 || (s.width % 2) || (s.height % 2) || s.avgTimePerFrame <= 0 || s.bitrate <= 0) {
            *error = QStringLiteral("video stream %1: %2 x %3 %4 cannot be written")
                         .arg(s.number)
                         .arg(s.width)
                         .arg(s.height)
                         .arg(QString::fromStdString(s.compression));
            return false;
        }
    }
    // The encoder has the last word: a combination of rate, channels and bitrate that it refuses
    // is found while the filter is configured and not first at Run().
    AVCodecContext *c = openEncoder(s, false, error);
    if (!c) {
        *error = QStringLiteral("stream %1: the encoder refuses it: %2").arg(s.number).arg(*error);
        return false;
    }
    avcodec_free_context(&c);
    return true;
}

class AsfWriter;

// Accepts types and passes samples on for one stream of the profile; queueing and encoding are the
// owner's work, which finds the stream again by the pin's index. m_owner is a plain pointer, as
// the writer owns its pins and outlives them.
class WriterInput final : public CBaseInputPin
{
public:
    WriterInput(AsfWriter *owner, CCritSec *lock, const StreamConfig &config, int index);
    HRESULT CheckMediaType(const CMediaType *type) override
    {
        // The rate and channel count need not match the profile, because encodeAudio() converts
        // them.
        if (m_config.audio) {
            const WAVEFORMATEX *w = waveFormat(*type);
            return type->majortype == MEDIATYPE_Audio && w && PcmResampler::supported(*w) ? S_OK
                                                                                          : VFW_E_TYPE_NOT_ACCEPTED;
        }
        const VIDEOINFOHEADER *v = videoInfo(*type);
        if (type->majortype != MEDIATYPE_Video || type->subtype != MEDIASUBTYPE_I420 || !v)
            return VFW_E_TYPE_NOT_ACCEPTED;
        // The sign of the height is dropped and only the size compared. It must match exactly,
        // since encodeVideo() copies the planes without scaling.
        const LONG h = v->bmiHeader.biHeight < 0 ? -v->bmiHeader.biHeight : v->bmiHeader.biHeight;
        return v->bmiHeader.biWidth == m_config.width && h == m_config.height ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT Receive(IMediaSample *sample) override;
    const StreamConfig &config() const { return m_config; }
    int index() const { return m_index; }

private:
    AsfWriter *m_owner;
    StreamConfig m_config;
    int m_index;
};

// A sample's bytes on their way to the encoding thread. input is the pin's index and the key in
// m_outputs; start is in 100 ns units, or -1 for a sample without a time.
struct Item
{
    int input = 0;
    REFERENCE_TIME start = 0;
    std::vector<BYTE> data;
};

// The caller's thread, the upstream thread in queue() and the encoding thread meet here.
// m_queueMutex guards the passing of samples and m_encoding between them. m_format and m_outputs
// have no lock of their own: open() fills them before the encoding thread starts, and finish()
// joins that thread before touching them.
class AsfWriter final : public CBaseFilter,
                        public IFileSinkFilter,
                        public IConfigAsfWriter,
                        public IServiceProvider,
                        public IWMWriterAdvanced2,
                        public IWMHeaderInfo3
{
public:
    AsfWriter() : CBaseFilter("WM ASF Writer", &m_filterLock, CLSID_WMAsfWriter) {}
    // A std::thread that is still joinable when destroyed ends the program, so it is joined here
    // even if nobody called Stop().
    ~AsfWriter() override { finish(); }

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IFileSinkFilter)
            return GetInterface(static_cast<IFileSinkFilter *>(this), object);
        if (iid == IID_IConfigAsfWriter)
            return GetInterface(static_cast<IConfigAsfWriter *>(this), object);
        if (iid == IID_IServiceProvider)
            return GetInterface(static_cast<IServiceProvider *>(this), object);
        if (iid == IID_IWMWriterAdvanced2)
            return GetInterface(static_cast<IWMWriterAdvanced2 *>(this), object);
        if (iid == IID_IWMHeaderInfo3)
            return GetInterface(static_cast<IWMHeaderInfo3 *>(this), object);
        return CBaseFilter::NonDelegatingQueryInterface(iid, object);
    }

    int GetPinCount() override { return int(m_inputs.size()); }
    CBasePin *GetPin(int n) override { return n >= 0 && n < GetPinCount() ? m_inputs[size_t(n)].get() : nullptr; }

    HRESULT SetFileName(LPCOLESTR fileName, const AM_MEDIA_TYPE *) override
    {
        if (!fileName)
            return E_POINTER;
        CAutoLock lock(m_lock);
        // Used at the next open(); without a name the writer runs but discards its samples.
        m_fileName = narrow(fileName);
        return S_OK;
    }

    HRESULT ConfigureFilterUsingProfile(IWMProfile *profile) override
    {
        auto *p = dynamic_cast<CWMProfile *>(profile);
        if (!p)
            return E_INVALIDARG;
        CAutoLock lock(m_lock);
        if (IsActive())
            return VFW_E_WRONG_STATE;
        // The whole profile is checked before m_inputs is touched, so a refused one leaves the
        // present pins as they were.
        int audio = 0, video = 0;
        for (const StreamConfig &s : p->streams) {
            QString error;
            if (!validStream(s, &error)) {
                qWarning("asf writer: %s", qPrintable(error));
                return NS_E_INVALID_PROFILE;
            }
            (s.audio ? audio : video)++;
        }
        if (audio > 1 || video > 1)
            return NS_E_INVALID_PROFILE;
        // A connected pin is still in use by its peer and must not be destroyed under it.
        for (auto &pin : m_inputs)
            if (pin->IsConnected())
                return VFW_E_WRONG_STATE;
        m_inputs.clear();
        int index = 0;
        // The index is the position in the profile, so GetPin(n) and key n in m_outputs mean the
        // same stream.
        for (const StreamConfig &s : p->streams)
            m_inputs.push_back(std::make_unique<WriterInput>(this, &m_filterLock, s, index++));
        return S_OK;
    }

    HRESULT QueryService(REFGUID service, REFIID iid, void **object) override
    {
        if (service != IID_IWMWriterAdvanced2)
            return E_NOINTERFACE;
        return NonDelegatingQueryInterface(iid, object);
    }

    // A live source changes nothing here: samples are always written as they come.
    HRESULT SetLiveSource(BOOL) override { return S_OK; }

    // Attributes are gathered until open() writes them as metadata, so one set after that waits
    // for the next start. Only strings for stream 0, the file as a whole, are taken. An empty text
    // is accepted and ignored, and a name given twice keeps the later text.
    HRESULT AddAttribute(WORD streamNumber, LPCWSTR name, WORD *index, WMT_ATTR_DATATYPE type, WORD, const BYTE *value,
                         DWORD length) override
    {
        if (!name || (length && !value))
            return E_POINTER;
        if (streamNumber != 0 || type != WMT_TYPE_STRING)
            return E_NOTIMPL;
        // length counts bytes and may include the closing zero, which is cut off below so that it
        // does not end up in the stored text.
        std::wstring text(reinterpret_cast<const wchar_t *>(value), length / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        CAutoLock lock(m_lock);
        if (index)
            *index = WORD(m_attributes.size());
        if (!text.empty())
            m_attributes[narrow(name)] = narrow(text);
        return S_OK;
    }

    HRESULT Run(REFERENCE_TIME start) override
    {
        CAutoLock lock(m_lock);
        // The output is opened before the base class leaves Stopped, because from then on
        // Receive() lets samples through to queue(), which turns them down while m_encoding is
        // false. A failed open leaves the filter stopped.
        if (m_state == State_Stopped) {
            const HRESULT hr = open();
            if (FAILED(hr))
                return hr;
        }
        return CBaseFilter::Run(start);
    }

    HRESULT Stop() override
    {
        {
            // The lock is given up before finish() waits for the encoding thread. A Receive() on
            // another thread asks IsActive() under the same lock and would otherwise hang until
            // the whole queue is encoded.
            CAutoLock lock(m_lock);
            CBaseFilter::Stop();
        }
        finish();
        return S_OK;
    }

    // Runs on the upstream thread and copies the bytes, so the sample can go back to its allocator
    // once Receive() returns. A dropped sample gives S_OK too, so to the source it looks
    // delivered.
    HRESULT queue(int input, IMediaSample *sample)
    {
        BYTE *data = nullptr;
        sample->GetPointer(&data);
        Item item;
        item.input = input;
        REFERENCE_TIME stop = 0;
        if (FAILED(sample->GetTime(&item.start, &stop)))
            item.start = -1;
        item.data.assign(data, data + sample->GetActualDataLength());
        std::unique_lock<std::mutex> lock(m_queueMutex);
        if (!m_encoding)
            return VFW_E_WRONG_STATE;
        // A live source must not stall: wait a little for the encoder, then drop.
        if (!m_queueRoom.wait_for(lock, std::chrono::milliseconds(200),
                                  [this] { return m_queue.size() < kQueueLimit || !m_encoding; })) {
            // Each loss since open() is counted but only the first is reported, so a slow encoder
            // does not flood the log.
            if (++m_dropped == 1)
                qWarning("asf writer: the encoder falls behind; samples are dropped");
            return S_OK;
        }
        m_queue.push_back(std::move(item));
        m_queueReady.notify_one();
        return S_OK;
    }

private:
    // What belongs to one written stream, as plain pointers that copies share. closeOutput() frees
    // them at the end; those for the other kind of stream stay null.
    struct Output
    {
        const WriterInput *input = nullptr;
        AVCodecContext *codec = nullptr;
        AVStream *stream = nullptr;
        AVFrame *frame = nullptr;
        // audio
        SwrContext *swr = nullptr;
        AVAudioFifo *fifo = nullptr;
        std::int64_t samples = 0;
        // video
        std::int64_t lastPts = -1;
    };

    HRESULT open()
    {
        // Clears what an earlier start may have left, then builds the output in the order FFmpeg
        // needs: context, encoders and streams, metadata, file, header. The thread comes last, as
        // it uses all of these without a lock.
        closeOutput();
        m_dropped = 0;
        if (!m_fileName.empty()) {
            if (avformat_alloc_output_context2(&m_format, nullptr, "asf", m_fileName.c_str()) < 0 || !m_format)
                return E_FAIL;
            // Video first: the profile numbers it stream 1.
            std::vector<const WriterInput *> order;
            // avformat_new_stream() numbers the streams in the order of the calls, so this order
            // fixes their place in the file, while m_outputs stays keyed by the pin's index.
            for (auto &in : m_inputs)
                if (in->IsConnected() && !in->config().audio)
                    order.push_back(in.get());
            for (auto &in : m_inputs)
                if (in->IsConnected() && in->config().audio)
                    order.push_back(in.get());
            const bool globalHeader = m_format->oformat->flags & AVFMT_GLOBALHEADER;
            for (const WriterInput *in : order) {
                Output out;
                out.input = in;
                QString error;
                out.codec = openEncoder(in->config(), globalHeader, &error);
                if (!out.codec) {
                    qWarning("asf writer: %s", qPrintable(error));
                    closeOutput();
                    return E_FAIL;
                }
                out.stream = avformat_new_stream(m_format, nullptr);
                avcodec_parameters_from_context(out.stream->codecpar, out.codec);
                // No more than a wish: avformat_write_header() may settle on another time base,
                // which is why write() rescales each packet.
                out.stream->time_base = out.codec->time_base;
                out.frame = av_frame_alloc();
                // Samples arrive in any length but the encoder wants fixed frames, so the fifo
                // sits between them. It starts with room for 65536 samples per channel and grows
                // when needed.
                if (in->config().audio)
                    out.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, in->config().channels, 1 << 16);
                m_outputs[in->index()] = out;
            }
            // What the file's readers call the description, FFmpeg calls the comment.
            static const std::map<std::string, std::string> names = {
                {"Description", "comment"}, {"Title", "title"}, {"Author", "author"}, {"Copyright", "copyright"}};
            for (const auto &a : m_attributes) {
                auto it = names.find(a.first);
                av_dict_set(&m_format->metadata, it != names.end() ? it->second.c_str() : a.first.c_str(),
                            a.second.c_str(), 0);
            }
            if (avio_open(&m_format->pb, m_fileName.c_str(), AVIO_FLAG_WRITE) < 0) {
                qWarning("asf writer: cannot create \"%s\"", m_fileName.c_str());
                closeOutput();
                return STG_E_ACCESSDENIED;
            }
            if (avformat_write_header(m_format, nullptr) < 0) {
                closeOutput();
                return E_FAIL;
            }
        }
        {
            // Must be set before the thread starts: with an empty queue and m_encoding false,
            // encodeLoop() would return at once.
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_encoding = true;
        }
        m_thread = std::thread([this] { encodeLoop(); });
        return S_OK;
    }

    // Takes one item at a time and encodes it without holding the mutex, so queue() can go on
    // filling meanwhile. It ends only when m_encoding is false and the queue is empty, so samples
    // waiting at the stop still reach the file.
    void encodeLoop()
    {
        for (;;) {
            Item item;
            {
                std::unique_lock<std::mutex> lock(m_queueMutex);
                m_queueReady.wait(lock, [this] { return !m_queue.empty() || !m_encoding; });
                if (m_queue.empty())
                    return;
                item = std::move(m_queue.front());
                m_queue.pop_front();
            }
            m_queueRoom.notify_one();
            auto it = m_outputs.find(item.input);
            // Without a file name there are no outputs, and the item is thrown away here.
            if (it == m_outputs.end())
                continue;
            if (it->second.input->config().audio)
                encodeAudio(it->second, item, false);
            else
                encodeVideo(it->second, item);
        }
    }

    // Sends one frame, or null to drain the encoder at the end, and writes each packet that is
    // ready. The encoder may hold frames back, so one call can yield no packet or several.
    void write(Output &out, AVFrame *frame)
    {
        if (avcodec_send_frame(out.codec, frame) < 0)
            return;
        AVPacket *packet = av_packet_alloc();
        while (avcodec_receive_packet(out.codec, packet) == 0) {
            // The encoder counts in its own time base and the container in the one settled by the
            // header: pts 30 at 1/30 becomes 1000 where the container counts milliseconds.
            av_packet_rescale_ts(packet, out.codec->time_base, out.stream->time_base);
            packet->stream_index = out.stream->index;
            // Takes over the packet's data and leaves the packet blank for the next round; it also
            // interleaves the packets of the streams by time.
            av_interleaved_write_frame(m_format, packet);
        }
        av_packet_free(&packet);
    }

    void encodeVideo(Output &out, const Item &item)
    {
        const StreamConfig &s = out.input->config();
        const size_t luma = size_t(s.width) * size_t(s.height);
        // I420 is a luma plane and two colour planes of a quarter the size: 640 x 480 needs 307200
        // * 3 / 2 = 460800 bytes. A shorter sample is left out, as the copy below would read past
        // its end.
        if (item.data.size() < luma * 3 / 2)
            return;
        AVFrame *f = out.frame;
        // The encoder may still hold the last picture, so the frame gets a new buffer each time
        // instead of being overwritten.
        av_frame_unref(f);
        f->format = AV_PIX_FMT_YUV420P;
        f->width = s.width;
        f->height = s.height;
        if (av_frame_get_buffer(f, 0) < 0)
            return;
        const BYTE *planes[3] = {item.data.data(), item.data.data() + luma, item.data.data() + luma + luma / 4};
        const int widths[3] = {s.width, s.width / 2, s.width / 2};
        const int heights[3] = {s.height, s.height / 2, s.height / 2};
        // Copied row by row because FFmpeg may pad its lines, making linesize wider than the
        // picture, while the sample is packed tight.
        for (int p = 0; p < 3; ++p)
            for (int row = 0; row < heights[p]; ++row)
                std::memcpy(f->data[p] + row * f->linesize[p], planes[p] + size_t(row) * size_t(widths[p]),
                            size_t(widths[p]));
        const AVRational tb = out.codec->time_base;
        // Turns 100 ns units into picture numbers, rounded to the nearest: at 30 per second,
        // 333333 gives (9999990 + 5000000) / 10000000 = 1.
        std::int64_t pts = item.start >= 0 ? (item.start * tb.den + 5000000LL * tb.num) / (10000000LL * tb.num)
                                           : out.lastPts + 1;
        // The numbers must rise. A sample that rounds to the same picture as the last, or goes
        // back in time, takes the next number: a second 7 becomes 8.
        if (pts <= out.lastPts)
            pts = out.lastPts + 1;
        out.lastPts = pts;
        f->pts = pts;
        write(out, f);
    }

    // Converts a sample into the fifo, then encodes each full frame gathered there. With flush the
    // item is ignored and the last short frame goes out too, so finish() calls it before draining
    // the encoder.
    void encodeAudio(Output &out, const Item &item, bool flush)
    {
        const StreamConfig &s = out.input->config();
        if (!flush) {
            // Made at the first sample from the type the pin is connected with. If that fails the
            // sample is left out and the next one tries again.
            if (!out.swr) {
                const WAVEFORMATEX *w = waveFormat(out.input->CurrentMediaType());
                if (!w)
                    return;
                AVChannelLayout inLayout, outLayout;
                av_channel_layout_default(&inLayout, w->nChannels);
                av_channel_layout_default(&outLayout, s.channels);
                swr_alloc_set_opts2(&out.swr, &outLayout, AV_SAMPLE_FMT_FLTP, s.samplesPerSec, &inLayout,
                                    w->wBitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16,
                                    int(w->nSamplesPerSec), 0, nullptr);
                if (!out.swr || swr_init(out.swr) < 0) {
                    swr_free(&out.swr);
                    return;
                }
                m_inBlock = w->nBlockAlign;
            }
            const int inFrames = int(item.data.size()) / (m_inBlock ? m_inBlock : 1);
            // An upper bound that also counts what the resampler still holds from earlier calls,
            // with a little to spare.
            const int capacity = int(swr_get_out_samples(out.swr, inFrames)) + 16;
            std::vector<float> planes(size_t(capacity) * size_t(s.channels));
            std::vector<uint8_t *> outPlanes(size_t(s.channels));
            // The output is planar: one vector holds the channels one after the other, each
            // starting capacity floats after the one before.
            for (int c = 0; c < s.channels; ++c)
                outPlanes[size_t(c)] = reinterpret_cast<uint8_t *>(planes.data() + size_t(c) * size_t(capacity));
            const uint8_t *in[1] = {item.data.data()};
            const int got = swr_convert(out.swr, outPlanes.data(), capacity, in, inFrames);
            if (got > 0)
                av_audio_fifo_write(out.fifo, reinterpret_cast<void **>(outPlanes.data()), got);
        }
        const int frameSize = out.codec->frame_size > 0 ? out.codec->frame_size : 1024;
        while (av_audio_fifo_size(out.fifo) >= frameSize || (flush && av_audio_fifo_size(out.fifo) > 0)) {
            AVFrame *f = out.frame;
            av_frame_unref(f);
            f->format = AV_SAMPLE_FMT_FLTP;
            f->sample_rate = s.samplesPerSec;
            av_channel_layout_copy(&f->ch_layout, &out.codec->ch_layout);
            f->nb_samples = frameSize;
            if (av_frame_get_buffer(f, 0) < 0)
                return;
            // At a flush the fifo may hold less than a frame, so silence goes in first: with 500
            // samples left for a frame of 2048, the other 1548 stay silent.
            av_samples_set_silence(f->data, 0, frameSize, s.channels, AV_SAMPLE_FMT_FLTP);
            av_audio_fifo_read(out.fifo, reinterpret_cast<void **>(f->data), frameSize);
            f->pts = out.samples;
            out.samples += frameSize;
            write(out, f);
        }
    }

    // Ends the encoding thread, writes what is left and the trailer.
    void finish()
    {
        {
            // A second call finds no thread and no m_format, so both Stop() and the destructor may
            // call this.
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_encoding = false;
        }
        // Both sides may be asleep, the encoding thread for want of items and a sender for want of
        // room.
        m_queueReady.notify_all();
        m_queueRoom.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        m_queue.clear();
        if (m_format) {
            // With the thread gone the encoders may be used from here. The rest of the fifo goes
            // in first, then null brings out the packets held back; the trailer has to follow the
            // last of them.
            for (auto &o : m_outputs) {
                if (o.second.input->config().audio)
                    encodeAudio(o.second, Item{}, true);
                write(o.second, nullptr);
            }
            av_write_trailer(m_format);
        }
        closeOutput();
    }

    // Also clears up after an open() that failed halfway, so the pointers may be null. The streams
    // belong to m_format and go with it; pb is closed first because avformat_free_context() does
    // not close the file.
    void closeOutput()
    {
        for (auto &o : m_outputs) {
            avcodec_free_context(&o.second.codec);
            av_frame_free(&o.second.frame);
            swr_free(&o.second.swr);
            if (o.second.fifo)
                av_audio_fifo_free(o.second.fifo);
        }
        m_outputs.clear();
        if (m_format) {
            if (m_format->pb)
                avio_closep(&m_format->pb);
            avformat_free_context(m_format);
            m_format = nullptr;
        }
    }

    CCritSec m_filterLock;
    std::vector<std::unique_ptr<WriterInput>> m_inputs;
    std::string m_fileName;
    std::map<std::string, std::string> m_attributes;

    std::mutex m_queueMutex;
    std::condition_variable m_queueReady;
    std::condition_variable m_queueRoom;
    std::deque<Item> m_queue;
    bool m_encoding = false;
    unsigned m_dropped = 0;
    std::thread m_thread;

    AVFormatContext *m_format = nullptr;
    std::map<int, Output> m_outputs;
    int m_inBlock = 0;
};

WriterInput::WriterInput(AsfWriter *owner, CCritSec *lock, const StreamConfig &config, int index)
    : CBaseInputPin("WriterInput", owner, lock, nullptr,
                    (config.audio ? std::wstring(L"Audio Input 01") : std::wstring(L"Video Input 01")).c_str()),
      m_owner(owner), m_config(config), m_index(index)
{
}

HRESULT WriterInput::Receive(IMediaSample *sample)
{
    // S_OK means that the filter is active; with any other result nothing is queued and the source
    // gets that result.
    const HRESULT hr = CBaseInputPin::Receive(sample);
    return hr == S_OK ? m_owner->queue(m_index, sample) : hr;
}

class CWMProfileManager final : public CUnknown, public IWMProfileManager
{
public:
    CWMProfileManager() : CUnknown("CWMProfileManager") {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IUnknown)
            return GetInterface(static_cast<IWMProfileManager *>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    HRESULT LoadProfileByData(const WCHAR *profile, IWMProfile **loaded) override
    {
        if (!profile || !loaded)
            return E_POINTER;
        *loaded = nullptr;
        auto *p = new CWMProfile;
        // This reference goes to the caller on success; for a bad profile, giving it up frees the
        // half-filled object.
        p->AddRef();
        if (!parseProfile(QString::fromWCharArray(profile), &p->streams)) {
            p->Release();
            return NS_E_INVALID_PROFILE;
        }
        *loaded = p;
        return S_OK;
    }
};

} // namespace

HRESULT createAsfWriter(REFIID iid, void **object)
{
    auto *w = new AsfWriter;
    // Keeps the object alive through the query. Once it is dropped only the caller's reference is
    // left, so a query that fails leaves no writer behind.
    w->AddRef();
    const HRESULT hr = w->QueryInterface(iid, object);
    w->Release();
    return hr;
}

} // namespace dshow

HRESULT WMCreateProfileManager(IWMProfileManager **manager)
{
    if (!manager)
        return E_POINTER;
    auto *m = new dshow::CWMProfileManager;
    m->AddRef();
    *manager = m;
    return S_OK;
}
