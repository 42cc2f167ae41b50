// The filter graph, its media control and the capture graph builder.
#include "dshow/Objects.h"

#include "mfc/WinFormat.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

namespace dshow {

// Builds, runs and describes chains of connected filters, and creates this platform's COM objects
// by class id. CFilterGraph holds a reference to each filter in its list, connects pins directly
// or through a PCM converter, and derives the start and stop order from the connections found at
// that moment. CCaptureGraphBuilder2 picks a free output pin of a source and leaves the connecting
// to the graph, so SetFiltergraph must come before RenderStream. A recursive mutex guards the
// filter list, since graph methods call one another while holding it. Pins from pinsOf carry
// references that the caller has to release.
std::string narrow(const std::wstring &text)
{
    return mfc::narrow(text.c_str(), int(text.size()));
}

std::wstring widen(const std::string &text)
{
    return mfc::widen(text.c_str(), int(text.size()));
}

// Time in units of 100 ns: 1.5 s is 1500000000 ns, which gives 15000000. The steady clock has no
// fixed epoch and ignores changes to the system time, so only differences between two values mean
// anything.
REFERENCE_TIME referenceNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() /
           100;
}

namespace {

// Each returned pin carries a reference; release them one by one or with releaseAll. A filter that
// can't list its pins gives an empty vector, which callers treat like a filter without pins.
std::vector<IPin *> pinsOf(IBaseFilter *filter)
{
    std::vector<IPin *> pins;
    IEnumPins *e = nullptr;
    if (FAILED(filter->EnumPins(&e)) || !e)
        return pins;
    IPin *pin = nullptr;
    ULONG got = 0;
    while (e->Next(1, &pin, &got) == S_OK && got == 1)
        pins.push_back(pin);
    e->Release();
    return pins;
}

void releaseAll(std::vector<IPin *> &pins)
{
    for (IPin *p : pins)
        p->Release();
    // Clearing leaves no pointers behind whose references are gone.
    pins.clear();
}

// A failed query reads as an input, and callers looking for outputs then skip the pin.
PIN_DIRECTION directionOf(IPin *pin)
{
    PIN_DIRECTION d = PINDIR_INPUT;
    pin->QueryDirection(&d);
    return d;
}

class CFilterGraph final : public CUnknown,
                           public IGraphBuilder,
                           public IMediaControl,
                           public IMediaEventEx,
                           public IMediaFilter,
                           public IVideoWindow,
                           public IPersistStream
{
public:
    CFilterGraph() : CUnknown("CFilterGraph") {}
    ~CFilterGraph() override
    {
        // Streaming ends before any pin is disconnected, so capture threads have been joined by
        // then.
        Stop();
        for (auto &f : m_filters) {
            // All pins are disconnected in a first pass, while the graph still holds every filter;
            // only the second pass lets filters go. Releasing within this loop could destroy a
            // filter that a later one is still connected to.
            for (IPin *p : pinsOf(f.filter)) {
                p->Disconnect();
                p->Release();
            }
        }
        for (auto &f : m_filters) {
            f.filter->JoinFilterGraph(nullptr, nullptr);
            f.filter->Release();
        }
    }

    // The graph is not aggregated, so the public IUnknown methods go straight to the object's own
    // count.
    HRESULT QueryInterface(REFIID iid, void **object) override { return NonDelegatingQueryInterface(iid, object); }
    ULONG AddRef() override { return NonDelegatingAddRef(); }
    ULONG Release() override { return NonDelegatingRelease(); }

    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IUnknown || iid == IID_IGraphBuilder)
            return GetInterface(static_cast<IGraphBuilder *>(this), object);
        if (iid == IID_IMediaControl)
            return GetInterface(static_cast<IMediaControl *>(this), object);
        if (iid == IID_IMediaEventEx)
            return GetInterface(static_cast<IMediaEventEx *>(this), object);
        if (iid == IID_IMediaFilter)
            return GetInterface(static_cast<IMediaFilter *>(this), object);
        if (iid == IID_IPersistStream)
            return GetInterface(static_cast<IPersistStream *>(this), object);
        // The window interface exists only while some filter in the graph offers one, so a query
        // can fail before Render and succeed after it. The window found is just a probe and is
        // released again; later calls look it up anew.
        if (iid == IID_IVideoWindow) {
            IVideoWindow *window = rendererWindow();
            if (!window)
                return CUnknown::NonDelegatingQueryInterface(iid, object);
            window->Release();
            return GetInterface(static_cast<IVideoWindow *>(this), object);
        }
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    // IFilterGraph
    HRESULT AddFilter(IBaseFilter *filter, LPCWSTR name) override
    {
        if (!filter)
            return E_POINTER;
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // A filter can be in the list once; a second attempt is refused before any reference is
        // taken.
        for (auto &f : m_filters)
            if (f.filter == filter)
                return VFW_E_WRONG_STATE;
        std::wstring unique = name ? name : L"";
        // A taken name gets the first free number from 2 on: a second "Video Renderer" becomes
        // "Video Renderer 2", a third "Video Renderer 3". Numbers are added to the given name, not
        // to the last attempt.
        for (int n = 2; std::any_of(m_filters.begin(), m_filters.end(), [&](const Entry &e) { return e.name == unique; });
             ++n)
            unique = std::wstring(name ? name : L"") + L" " + std::to_wstring(n);
        // This reference belongs to the list entry, and RemoveFilter or the destructor gives it
        // back.
        filter->AddRef();
        m_filters.push_back({filter, unique});
        return filter->JoinFilterGraph(this, unique.c_str());
    }

    HRESULT RemoveFilter(IBaseFilter *filter) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = std::find_if(m_filters.begin(), m_filters.end(), [&](const Entry &e) { return e.filter == filter; });
        if (it == m_filters.end())
            return VFW_E_NOT_FOUND;
        for (IPin *p : pinsOf(filter)) {
            // Both ends must be disconnected, because the peer stays in the graph and would
            // otherwise keep pointing at a pin of the removed filter.
            IPin *other = nullptr;
            if (SUCCEEDED(p->ConnectedTo(&other)) && other) {
                other->Disconnect();
                other->Release();
            }
            p->Disconnect();
            p->Release();
        }
        filter->JoinFilterGraph(nullptr, nullptr);
        // May destroy the filter, so a caller that goes on using it needs a reference of its own.
        filter->Release();
        m_filters.erase(it);
        return S_OK;
    }

    // IGraphBuilder
    HRESULT Connect(IPin *out, IPin *in) override
    {
        if (!out || !in)
            return E_POINTER;
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // The direct connection comes first, with no media type given, so the pins settle the
        // format and no converter is added needlessly.
        HRESULT hr = out->Connect(in, nullptr);
        if (SUCCEEDED(hr))
            return S_OK;
        // Formats differ: a PCM converter in between, when the output offers PCM.
        if (!offersPcm(out))
            return VFW_E_CANNOT_CONNECT;
        CBaseFilter *converter = createPcmConverter();
        // The temporary reference covers the time until AddFilter has taken its own. After the
        // release below, the graph alone keeps the converter alive.
        converter->AddRef();
        AddFilter(converter, L"PCM Converter");
        converter->Release();
        // Pin 0 is used as the converter's input and pin 1 as its output. Both are borrowed
        // pointers and are not released here.
        IPin *convIn = converter->GetPin(0);
        IPin *convOut = converter->GetPin(1);
        hr = out->Connect(convIn, nullptr);
        if (SUCCEEDED(hr))
            hr = convOut->Connect(in, nullptr);
        if (FAILED(hr)) {
            // Removing the converter also disconnects the output pin if the first half had
            // succeeded, so the caller's pins are free again.
            RemoveFilter(converter);
            return VFW_E_CANNOT_CONNECT;
        }
        return S_OK;
    }

    // Adds a new video renderer to the graph and connects the pin to its first pin. On failure the
    // renderer is removed again, so the list is as before. The caller sees VFW_E_CANNOT_RENDER for
    // a failed connection, not the cause.
    HRESULT Render(IPin *out) override
    {
        if (!out)
            return E_POINTER;
        IBaseFilter *renderer = nullptr;
        HRESULT hr = createVideoRenderer(IID_IBaseFilter, reinterpret_cast<void **>(&renderer));
        if (FAILED(hr))
            return hr;
        AddFilter(renderer, L"Video Renderer");
        std::vector<IPin *> pins = pinsOf(renderer);
        hr = pins.empty() ? VFW_E_CANNOT_RENDER : Connect(out, pins.front());
        releaseAll(pins);
        if (FAILED(hr))
            RemoveFilter(renderer);
        // Ends the creation reference; after success the graph's own keeps the renderer.
        renderer->Release();
        return FAILED(hr) ? VFW_E_CANNOT_RENDER : S_OK;
    }

    // IMediaControl: sinks start first and sources stop first, so no sample meets a stopped filter.
    HRESULT Run() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // One start time is taken for the whole graph, so all filters measure stream time from the
        // same moment.
        const REFERENCE_TIME start = referenceNow();
        std::vector<IBaseFilter *> order = byDistanceToSink();
        HRESULT result = S_OK;
        // A failure doesn't end the loop: the rest are still started, the last error is kept, and
        // then everything is stopped together. Success codes other than S_OK are not passed on.
        for (IBaseFilter *f : order) {
            const HRESULT hr = f->Run(start);
            if (FAILED(hr))
                result = hr;
        }
        if (FAILED(result))
            Stop();
        return result;
    }

    // For microphone, converter, writer the distances are 2, 1 and 0: Run goes writer, converter,
    // microphone, and Stop goes back the other way. Stopping a capture filter joins its thread
    // while the mutex is held, so code on that thread must not call graph methods that lock it.
    HRESULT Stop() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        std::vector<IBaseFilter *> order = byDistanceToSink();
        std::reverse(order.begin(), order.end());
        for (IBaseFilter *f : order)
            f->Stop();
        return S_OK;
    }

    // IVideoWindow: the renderer's
    HRESULT put_Owner(OAHWND owner) override { return forward([&](IVideoWindow *w) { return w->put_Owner(owner); }); }
    HRESULT put_MessageDrain(OAHWND drain) override
    {
        return forward([&](IVideoWindow *w) { return w->put_MessageDrain(drain); });
    }
    HRESULT put_WindowStyle(LONG style) override
    {
        return forward([&](IVideoWindow *w) { return w->put_WindowStyle(style); });
    }
    HRESULT SetWindowPosition(LONG l, LONG t, LONG w, LONG h) override
    {
        return forward([&](IVideoWindow *v) { return v->SetWindowPosition(l, t, w, h); });
    }
    HRESULT put_Visible(LONG visible) override
    {
        return forward([&](IVideoWindow *w) { return w->put_Visible(visible); });
    }

    // IPersistStream
    HRESULT Save(std::string *stream, BOOL) override
    {
        if (!stream)
            return E_POINTER;
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        std::ostringstream out;
        // Writes a text description instead of binary filter state: numbered filters with name and
        // class id, then one line per connection, such as "1 pin 1 -> 2" followed by the major
        // type and subtype.
        out << "FILTERS\r\n";
        std::map<IBaseFilter *, size_t> index;
        for (size_t i = 0; i < m_filters.size(); ++i) {
            CLSID clsid{};
            m_filters[i].filter->GetClassID(&clsid);
            // Numbers start at 1, which leaves 0 for a downstream filter that is unknown or not in
            // this graph.
            index[m_filters[i].filter] = i + 1;
            out << (i + 1) << " \"" << narrow(m_filters[i].name) << "\" {" << guidText(clsid) << "}\r\n";
        }
        out << "CONNECTIONS\r\n";
        for (auto &f : m_filters) {
            std::vector<IPin *> pins = pinsOf(f.filter);
            int n = 0;
            for (IPin *p : pins) {
                // Counted before the direction test, so the number is the pin's place among all
                // pins of the filter, inputs included.
                ++n;
                IPin *other = nullptr;
                // Connections are listed from the output side alone; otherwise each would appear
                // twice.
                if (directionOf(p) != PINDIR_OUTPUT || FAILED(p->ConnectedTo(&other)) || !other)
                    continue;
                IBaseFilter *downstream = nullptr;
                other->QueryPinFilter(&downstream);
                AM_MEDIA_TYPE mt{};
                p->ConnectionMediaType(&mt);
                out << index[f.filter] << " pin " << n << " -> " << (downstream ? index[downstream] : 0) << " {"
                    << guidText(mt.majortype) << "} {" << guidText(mt.subtype) << "}\r\n";
                // ConnectionMediaType fills mt with a copy whose format block has to be freed
                // here.
                FreeMediaType(mt);
                SafeRelease(downstream);
                other->Release();
            }
            releaseAll(pins);
        }
        out << "END\r\n";
        *stream = out.str();
        return S_OK;
    }

private:
    // The filter pointer stands for a counted reference that is managed by hand, so copying an
    // entry adds none.
    struct Entry
    {
        IBaseFilter *filter;
        std::wstring name;
    };

    // True once one offered type is audio with a wave format. The search ends there, and each type
    // fetched is deleted, the matching one included.
    static bool offersPcm(IPin *out)
    {
        IEnumMediaTypes *types = nullptr;
        if (FAILED(out->EnumMediaTypes(&types)) || !types)
            return false;
        bool pcm = false;
        AM_MEDIA_TYPE *t = nullptr;
        ULONG got = 0;
        while (!pcm && types->Next(1, &t, &got) == S_OK && got == 1) {
            pcm = t->majortype == MEDIATYPE_Audio && waveFormat(*t);
            DeleteMediaType(t);
        }
        types->Release();
        return pcm;
    }

    // Returns the first match in the order filters were added, with a reference the caller must
    // release, or null.
    IVideoWindow *rendererWindow()
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (auto &f : m_filters) {
            IVideoWindow *w = nullptr;
            if (SUCCEEDED(f.filter->QueryInterface(IID_IVideoWindow, reinterpret_cast<void **>(&w))) && w)
                return w;
        }
        return nullptr;
    }

    // Looks up the window for each call, so a renderer added or removed in between is respected.
    // Without one the setters return E_NOINTERFACE.
    HRESULT forward(const std::function<HRESULT(IVideoWindow *)> &call)
    {
        IVideoWindow *w = rendererWindow();
        if (!w)
            return E_NOINTERFACE;
        const HRESULT hr = call(w);
        w->Release();
        return hr;
    }

    // Filters ordered by how many connections lie between them and the end of their chain.
    std::vector<IBaseFilter *> byDistanceToSink()
    {
        std::map<IBaseFilter *, int> depth;
        // Counts the longest way downstream. A filter feeding a renderer directly and a writer
        // through a converter gets max(1, 2) = 2, so it starts after both branches. The guard ends
        // the recursion after 33 levels, so a loop of connections can't run forever.
        std::function<int(IBaseFilter *, int)> measure = [&](IBaseFilter *f, int guard) -> int {
            if (guard > 32)
                return 0;
            int best = 0;
            std::vector<IPin *> pins = pinsOf(f);
            for (IPin *p : pins) {
                IPin *other = nullptr;
                if (directionOf(p) != PINDIR_OUTPUT || FAILED(p->ConnectedTo(&other)) || !other)
                    continue;
                IBaseFilter *down = nullptr;
                other->QueryPinFilter(&down);
                if (down) {
                    best = std::max(best, 1 + measure(down, guard + 1));
                    down->Release();
                }
                other->Release();
            }
            releaseAll(pins);
            return best;
        };
        std::vector<IBaseFilter *> order;
        for (auto &f : m_filters) {
            depth[f.filter] = measure(f.filter, 0);
            order.push_back(f.filter);
        }
        // Filters with equal distance keep the order in which they were added. Unconnected ones
        // have distance 0 and start with the sinks. The returned pointers carry no references, so
        // callers use them under the mutex.
        std::stable_sort(order.begin(), order.end(),
                         [&](IBaseFilter *a, IBaseFilter *b) { return depth[a] < depth[b]; });
        return order;
    }

    std::recursive_mutex m_mutex;
    std::vector<Entry> m_filters;
};

class CCaptureGraphBuilder2 final : public CUnknown, public ICaptureGraphBuilder2
{
public:
    CCaptureGraphBuilder2() : CUnknown("CCaptureGraphBuilder2") {}
    ~CCaptureGraphBuilder2() override { SafeRelease(m_graph); }
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IUnknown || iid == IID_ICaptureGraphBuilder2)
            return GetInterface(static_cast<ICaptureGraphBuilder2 *>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    HRESULT SetFiltergraph(IGraphBuilder *graph) override
    {
        if (!graph)
            return E_POINTER;
        // The graph can be set once; the reference taken here lasts until the builder is
        // destroyed.
        if (m_graph)
            return E_UNEXPECTED;
        graph->AddRef();
        m_graph = graph;
        return S_OK;
    }
    // The source's first unconnected output pin (of the category when one is given), rendered or
    // connected to the given renderer.
    HRESULT RenderStream(const GUID *category, const GUID *, IUnknown *source, IBaseFilter *compressor,
                         IBaseFilter *renderer) override
    {
        if (!m_graph)
            return E_UNEXPECTED;
        if (!source)
            return E_POINTER;
        // An intermediate compressor is refused before any pin is touched.
        if (compressor)
            return E_NOTIMPL;
        // The source must be a filter; a pin passed as the source ends with E_NOINTERFACE.
        IBaseFilter *filter = nullptr;
        if (FAILED(source->QueryInterface(IID_IBaseFilter, reinterpret_cast<void **>(&filter))) || !filter)
            return E_NOINTERFACE;
        std::vector<IPin *> pins = pinsOf(filter);
        filter->Release();
        IPin *chosen = nullptr;
        for (IPin *p : pins) {
            IPin *other = nullptr;
            if (directionOf(p) != PINDIR_OUTPUT)
                continue;
            // Connected pins are passed over, so repeated calls on one source work through its
            // outputs one after another.
            if (SUCCEEDED(p->ConnectedTo(&other)) && other) {
                other->Release();
                continue;
            }
            if (category && !pinHasCategory(p, *category))
                continue;
            chosen = p;
            break;
        }
        HRESULT hr = VFW_E_NOT_FOUND;
        if (chosen) {
            if (renderer) {
                std::vector<IPin *> in = pinsOf(renderer);
                // Connect adds nothing to the graph but a converter, so the caller must have added
                // the renderer already for it to start and stop with the rest.
                hr = in.empty() ? VFW_E_CANNOT_CONNECT : m_graph->Connect(chosen, in.front());
                releaseAll(in);
            } else {
                hr = m_graph->Render(chosen);
            }
        }
        // The chosen pin is borrowed from this vector, so the release has to wait until the
        // connection has been tried.
        releaseAll(pins);
        return hr;
    }

private:
    // A pin without the property interface, or one that fails the request, does not match. With no
    // category given, RenderStream skips this test and takes any free output.
    static bool pinHasCategory(IPin *pin, const GUID &category)
    {
        IKsPropertySet *ks = nullptr;
        if (FAILED(pin->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void **>(&ks))) || !ks)
            return false;
        GUID cat{};
        DWORD got = 0;
        const HRESULT hr = ks->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &cat, sizeof cat, &got);
        ks->Release();
        return SUCCEEDED(hr) && cat == category;
    }

    IGraphBuilder *m_graph = nullptr;
};

} // namespace

HRESULT createFilterGraph(REFIID iid, void **object)
{
    auto *g = new CFilterGraph;
    g->AddRef();
    const HRESULT hr = g->QueryInterface(iid, object);
    g->Release();
    return hr;
}

// As with the filter graph, a failed query leaves no object behind, because the temporary
// reference was the only one.
HRESULT createCaptureGraphBuilder(REFIID iid, void **object)
{
    auto *b = new CCaptureGraphBuilder2;
    b->AddRef();
    const HRESULT hr = b->QueryInterface(iid, object);
    b->Release();
    return hr;
}

} // namespace dshow

// Maps a class id to its factory, with the context flags ignored. The output is cleared before the
// other checks, so the caller finds null for a refused outer object or an unknown class id. On
// success the caller owns the reference received.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD, REFIID iid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return E_NOTIMPL;
    if (clsid == CLSID_FilterGraph)
        return dshow::createFilterGraph(iid, object);
    if (clsid == CLSID_CaptureGraphBuilder2)
        return dshow::createCaptureGraphBuilder(iid, object);
    if (clsid == CLSID_SystemDeviceEnum)
        return dshow::createDeviceEnumerator(iid, object);
    if (clsid == CLSID_WMAsfWriter)
        return dshow::createAsfWriter(iid, object);
    if (clsid == CLSID_VideoRenderer)
        return dshow::createVideoRenderer(iid, object);
    return REGDB_E_CLASSNOTREG;
}
