#pragma once
// Downloads one file from the file server into "<folder>/<id>_tf" (resuming from its length),
// on a receive thread of its own, and gives it its final name "<folder>/<id>" once every byte
// has arrived; the 100 % notice comes only after that.
#include "CxFileTransBase.h"
#include "CxTCPBase.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace tessaly {

class CxTCPFileRcver : public CxTCPBase, public CxFileTransBase
{
public:
    ~CxTCPFileRcver() override;

    // Makes the folder (one level); 1.
    int setPeer(std::uint32_t address, std::uint16_t port, const QString &folder);
    // 1, -1 when the connection fails, -2 when the partial file cannot be opened.
    int startRecv(const FileTransInfo &info);
    void stop();

    QString partialPath() const { return m_partialPath; }
    QString finalPath() const;

private:
    void receiveLoop();
    bool readSome();
    void finishFile();
    void notifyCompletion();
    std::uint16_t speed() const;

    FileTransInfo m_info;
    std::uint32_t m_address = 0;
    std::uint16_t m_port = 0;
    QString m_folder;
    QString m_partialPath;
    FILE *m_file = nullptr;
    std::uint64_t m_held = 0;
    std::uint64_t m_expected = 0;
    int m_replyState = 0; // 0 waiting, 3 data, 11 refused
    char m_buffer[32768];
    int m_replyBytes = 0;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
    win32::SOCKET m_socket = win32::INVALID_SOCKET;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastNotice;
    bool m_renamed = false;
    bool m_completionNotified = false;
    std::recursive_mutex m_finishLock;
};

} // namespace tessaly
