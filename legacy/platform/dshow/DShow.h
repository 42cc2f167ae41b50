#pragma once
// The DirectShow, Windows Media Format and multimedia-timer shapes the legacy recorder is written
// against, COM-style: reference-counted interfaces found by QueryInterface, HRESULT results. Only
// the operations the recorder and its camera preview call exist. The objects behind them live in
// this layer: a filter graph whose intelligent connect inserts a PCM converter, PulseAudio
// microphones, a synthetic camera, an ASF writer over FFmpeg and a video renderer that is a child
// widget of the owner window.
#include "win/WinDef.h"

#include <cstdint>
#include <cstring>
#include <string>

struct GUID
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
inline bool operator==(const GUID &a, const GUID &b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator!=(const GUID &a, const GUID &b)
{
    return !(a == b);
}
using IID = GUID;
using CLSID = GUID;
using REFIID = const GUID &;
using REFCLSID = const GUID &;
using REFGUID = const GUID &;
using REFERENCE_TIME = std::int64_t;
using OAHWND = LONG_PTR;

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper case, no braces.
std::string guidText(const GUID &guid);
// A subtype that carries a four-character code, as FOURCCMap builds it.
GUID fourccGuid(DWORD fourcc);
constexpr DWORD makeFourcc(char a, char b, char c, char d)
{
    return DWORD(BYTE(a)) | (DWORD(BYTE(b)) << 8) | (DWORD(BYTE(c)) << 16) | (DWORD(BYTE(d)) << 24);
}

constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002);
constexpr HRESULT E_POINTER = HRESULT(0x80004003);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFF);
constexpr HRESULT VFW_E_NOT_CONNECTED = HRESULT(0x80040209);
constexpr HRESULT VFW_E_ALREADY_CONNECTED = HRESULT(0x80040204);
constexpr HRESULT VFW_E_CANNOT_CONNECT = HRESULT(0x80040217);
constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = HRESULT(0x80040207);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = HRESULT(0x8004022A);
constexpr HRESULT VFW_E_NOT_COMMITTED = HRESULT(0x80040211);
constexpr HRESULT VFW_E_WRONG_STATE = HRESULT(0x80040227);
constexpr HRESULT VFW_E_NO_ALLOCATOR = HRESULT(0x8004020A);
constexpr HRESULT VFW_E_CANNOT_RENDER = HRESULT(0x80040218);
constexpr HRESULT VFW_E_NOT_FOUND = HRESULT(0x80040216);
constexpr HRESULT VFW_S_NO_MORE_ITEMS = HRESULT(0x00040103);
constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154);
constexpr HRESULT STG_E_FILENOTFOUND = HRESULT(0x80030002);
constexpr HRESULT STG_E_ACCESSDENIED = HRESULT(0x80030005);
constexpr HRESULT NS_E_INVALID_PROFILE = HRESULT(0xC00D07D3);

// Identifiers: the system's values.
extern const IID IID_IUnknown, IID_IBaseFilter, IID_IPin, IID_IMemInputPin, IID_IGraphBuilder, IID_IMediaControl,
    IID_IMediaEventEx, IID_IMediaFilter, IID_ICaptureGraphBuilder2, IID_ICreateDevEnum, IID_IPropertyBag,
    IID_IAMStreamConfig, IID_IKsPropertySet, IID_IFileSinkFilter, IID_IConfigAsfWriter, IID_IServiceProvider,
    IID_IWMWriterAdvanced2, IID_IWMHeaderInfo3, IID_IVideoWindow, IID_IPersistStream;
extern const CLSID CLSID_FilterGraph, CLSID_CaptureGraphBuilder2, CLSID_SystemDeviceEnum, CLSID_WMAsfWriter,
    CLSID_VideoRenderer, CLSID_AudioInputDeviceCategory, CLSID_VideoInputDeviceCategory;
extern const GUID MEDIATYPE_Video, MEDIATYPE_Audio, MEDIASUBTYPE_PCM, MEDIASUBTYPE_RGB32, MEDIASUBTYPE_I420,
    MEDIASUBTYPE_YUY2, FORMAT_VideoInfo, FORMAT_WaveFormatEx, GUID_NULL, AMPROPSETID_Pin, PIN_CATEGORY_CAPTURE,
    PIN_CATEGORY_PREVIEW;
constexpr DWORD AMPROPERTY_PIN_CATEGORY = 0;

constexpr DWORD BI_RGB = 0;
constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;
constexpr DWORD CLSCTX_INPROC_SERVER = 1;
constexpr LONG WS_CHILD = 0x40000000;
constexpr LONG WS_CLIPSIBLINGS = 0x04000000;
constexpr LONG OATRUE = -1;
constexpr LONG OAFALSE = 0;

#pragma pack(push, 1)
struct WAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "the system's wave format record");

struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the system's bitmap header");

struct VIDEOINFOHEADER
{
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER) == 88, "the system's video info header");

// The bitmap size rule: rows padded to 4 bytes.
inline DWORD dibSize(const BITMAPINFOHEADER &h)
{
    const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    return DWORD(((h.biWidth * h.biBitCount + 31) / 32) * 4 * height);
}

struct IUnknown;
struct AM_MEDIA_TYPE
{
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    GUID formattype;
    IUnknown *pUnk;
    ULONG cbFormat;
    BYTE *pbFormat;
};
// Format blocks are allocated by these (CoTaskMemAlloc's part).
void FreeMediaType(AM_MEDIA_TYPE &type);
void DeleteMediaType(AM_MEDIA_TYPE *type);
HRESULT CopyMediaType(AM_MEDIA_TYPE *target, const AM_MEDIA_TYPE *source);
BYTE *allocFormat(AM_MEDIA_TYPE &type, ULONG size);
// A PCM type of the given shape.
void makePcmType(AM_MEDIA_TYPE &type, int channels, int samplesPerSec, int bits);
inline const WAVEFORMATEX *waveFormat(const AM_MEDIA_TYPE &type)
{
    return type.formattype == FORMAT_WaveFormatEx && type.cbFormat >= sizeof(WAVEFORMATEX)
               ? reinterpret_cast<const WAVEFORMATEX *>(type.pbFormat)
               : nullptr;
}
inline const VIDEOINFOHEADER *videoInfo(const AM_MEDIA_TYPE &type)
{
    return type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER)
               ? reinterpret_cast<const VIDEOINFOHEADER *>(type.pbFormat)
               : nullptr;
}

struct ALLOCATOR_PROPERTIES
{
    LONG cBuffers;
    LONG cbBuffer;
    LONG cbAlign;
    LONG cbPrefix;
};

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

struct IUnknown
{
    virtual HRESULT QueryInterface(REFIID iid, void **object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IMediaSample : IUnknown
{
    virtual HRESULT GetPointer(BYTE **buffer) = 0;
    virtual LONG GetSize() = 0;
    virtual HRESULT GetTime(REFERENCE_TIME *start, REFERENCE_TIME *stop) = 0;
    virtual HRESULT SetTime(REFERENCE_TIME *start, REFERENCE_TIME *stop) = 0;
    virtual HRESULT SetSyncPoint(BOOL sync) = 0;
    virtual LONG GetActualDataLength() = 0;
    virtual HRESULT SetActualDataLength(LONG length) = 0;
};

struct IMemAllocator : IUnknown
{
    virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES *request, ALLOCATOR_PROPERTIES *actual) = 0;
    virtual HRESULT Commit() = 0;
    virtual HRESULT Decommit() = 0;
    // Waits for a free buffer; VFW_E_NOT_COMMITTED once decommitted.
    virtual HRESULT GetBuffer(IMediaSample **sample, REFERENCE_TIME *start, REFERENCE_TIME *stop, DWORD flags) = 0;
};

struct IBaseFilter;
struct IEnumMediaTypes : IUnknown
{
    // One type per call, allocated with CreateMediaType's rules (DeleteMediaType frees it).
    virtual HRESULT Next(ULONG count, AM_MEDIA_TYPE **types, ULONG *fetched) = 0;
};

struct IPin : IUnknown
{
    virtual HRESULT Connect(IPin *receivePin, const AM_MEDIA_TYPE *type) = 0;
    virtual HRESULT ReceiveConnection(IPin *connector, const AM_MEDIA_TYPE *type) = 0;
    virtual HRESULT Disconnect() = 0;
    virtual HRESULT ConnectedTo(IPin **pin) = 0;
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE *type) = 0;
    virtual HRESULT QueryPinFilter(IBaseFilter **filter) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION *direction) = 0;
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE *type) = 0;
    virtual HRESULT EnumMediaTypes(IEnumMediaTypes **types) = 0;
};

struct IMemInputPin : IUnknown
{
    virtual HRESULT NotifyAllocator(IMemAllocator *allocator, BOOL readOnly) = 0;
    virtual HRESULT Receive(IMediaSample *sample) = 0;
};

struct IEnumPins : IUnknown
{
    virtual HRESULT Next(ULONG count, IPin **pins, ULONG *fetched) = 0;
};

struct IFilterGraph;
struct IBaseFilter : IUnknown
{
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Run(REFERENCE_TIME start) = 0;
    virtual HRESULT GetState(DWORD timeoutMs, FILTER_STATE *state) = 0;
    virtual HRESULT EnumPins(IEnumPins **pins) = 0;
    virtual HRESULT JoinFilterGraph(IFilterGraph *graph, LPCWSTR name) = 0;
    virtual HRESULT GetClassID(CLSID *clsid) = 0;
};

struct IFilterGraph : IUnknown
{
    virtual HRESULT AddFilter(IBaseFilter *filter, LPCWSTR name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter *filter) = 0;
};

struct IGraphBuilder : IFilterGraph
{
    // Intelligent connect: directly, or through a PCM converter where audio formats differ.
    virtual HRESULT Connect(IPin *out, IPin *in) = 0;
    // Connects the pin to a new default renderer of its kind (video only).
    virtual HRESULT Render(IPin *out) = 0;
};

struct IMediaControl : IUnknown
{
    virtual HRESULT Run() = 0;
    virtual HRESULT Stop() = 0;
};
struct IMediaEventEx : IUnknown
{
};
struct IMediaFilter : IUnknown
{
};

struct ICaptureGraphBuilder2 : IUnknown
{
    virtual HRESULT SetFiltergraph(IGraphBuilder *graph) = 0;
    virtual HRESULT RenderStream(const GUID *category, const GUID *type, IUnknown *source, IBaseFilter *compressor,
                                 IBaseFilter *renderer) = 0;
};

struct IPropertyBag : IUnknown
{
    // Text properties only ("FriendlyName").
    virtual HRESULT Read(LPCOLESTR name, std::wstring *value) = 0;
};
struct IMoniker : IUnknown
{
    virtual HRESULT BindToStorage(REFIID iid, void **object) = 0;
    virtual HRESULT BindToObject(REFIID iid, void **object) = 0;
};
struct IEnumMoniker : IUnknown
{
    virtual HRESULT Next(ULONG count, IMoniker **monikers, ULONG *fetched) = 0;
};
struct ICreateDevEnum : IUnknown
{
    // S_FALSE and no enumerator when the category has no device.
    virtual HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker **enumerator, DWORD flags) = 0;
};

struct IAMStreamConfig : IUnknown
{
    virtual HRESULT GetFormat(AM_MEDIA_TYPE **type) = 0;
};
struct IKsPropertySet : IUnknown
{
    virtual HRESULT Get(REFGUID set, DWORD id, void *instance, DWORD instanceLength, void *data, DWORD dataLength,
                        DWORD *returned) = 0;
};

struct IFileSinkFilter : IUnknown
{
    virtual HRESULT SetFileName(LPCOLESTR fileName, const AM_MEDIA_TYPE *type) = 0;
};
struct IWMProfile : IUnknown
{
};
struct IWMProfileManager : IUnknown
{
    virtual HRESULT LoadProfileByData(const WCHAR *profile, IWMProfile **loaded) = 0;
};
HRESULT WMCreateProfileManager(IWMProfileManager **manager);
struct IConfigAsfWriter : IUnknown
{
    virtual HRESULT ConfigureFilterUsingProfile(IWMProfile *profile) = 0;
};
struct IServiceProvider : IUnknown
{
    virtual HRESULT QueryService(REFGUID service, REFIID iid, void **object) = 0;
};
struct IWMWriterAdvanced2 : IUnknown
{
    virtual HRESULT SetLiveSource(BOOL live) = 0;
};
enum WMT_ATTR_DATATYPE { WMT_TYPE_DWORD = 0, WMT_TYPE_STRING = 1 };
struct IWMHeaderInfo3 : IUnknown
{
    virtual HRESULT AddAttribute(WORD streamNumber, LPCWSTR name, WORD *index, WMT_ATTR_DATATYPE type, WORD language,
                                 const BYTE *value, DWORD length) = 0;
};

struct IVideoWindow : IUnknown
{
    virtual HRESULT put_Owner(OAHWND owner) = 0;
    virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
    virtual HRESULT put_WindowStyle(LONG style) = 0;
    virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
    virtual HRESULT put_Visible(LONG visible) = 0;
};

struct IPersistStream : IUnknown
{
    // The graph as text: its filters and connections.
    virtual HRESULT Save(std::string *stream, BOOL clearDirty) = 0;
};

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID iid, void **object);

template <typename T>
void SafeRelease(T *&p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// Multimedia timers: a periodic callback on a timer thread of its own.
using MMRESULT = UINT;
using LPTIMECALLBACK = void (*)(UINT id, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);
struct TIMECAPS
{
    UINT wPeriodMin;
    UINT wPeriodMax;
};
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;
constexpr UINT TIME_PERIODIC = 1;
constexpr UINT TIME_CALLBACK_FUNCTION = 0;
MMRESULT timeGetDevCaps(TIMECAPS *caps, UINT size);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
// Returns the timer id, 0 on failure. The callback runs on the timer's own thread.
MMRESULT timeSetEvent(UINT delayMs, UINT resolutionMs, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// Waits for a tick that is running (unless called from that very tick), so the callback's object
// can be freed afterwards.
MMRESULT timeKillEvent(UINT id);
// Milliseconds of the monotonic clock.
DWORD timeGetTime();
