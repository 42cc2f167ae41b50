/*
 * Declares the stream handle, the buffer header and the status codes for converting PCM, with
 * acmStreamOpen as the first call and acmStreamClose as the last.
 */
#pragma once
// The audio compression manager's PCM conversion stream, over libswresample.
#include "dshow/DShow.h"

using MMRESULT_ACM = MMRESULT;
// Left incomplete so that users of the handle need not see the resampler.
struct AcmStream;
using HACMSTREAM = AcmStream *;

// The caller supplies both buffers and their lengths; a successful conversion fills in the two
// Used counts, and a failed one leaves them untouched.
struct ACMSTREAMHEADER
{
    DWORD cbStruct;
    DWORD fdwStatus;
    BYTE *pbSrc;
    DWORD cbSrcLength;
    DWORD cbSrcLengthUsed;
    BYTE *pbDst;
    DWORD cbDstLength;
    DWORD cbDstLengthUsed;
};

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT ACMERR_NOTPOSSIBLE = 512;
constexpr DWORD ACM_STREAMSIZEF_SOURCE = 0;
constexpr DWORD ACM_STREAMCONVERTF_BLOCKALIGN = 4;

MMRESULT acmStreamOpen(HACMSTREAM *stream, void *driver, const WAVEFORMATEX *from, const WAVEFORMATEX *to,
                       void *filter, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT acmStreamSize(HACMSTREAM stream, DWORD input, DWORD *output, DWORD flags);
MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, ACMSTREAMHEADER *header, DWORD flags);
MMRESULT acmStreamConvert(HACMSTREAM stream, ACMSTREAMHEADER *header, DWORD flags);
MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, ACMSTREAMHEADER *header, DWORD flags);
MMRESULT acmStreamClose(HACMSTREAM stream, DWORD flags);
