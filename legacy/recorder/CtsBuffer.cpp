/*
 * Moves bytes through a fixed-size ring under one mutex. m_read and m_write wrap at the capacity,
 * and m_used tells a full ring from an empty one, since both have equal positions.
 */
#include "CtsBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

CtsBuffer::CtsBuffer(int capacity)
{
    Resize(capacity);
}

int CtsBuffer::Read(int n, unsigned char *destination)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_valid)
        return -2;
    // The empty check also keeps the modulo below from dividing by zero.
    if (m_buffer.empty() || !destination || n <= 0)
        return -1;
    n = std::min(n, m_used);
    // Splits the copy at the end of the storage. With capacity 10, m_read 8 and n 5, 2 bytes come
    // from the end and 3 from the front, and m_read becomes 3.
    const int first = std::min(n, m_capacity - m_read);
    std::memcpy(destination, m_buffer.data() + m_read, size_t(first));
    std::memcpy(destination + first, m_buffer.data(), size_t(n - first));
    m_used -= n;
    m_read = (m_read + n) % m_capacity;
    return n;
}

int CtsBuffer::Write(int n, const unsigned char *source)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_valid)
        return -2;
    if (m_buffer.empty() || !source || n < 0)
        return -1;
    if (m_used == m_capacity || n == 0)
        return 0;
    n = std::min(n, m_capacity - m_used);
    const int first = std::min(n, m_capacity - m_write);
    std::memcpy(m_buffer.data() + m_write, source, size_t(first));
    std::memcpy(m_buffer.data(), source + first, size_t(n - first));
    m_used += n;
    m_write = (m_write + n) % m_capacity;
    return n;
}

int CtsBuffer::Resize(int capacity)
{
    std::lock_guard<std::mutex> lock(m_lock);
    try {
        // Allocates before touching any member, so a failure keeps the old contents; success
        // discards them.
        std::vector<unsigned char> fresh(size_t(std::max(capacity, 0)));
        m_buffer.swap(fresh);
    } catch (const std::bad_alloc &) {
        return -1;
    }
    m_capacity = int(m_buffer.size());
    m_used = m_read = m_write = 0;
    return 0;
}

int CtsBuffer::used()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_used;
}
