#include "CHttpCommonDownload.h"

#include "win/WinUser.h"

#include <QDir>
#include <QFile>

namespace tessaly {

namespace {

// One plain file name: no folder parts and no way out of the target folder.
bool isSafeFileName(const CString &name)
{
    return !name.IsEmpty() && name != L"." && name != L".." && name.Find(L'/') < 0 && name.Find(L'\\') < 0
           && name.Find(L'\0') < 0;
}

} // namespace

CHttpCommonDownload::~CHttpCommonDownload()
{
    // Every wait of a download is bounded, so the thread ends by itself.
    join();
    if (m_file)
        std::fclose(m_file);
}

bool CHttpCommonDownload::setNotify(const DownloadTarget &target)
{
    if (!m_idle)
        return false;
    m_target = target;
    return true;
}

bool CHttpCommonDownload::start(const CString &url, std::int32_t context)
{
    if (!m_idle)
        return false;
    m_url = url;
    m_context = context;
    m_idle = false;
    if (!CThread::start()) {
        m_idle = true;
        return false;
    }
    return true;
}

void CHttpCommonDownload::run()
{
    m_idle = false;
    m_connection.close();
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_fileName.Empty();
    const int result = download();
    const std::uint32_t error =
        result == BadStatus ? std::uint32_t(m_connection.status()) : std::uint32_t(m_connection.lastError());
    m_connection.close();
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    notifyDone(result, error);
}

int CHttpCommonDownload::download()
{
    using Step = RawHttpConnection::ConnectStep;
    switch (m_connection.open(m_url, CString(), false)) {
    case Step::Ok: break;
    case Step::BadUrl: return BadUrl;
    case Step::NoSocket: return NoSocket;
    case Step::NoAddress: return NoAddress;
    case Step::NonBlocking: return NonBlockingFailed;
    case Step::Select: return SelectFailed;
    case Step::Blocking: return BlockingFailed;
    case Step::ConnectFailed:
    case Step::SendFailed: return SendFailed;
    }
    // The query is cut off before the last "/" is looked for: it names no part of the picture's
    // file, may hold a "/" itself (image processing options), and the gift lists look the picture
    // up by the name in the path.
    CString path = m_connection.path();
    const int query = path.Find(L'?');
    if (query >= 0)
        path = path.Left(query);
    const CString name = path.Mid(path.ReverseFind(L'/') + 1);
    if (!isSafeFileName(name))
        return BadUrl;
    m_fileName = name;

    if (!m_connection.receiveHeader(false))
        return ReceiveFailed;
    std::uint64_t length = 0;
    switch (m_connection.checkHeader(length)) {
    case RawHttpConnection::Body::None: return Done;
    case RawHttpConnection::Body::Refused: return BadStatus;
    case RawHttpConnection::Body::Chunked: return Chunked;
    case RawHttpConnection::Body::Multipart: return Multipart;
    case RawHttpConnection::Body::Length: {
        if (length == 0)
            return Done;
        std::uint64_t written = 0;
        long count = long(std::min<std::uint64_t>(std::uint64_t(m_connection.heldCount()), length));
        if (!writeData(m_connection.heldBytes(), count))
            return WriteFailed;
        written += std::uint64_t(count);
        while (written < length) {
            const long n = m_connection.receiveSome(m_connection.buffer(), m_connection.bufferSize());
            if (n <= 0)
                return ReceiveFailed;
            // Bytes past the announced length are not part of the file.
            count = long(std::min<std::uint64_t>(std::uint64_t(n), length - written));
            if (!writeData(m_connection.buffer(), count))
                return WriteFailed;
            written += std::uint64_t(count);
        }
        return Done;
    }
    case RawHttpConnection::Body::UntilClose: {
        if (!writeData(m_connection.heldBytes(), m_connection.heldCount()))
            return WriteFailed;
        for (;;) {
            const long n = m_connection.receiveSome(m_connection.buffer(), m_connection.bufferSize());
            // The server's orderly close is the end of such a body; a failure is not.
            if (n == 0)
                return Done;
            if (n < 0)
                return ReceiveFailed;
            if (!writeData(m_connection.buffer(), n))
                return WriteFailed;
        }
    }
    }
    return ReceiveFailed;
}

bool CHttpCommonDownload::writeData(const char *bytes, long count)
{
    if (count <= 0 || m_target.folder.IsEmpty())
        return true;
    if (!m_file) {
        const QString path = m_target.folder.toQString() + "/" + m_fileName.toQString();
        m_file = std::fopen(QFile::encodeName(QDir::cleanPath(path)).constData(), "wb");
        if (!m_file)
            return false;
    }
    if (std::fwrite(bytes, 1, size_t(count), m_file) != size_t(count)) {
        std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    return true;
}

void CHttpCommonDownload::notifyDone(int result, std::uint32_t error)
{
    // Read before going idle: a start() from then on may store the next download's values.
    const DownloadTarget target = m_target;
    const std::int32_t context = m_context;
    m_idle = true;
    if (!target.window || !target.message || !IsWindow(target.window))
        return;
    auto *record = new DownloadResult{context, result, error};
    if (!PostMessage(target.window, target.message, WPARAM(this), LPARAM(record)))
        delete record;
}

} // namespace tessaly
