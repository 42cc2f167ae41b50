#pragma once
// A locked ring buffer of bytes: the loopback thread writes, the microphone's streaming thread
// reads. Bytes that do not fit are dropped.
#include <mutex>
#include <vector>

class CtsBuffer
{
public:
    explicit CtsBuffer(int capacity);
    virtual ~CtsBuffer() = default;
    // Bytes read; -2 when not valid, -1 for bad arguments.
    virtual int Read(int n, unsigned char *destination);
    // Bytes written; 0 when full or n is 0.
    virtual int Write(int n, const unsigned char *source);
    // 0, or -1 (nothing changed) when the memory cannot be had.
    int Resize(int capacity);
    int used();

private:
    std::mutex m_lock;
    int m_valid = 1;
    std::vector<unsigned char> m_buffer;
    int m_capacity = 0;
    int m_used = 0;
    int m_read = 0;
    int m_write = 0;
};
