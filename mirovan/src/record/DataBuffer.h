#pragma once
// A raw image buffer (owned or wrapping foreign pixels) and a pool that recycles them.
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
    DataBuffer() = default;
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
    using CreateCallback = DataBuffer *(*)(void *userData);
    using ReleaseCallback = void (*)(void *userData, DataBuffer *buffer);

    DataBufferPool(void *userData, CreateCallback create, ReleaseCallback release, int capacity);
    ~DataBufferPool();
    DataBufferPool(const DataBufferPool &) = delete;
    DataBufferPool &operator=(const DataBufferPool &) = delete;

    // The oldest pooled buffer, else a created one, else an empty buffer; never null.
    DataBuffer *acquire();
    // Keeps the buffer while the pool is not over capacity, else releases it.
    void recycle(DataBuffer *buffer);

private:
    void release(DataBuffer *buffer);

    void *m_userData;
    CreateCallback m_create;
    ReleaseCallback m_release;
    int m_capacity;
    QMutex m_mutex;
    std::deque<DataBuffer *> m_buffers;
};
