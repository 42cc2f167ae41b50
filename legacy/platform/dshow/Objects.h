#pragma once
// The layer's objects that CoCreateInstance hands out, and the helpers they share.
#include "dshow/BaseClasses.h"

namespace dshow {

HRESULT createFilterGraph(REFIID iid, void **object);
HRESULT createCaptureGraphBuilder(REFIID iid, void **object);
HRESULT createDeviceEnumerator(REFIID iid, void **object);
HRESULT createAsfWriter(REFIID iid, void **object);
HRESULT createVideoRenderer(REFIID iid, void **object);
// A filter that converts PCM between channel counts, rates and sample widths.
CBaseFilter *createPcmConverter();

// UTF-8 and wide text, by the legacy programs' one converter.
std::string narrow(const std::wstring &text);
std::wstring widen(const std::string &text);

// 100-ns units since an arbitrary start, the clock all sample times are taken from.
REFERENCE_TIME referenceNow();

} // namespace dshow
