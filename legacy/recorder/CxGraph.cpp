/*
 * Builds and holds a DirectShow filter graph, and offers the steps needed to fill it: finding a
 * device filter, finding its pins, connecting them and saving the graph as text.
 * CreateGraphBuilder has to succeed before ConnectPins or SaveGraphBuilder can work, as both need
 * m_pGraph; the find methods work without it. Filters and pins that the find methods return carry
 * a reference the caller must release, while the graph's own interfaces stay with the object until
 * Release.
 */
#include "CxGraph.h"

#include "RecorderLog.h"

#include "logtext/LoggedMessage.h"

#include <QFile>

namespace {

// A device's name is the system's text: whole, but with its control characters escaped so that
// it keeps to its one log line.
std::string narrowName(const std::wstring &name)
{
    return loggedMessage(QString::fromStdWString(name).toStdString());
}

} // namespace

CxGraph::~CxGraph()
{
    CxGraph::Release();
}

// Either all five interfaces are set on return or Release has been called. Any earlier graph is
// let go first, so calling this again starts over with an empty one.
HRESULT CxGraph::CreateGraphBuilder()
{
    Release();
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void **>(&m_pGraph));
    if (FAILED(hr)) {
        recorder::logPlain("CxGraph::CreateGraphBuilder failed hr = %x\r\n", unsigned(hr));
        Release();
        return hr;
    }
    hr = m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&m_pMediaControl));
    if (FAILED(hr)) {
        recorder::logPlain("Err: CxGraph::qury mediacontrol hr = %x\r\n", unsigned(hr));
        Release();
        return hr;
    }
    hr = m_pGraph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void **>(&m_pMediaEvent));
    if (FAILED(hr)) {
        recorder::logPlain("Err: Query MedaiEvent failed = %x\r\n", unsigned(hr));
        Release();
        return hr;
    }
    hr = m_pGraph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void **>(&m_pMediaFilter));
    if (FAILED(hr)) {
        recorder::logPlain("Err: Query mediafileter failed = %x\r\n", unsigned(hr));
        Release();
        return hr;
    }
    hr = CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                          reinterpret_cast<void **>(&m_pCapBuilder));
    if (FAILED(hr)) {
        recorder::logPlain("Err: create capgrpbuilder2 failed = %x\r\n", unsigned(hr));
        Release();
        return hr;
    }
    // Ties the capture builder to this graph; otherwise it would work on a graph of its own.
    hr = m_pCapBuilder->SetFiltergraph(m_pGraph);
    if (FAILED(hr)) {
        recorder::logPlain("Err: set graph = %x\r\n", unsigned(hr));
        Release();
        return hr;
    }
    return S_OK;
}

// Also runs on a graph that is only partly built, because CreateGraphBuilder calls it at its start
// and after each failure; members may still be null. The graph goes last, after the interfaces
// obtained from it.
void CxGraph::Release()
{
    SafeRelease(m_pMediaFilter);
    SafeRelease(m_pMediaEvent);
    SafeRelease(m_pMediaControl);
    SafeRelease(m_pCapBuilder);
    SafeRelease(m_pGraph);
}

// Binds the device at a zero-based index within a category and optionally copies out its friendly
// name. A success code alone does not mean a filter was found: an empty category gives S_FALSE and
// an index past the last device gives S_OK, both with *filter null. Callers have to check the
// pointer as well.
HRESULT CxGraph::FindFilter(REFCLSID category, int index, IBaseFilter **filter, wchar_t *name)
{
    if (!filter)
        return E_POINTER;
    *filter = nullptr;
    ICreateDevEnum *devEnum = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                  reinterpret_cast<void **>(&devEnum));
    if (FAILED(hr)) {
        recorder::logPlain("Err: CxGraph::FindFilter( CoCreateInstance(IID_ICreateDevEnum) ) hr = %x\r\n!!", unsigned(hr));
        return hr;
    }
    IEnumMoniker *monikers = nullptr;
    hr = devEnum->CreateClassEnumerator(category, &monikers, 0);
    if (hr != S_OK || !monikers) {
        recorder::logPlain("Err: CxGraph::FindFilter( 2 CreateClassEnumerator() ) hr = %x\r\n!!", unsigned(hr));
        devEnum->Release();
        return hr;
    }
    IMoniker *moniker = nullptr;
    ULONG fetched = 0;
    int position = 0;
    hr = S_OK;
    while (monikers->Next(1, &moniker, &fetched) == S_OK && fetched == 1) {
        // Passes over the devices before the wanted one: with index 2 the first two monikers are
        // released and the third is used.
        if (position++ < index) {
            SafeRelease(moniker);
            continue;
        }
        IPropertyBag *bag = nullptr;
        hr = moniker->BindToStorage(IID_IPropertyBag, reinterpret_cast<void **>(&bag));
        std::wstring friendly;
        if (SUCCEEDED(hr))
            hr = bag->Read(L"FriendlyName", &friendly);
        // Runs only if the friendly name could be read, so a device without one counts as a
        // failure and is not bound.
        if (SUCCEEDED(hr))
            hr = moniker->BindToObject(IID_IBaseFilter, reinterpret_cast<void **>(filter));
        if (SUCCEEDED(hr)) {
            if (name) {
                // At most 127 characters and a terminator are written, so the caller's array needs
                // room for 128. A longer name is cut, and on failure the array is left untouched.
                const size_t n = std::min<size_t>(friendly.size(), 127);
                std::wmemcpy(name, friendly.data(), n);
                name[n] = L'\0';
            }
            recorder::logPlain("CxGraph::FindFilter( \"%s\" )", narrowName(friendly).c_str());
        } else {
            SafeRelease(*filter);
        }
        SafeRelease(bag);
        SafeRelease(moniker);
        break;
    }
    monikers->Release();
    devEnum->Release();
    return hr;
}

// Returns the nth pin of one direction, counting from 1 and skipping pins of the other direction.
// For pins in, out, out, asking for output 2 gives the third pin. Null means there is no such pin,
// which is also the answer for n below 1.
IPin *CxGraph::FindPin(IBaseFilter *filter, PIN_DIRECTION direction, int n)
{
    if (!filter)
        return nullptr;
    IEnumPins *pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)) || !pins)
        return nullptr;
    IPin *pin = nullptr;
    IPin *found = nullptr;
    ULONG fetched = 0;
    int count = 0;
    while (!found && pins->Next(1, &pin, &fetched) == S_OK && fetched == 1) {
        PIN_DIRECTION d;
        if (SUCCEEDED(pin->QueryDirection(&d)) && d == direction && ++count == n) {
            // The reference from Next passes to the caller, so this pin skips the Release that the
            // others get.
            found = pin;
            break;
        }
        pin->Release();
    }
    pins->Release();
    return found;
}

// Tries the output pins in turn until one reports the capture category, since its position differs
// between devices. Pins without a property set are passed over. The loop ends when FindPin has no
// further pin to give.
IPin *CxGraph::FindCapturePin(IBaseFilter *filter)
{
    for (int n = 1;; ++n) {
        IPin *pin = FindPin(filter, PINDIR_OUTPUT, n);
        if (!pin)
            return nullptr;
        IKsPropertySet *ks = nullptr;
        if (SUCCEEDED(pin->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void **>(&ks))) && ks) {
            GUID category{};
            DWORD got = 0;
            const HRESULT hr = ks->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category,
                                       sizeof category, &got);
            ks->Release();
            if (SUCCEEDED(hr) && category == PIN_CATEGORY_CAPTURE)
                return pin;
        }
        pin->Release();
    }
}

// Joins the source's first output pin to the sink's input pin, whose number counts from 1. If
// either pin is missing the result is E_POINTER.
HRESULT CxGraph::ConnectPins(IBaseFilter *sink, int inputPin, IBaseFilter *source)
{
    if (!m_pGraph)
        return E_INVALIDARG;
    IPin *in = FindPin(sink, PINDIR_INPUT, inputPin);
    IPin *out = FindPin(source, PINDIR_OUTPUT, 1);
    HRESULT hr = E_POINTER;
    // Connect takes the output pin first. It may insert further filters, such as a decoder, when
    // the two pins share no format directly.
    if (in && out)
        hr = m_pGraph->Connect(out, in);
    // FindPin gave a reference for each pin found; both are returned whether or not the connection
    // succeeded.
    SafeRelease(in);
    SafeRelease(out);
    return hr;
}

// Returns 1 once the text is written and 0 on failure. The file is truncated when opened, so a
// failure after that point has already discarded the previous contents.
int CxGraph::SaveGraphBuilder()
{
    if (!m_pGraph) {
        recorder::logPlain("CxGraph::SaveGraphBuilder( 1 ⊙ NULL ) ERROR!!");
        return 0;
    }
    // Beside the log, for this user only (not a shared fixed path).
    const QString path = recorder::logFolder() + QStringLiteral("/tq.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        recorder::logPlain("CxGraph::SaveGraphBuilder( 2 ⊙ IStorage ) ERROR!!");
        return 0;
    }
    // The graph saves into a text of its own, so the file needs no inner stream to be created in.
    IPersistStream *persist = nullptr;
    if (FAILED(m_pGraph->QueryInterface(IID_IPersistStream, reinterpret_cast<void **>(&persist))) || !persist) {
        recorder::logPlain("CxGraph::SaveGraphBuilder( 4 ⊙ IPersistStream ) ERROR!!");
        return 0;
    }
    std::string text;
    const HRESULT hr = persist->Save(&text, TRUE);
    persist->Release();
    if (FAILED(hr)) {
        recorder::logPlain("CxGraph::SaveGraphBuilder( 5 ) ERROR!!");
        return 0;
    }
    // The flush is part of the check: a write may only reach Qt's buffer, and an error such as a
    // full disk would otherwise show up after success was reported.
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush()) {
        recorder::logPlain("CxGraph::SaveGraphBuilder( 6 ) ERROR!!");
        return 0;
    }
    file.close();
    recorder::logPlain("CxGraph::SaveGraphBuilder( \"%s\" )", path.toUtf8().constData());
    return 1;
}
