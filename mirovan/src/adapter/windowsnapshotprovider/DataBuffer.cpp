#include "adapter/windowsnapshotprovider/DataBuffer.h"

#include <QMutexLocker>

#include <climits>
#include <cstring>
#include <new>

namespace {

// -1 when the size does not fit the int byte count: wrapping would allocate a buffer too small for its rows.
int byteCount(int width, int height, int bytesPerPixel)
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return 0;
    const qint64 bytes = qint64(width) * height * bytesPerPixel;
    return bytes > INT_MAX ? -1 : int(bytes);
}

} // namespace

DataBuffer::DataBuffer(int width, int height, int bitsPerPixel)
    : ownsData(true)
    , bitsPerPixel(bitsPerPixel)
    , bytesPerPixel(bitsPerPixel / 8)
{
    // A failed allocation leaves the size 0: no reader takes the frame's bytes from its null data.
    allocFailed = !resize(width, height);
}

DataBuffer::DataBuffer(unsigned char *data, int width, int height, int bitsPerPixel)
    : data(data)
    , width(width)
    , height(height)
    , bitsPerPixel(bitsPerPixel)
    , bytesPerPixel(bitsPerPixel / 8)
{
    byteLength = qMax(0, byteCount(width, height, bytesPerPixel));
    m_capacity = byteLength;
}

DataBuffer::~DataBuffer()
{
    if (ownsData)
        delete[] data;
}

bool DataBuffer::resize(int newWidth, int newHeight)
{
    const int bytes = byteCount(newWidth, newHeight, bytesPerPixel);
    if (bytes < 0) {
        allocFailed = true;
        return false;
    }
    if (bytes > m_capacity) {
        if (!ownsData && data) {
            return false;
        }
        unsigned char *grown = new (std::nothrow) unsigned char[size_t(bytes)];
        if (!grown) {
            allocFailed = true;
            return false;
        }
        delete[] data;
        data = grown;
        ownsData = true;
        m_capacity = bytes;
    }
    width = newWidth;
    height = newHeight;
    byteLength = bytes;
    allocFailed = false;
    return true;
}

bool DataBuffer::copyRect(const DataBuffer &source, const QRect &rect)
{
    // Beyond the last-row test, a rectangle outside the source's columns or of another pixel size
    // is refused too: its rows would read past the source's end or wrap into the next row.
    if (!data || !source.data || rect.isEmpty() || rect.left() < 0 || rect.top() < 0
        || rect.right() >= source.width || bytesPerPixel != source.bytesPerPixel)
        return false;
    const qint64 sourceStride = qint64(source.width) * source.bytesPerPixel;
    const qint64 lastRowStart = (qint64(rect.bottom()) * source.width + rect.left()) * source.bytesPerPixel;
    if (lastRowStart >= source.byteLength)
        return false;
    if (!resize(rect.width(), rect.height()))
        return false;
    std::memset(data, 0xFF, size_t(byteLength));
    const size_t rowBytes = size_t(rect.width()) * size_t(bytesPerPixel);
    const unsigned char *from = source.data + qint64(rect.top()) * sourceStride + qint64(rect.left()) * bytesPerPixel;
    for (int row = 0; row < rect.height(); ++row)
        std::memcpy(data + size_t(row) * rowBytes, from + row * sourceStride, rowBytes);
    return true;
}

DataBufferPool::DataBufferPool(void *userData, CreateCallback create, ReleaseCallback release, int maximum)
    : m_maximum(maximum)
    , m_create(create)
    , m_release(release)
    , m_userData(userData)
{
}

DataBufferPool::~DataBufferPool()
{
    clear();
}

DataBuffer *DataBufferPool::get()
{
    QMutexLocker lock(&m_mutex);
    if (!m_buffers.empty()) {
        DataBuffer *buffer = m_buffers.front();
        m_buffers.pop_front();
        return buffer;
    }
    DataBuffer *created = nullptr;
    if (m_create)
        m_create(&created, m_userData);
    return created;
}

void DataBufferPool::clear()
{
    while (!m_buffers.empty()) {
        DataBuffer *buffer = m_buffers.front();
        m_buffers.pop_front();
        release(buffer);
    }
}

void DataBufferPool::recycle(DataBuffer *buffer)
{
    // A pooled null would later be handed out by get as if no buffer could be made.
    if (!buffer)
        return;
    QMutexLocker lock(&m_mutex);
    if (int(m_buffers.size()) <= m_maximum) {
        m_buffers.push_back(buffer);
        return;
    }
    release(buffer);
}

void DataBufferPool::release(DataBuffer *buffer)
{
    if (m_release)
        m_release(buffer);
    else
        delete buffer;
}
