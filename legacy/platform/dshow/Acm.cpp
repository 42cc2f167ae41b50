/*
 * Converts PCM audio through the ACM calls: acmStreamOpen puts a PcmResampler behind the handle,
 * acmStreamConvert feeds it and acmStreamClose frees both. The prepare and unprepare calls check
 * their arguments and change nothing, so a conversion does not depend on them.
 */
#include "dshow/Acm.h"
#include "dshow/PcmResampler.h"

struct AcmStream
{
    dshow::PcmResampler resampler;
};

MMRESULT acmStreamOpen(HACMSTREAM *stream, void *, const WAVEFORMATEX *from, const WAVEFORMATEX *to, void *,
                       DWORD_PTR, DWORD_PTR, DWORD)
{
    if (!stream || !from || !to)
        return MMSYSERR_INVALPARAM;
    auto *s = new AcmStream;
    // On refusal the object must be freed here, since the caller gets a null handle and could not
    // close it.
    if (!s->resampler.open(*from, *to)) {
        delete s;
        *stream = nullptr;
        return ACMERR_NOTPOSSIBLE;
    }
    *stream = s;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamSize(HACMSTREAM stream, DWORD input, DWORD *output, DWORD)
{
    if (!stream || !output)
        return MMSYSERR_INVALPARAM;
    *output = DWORD(stream->resampler.outputBound(input));
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, ACMSTREAMHEADER *header, DWORD)
{
    return stream && header && header->pbSrc && header->pbDst ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
}

MMRESULT acmStreamConvert(HACMSTREAM stream, ACMSTREAMHEADER *header, DWORD)
{
    if (!stream || !header || !header->pbSrc || !header->pbDst)
        return MMSYSERR_INVALPARAM;
    const long n = stream->resampler.convert(header->pbSrc, header->cbSrcLength, header->pbDst, header->cbDstLength);
    if (n < 0)
        return ACMERR_NOTPOSSIBLE;
    // On success the input counts as used up whole, so a caller has no rest to pass again.
    header->cbSrcLengthUsed = header->cbSrcLength;
    header->cbDstLengthUsed = DWORD(n);
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, ACMSTREAMHEADER *header, DWORD)
{
    return stream && header ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
}

MMRESULT acmStreamClose(HACMSTREAM stream, DWORD)
{
    delete stream;
    return MMSYSERR_NOERROR;
}
