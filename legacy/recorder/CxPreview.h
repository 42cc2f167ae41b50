#pragma once
// The camera preview: a graph of its own renders a camera to the default renderer, whose video
// window is a child of the caller's window.
#include "CxGraph.h"

class CxPreview : public CxGraph
{
public:
    ~CxPreview() override;
    // 10, or the failing step's code.
    int Start(int cameraIndex, HWND wnd, const RECT &rect);
    HRESULT ChangeWnd(HWND wnd);
    HRESULT Zoom(const RECT &rect);
    void Close();

private:
    HWND m_hOwner = 0;
    HWND m_hStartWnd = 0;
    IBaseFilter *m_pCamera = nullptr;
};
