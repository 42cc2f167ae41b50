#pragma once
// The object behind a recorder handle: per start it builds a graph in which the frame source and
// the microphone (directly, or through the mixing filter with the speaker's loopback) feed the
// ASF writer, starts the window capture, and scales every frame to I420 for the frame source.
#include "CxDataSourceFilter.h"
#include "CxGraph.h"
#include "CxMMCapture.h"
#include "CxNullIP.h"
#include "CxWndCapMgr.h"
#include "RecParam.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

class CxRecorder : public CxGraph
{
public:
    CxRecorder();
    ~CxRecorder() override;

    // start != 0: the build's result (1, or a negative step code); start == 0: stop, 0.
    int Start(int start, const _RecParam &param);
    void Close();
    void Pause(int pause);
    void SetSpeaker(int on) { m_bSpeaker = on; }
    int SetMic(int on);
    // Hands the recorder a picture of the caller's; -1 (nothing delivered) when the bytes are
    // fewer than the picture needs as the scaler reads it (24 bits, or 32 for any other count).
    int PutExternalFrame(const BYTE *data, int length, int width, int height, int bits, int flip);
    void ChangeWnd(HWND wnd);
    // The frame path: scale to the picture size and hand over; 0 when dropped, 1 otherwise.
    int DeliverFrame(const BYTE *data, const BITMAPINFOHEADER &header, int flip);

private:
    struct AudioFormat
    {
        int channels = 2;
        int samplesPerSec = 44100;
        int bitsPerSample = 16;
    };

    int BuildGraph(const wchar_t *path, int audioMode, int frameRate, int bitRate, const BITMAPINFOHEADER &picture,
                   AudioFormat *micFormat);
    void PreparePicture();
    void ReadMicFormat(AudioFormat *format);
    int ConfigureWriter(const BITMAPINFOHEADER &picture);
    int SetAttributes();
    void StartLoopback();

    static void OnFrame(double, BYTE *data, int length, int, void *user, const BITMAPINFOHEADER *header, int,
                        CxWndCapMgr *);
    static void OnLoopbackFormat(const WAVEFORMATEX *format, void *user);
    static void OnLoopbackData(const BYTE *data, int length, void *user);

    CxDataSourceFilter *m_pSource = nullptr;
    IxDataSourceInterface *m_pSourceInterface = nullptr;
    IBaseFilter *m_pMic = nullptr;
    IBaseFilter *m_pWriter = nullptr;
    int m_nFrameRate = 20;
    int m_nBitRate = 1024;
    std::recursive_mutex m_lock; // scaler, scaled frame, frame path
    CxMMCapture *m_pLoopback = nullptr;
    AudioFormat m_loopbackFormat;
    WAVEFORMATEX m_loopbackWave{};
    std::mutex m_formatMutex;
    std::condition_variable m_formatEvent;
    bool m_formatKnown = false;
    CxNullIP *m_pMixer = nullptr;
    IxNullIPP *m_pMixerInterface = nullptr;
    CxWndCapMgr *m_pWndCap = nullptr;
    std::atomic<int> m_bRecording{0};
    void *m_hScalor = nullptr;
    std::vector<BYTE> m_scaled;
    size_t m_nScaledSize = 0;
    _RecParam m_param;
    std::atomic<int> m_bPause{0};
    std::atomic<int> m_bSpeaker{0};
    std::atomic<int> m_bMic{1};
};
