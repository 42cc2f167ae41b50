#pragma once
// The graph holder the recorder and the camera preview derive from: the graph's interfaces and
// the chores both need (devices by position, pins, connections, the graph dump).
#include "dshow/DShow.h"

#include <string>

class CxGraph
{
public:
    CxGraph() = default;
    virtual ~CxGraph();
    CxGraph(const CxGraph &) = delete;
    CxGraph &operator=(const CxGraph &) = delete;

    HRESULT CreateGraphBuilder();
    void Release();
    // The device of the category at a 0-based position; no filter (and no failure) past the last.
    // name: 128 units, or null.
    HRESULT FindFilter(REFCLSID category, int index, IBaseFilter **filter, wchar_t *name);
    // The n-th pin (from 1) of the direction, holding a reference; null when there are fewer.
    static IPin *FindPin(IBaseFilter *filter, PIN_DIRECTION direction, int n);
    static IPin *FindCapturePin(IBaseFilter *filter);
    HRESULT ConnectPins(IBaseFilter *sink, int inputPin, IBaseFilter *source);
    // The built graph as text beside the log: 1 on success, 0 on failure.
    int SaveGraphBuilder();

protected:
    IGraphBuilder *m_pGraph = nullptr;
    ICaptureGraphBuilder2 *m_pCapBuilder = nullptr;
    IMediaControl *m_pMediaControl = nullptr;
    IMediaEventEx *m_pMediaEvent = nullptr;
    IMediaFilter *m_pMediaFilter = nullptr;
};
