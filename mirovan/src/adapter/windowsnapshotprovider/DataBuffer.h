#pragma once
// One frame of raw pixels (owned, or a view over pixels owned elsewhere) and a mutex-guarded
// free list of frames that keeps allocations out of the steady state.
#include <QMutex>
#include <QRect>

#include <deque>

class DataBuffer
{
public:
    // Allocates width x height x (bitsPerPixel / 8) bytes; a failed allocation sets allocFailed.
    DataBuffer(int width, int height, int bitsPerPixel);
    // Wraps foreign data without owning it.
    DataBuffer(unsigned char *data, int width, int height, int bitsPerPixel);
    ~DataBuffer();
    DataBuffer(const DataBuffer &) = delete;
    DataBuffer &operator=(const DataBuffer &) = delete;

    // Takes the new size, reallocating only when the capacity is too small; false (and
    // allocFailed) when that allocation fails. A wrapping buffer cannot grow.
    bool resize(int newWidth, int newHeight);
    // This buffer becomes rect of source (rows of source->width pixels), the rest of it 0xFF;
    // false when either has no data or the rect's last row starts beyond the source.
    bool copyRect(const DataBuffer &source, const QRect &rect);

    bool allocFailed = false;
    bool ownsData = false;
    unsigned char *data = nullptr;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int bytesPerPixel = 0;
    // Bytes of the current size.
    int byteLength = 0;

private:
    int m_capacity = 0;
};

class DataBufferPool
{
public:
    // Leaves null in *buffer when it cannot make one.
    using CreateCallback = void (*)(DataBuffer **buffer, void *userData);
    using ReleaseCallback = void (*)(DataBuffer *buffer);

    DataBufferPool(void *userData, CreateCallback create, ReleaseCallback release, int maximum);
    ~DataBufferPool();
    DataBufferPool(const DataBufferPool &) = delete;
    DataBufferPool &operator=(const DataBufferPool &) = delete;

    // The oldest pooled buffer, else a created one; null when none could be made.
    DataBuffer *get();
    // Keeps the buffer while the pool holds at most the maximum (so maximum + 1 are kept),
    // else releases it.
    void recycle(DataBuffer *buffer);
    // Releases every pooled buffer, first to last. Takes no lock: callers hold the pool alone.
    void clear();

private:
    void release(DataBuffer *buffer);

    std::deque<DataBuffer *> m_buffers;
    int m_maximum;
    QMutex m_mutex;
    CreateCallback m_create;
    ReleaseCallback m_release;
    void *m_userData;
};
