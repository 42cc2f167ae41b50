#pragma once
// The client's link to its classroom servers over the binary classroom protocol: the gate's
// version check and server list (UDP, then TCP), the media signature and the room join, then
// one TCP connection to the registration server whose receive thread reassembles, parses and
// posts every message to the main window (ProtocolRecords.h). One object per running class,
// owned by the main window.
//
// Threads: the UI thread runs init() (the whole link sequence, before the receive thread exists),
// every send, the keep-alive, stop() and rejoinRoom(). The receive thread only receives,
// reassembles, parses and posts; it never sends and never touches a window.
#include "ProtocolFrame.h"
#include "ProtocolRecords.h"

#include "common/CThread.h"

#include "win32/net/Winsock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tessaly {

// The room's "starttime" text (YYYYMMDDhhmmss in UTC+8) as seconds since 1970 UTC; fields
// missing at the end count as their lowest value, a text that is not whole fields of digits is 0.
std::uint64_t parseStartTime(const std::string &text);

class CProtocolMgr : public CThread
{
public:
    // The waits of the link and the receive loop; tests shorten them.
    struct Timings
    {
        int receiveWaitMs = 5000;  // one wait of the receive loop before the stop flag is tested
        int gateWaitMs = 500;      // one wait for a gate reply ...
        int gateWaits = 10;        // ... and how many
        std::uint32_t keepAliveMs = 15000; // quiet time after which sendActive sends 838
        int connectTimeoutMs = 10000;
        // A rejoin's connect: short, so that the first try after a network's return is soon.
        int rejoinConnectTimeoutMs = 2000;
        // The registration link is given up this long after the server's last packet (the
        // kernel probes a quiet link from 3 s on): a network gone without a word is noticed and
        // the window rejoins, where the kernel's backed-off retransmissions would keep the dead
        // link for many seconds after the network's return.
        unsigned deadLinkMs = 10000;
    };
    using TickSource = std::function<std::uint32_t()>;

    CProtocolMgr();
    ~CProtocolMgr() override;

    void setTimings(const Timings &timings) { m_timings = timings; }
    // Milliseconds for the keep-alive (the system's tick count by default).
    void setTickSource(TickSource ticks) { m_ticks = std::move(ticks); }

    // Stops a running link, then runs the link sequence on the calling thread and starts the
    // receive thread when it succeeds. The own user, the room and the main window are taken from
    // the global context here and kept for this link; each join takes the own role and flags anew.
    void init(const std::wstring &version, const std::wstring &gateHost, std::uint16_t gatePort,
              std::uint32_t signatureA, std::uint32_t signatureB, std::uint8_t versionFlag);
    // Sets the stop flag, wakes the receive thread (socket shut down first), joins it, closes.
    virtual void stop();
    // After a disconnect: connects and joins again, then receives on a new thread.
    bool rejoinRoom();
    int lastError() const { return m_lastError; }
    bool isLinked() const;

    // The link sequence's steps (public for the window's tests of each step).
    int linkServer();
    int getVersion();
    bool getServerList();
    bool assignServer();
    int queryTls(std::uint32_t valueA, std::uint32_t valueB, std::uint32_t userId, std::uint32_t address, std::uint16_t port);
    // connectTimeoutMs 0: the link's own connect time-out.
    bool joinRoom(int connectTimeoutMs = 0);
    bool connectRegServer(int connectTimeoutMs = 0);

    // Fragments and sends one message; false when a fragment could not be sent.
    bool sendMessage(std::uint16_t type, const void *payload, int length, std::uint32_t destination,
                     std::uint16_t argument = 0xFFFF);
    // One request and one reply on a fresh socket; capacity in: the buffer's size, out: the bytes received.
    bool requestServer(std::uint8_t *buffer, int requestLength, int &capacity, std::uint32_t address,
                       std::uint16_t port, bool useTcp);
    // The keep-alive (838) after 15 s without traffic; true without sending before that.
    bool sendActive();

    // Typed senders, all to the room unless said.
    bool queryMembers();            // 804
    bool sendType833();             // 833
    bool queryFileDownloadData();   // 826
    bool sendType819();             // 819
    bool changeRole(const UserInfo *user);      // 810
    bool sendType811(const RoomInfo &room);     // 811
    bool sendType812(std::uint32_t userId, std::uint16_t value);
    bool sendLiveWb(const std::uint8_t bytes[3]);       // 820
    bool sendLiveDoc(const std::uint8_t bytes[11]);     // 821
    bool sendType822(const std::uint8_t bytes[2]);
    bool sendType823(bool on);
    bool sendType824(std::uint32_t targetUser);          // to that user
    bool sendLivingState(const std::uint8_t bytes[17]); // 828
    bool sendType831(std::uint32_t value);
    // A document id as two halves, low first; the argument is the document's cookie.
    bool sendType835(std::uint32_t low, std::uint32_t high, std::uint16_t argument);
    bool sendType836(const UserInfo &user, std::uint16_t giftId, std::uint16_t count);
    bool sendType839(bool on);
    bool sendType840(std::uint64_t value);
    // 818, the pen record: kind 1 or 5, sender, colour in the low and size in the high byte of
    // colourAndSize, mode, pen id (wire order: kind, sender, colour, size, mode, pen id).
    bool sendForwardMsg12(std::uint32_t sender, std::uint8_t kind, std::uint32_t penId, std::uint16_t colourAndSize,
                          std::uint8_t mode);
    // 818, an operation record (wire order: kind, sender, document, object, page).
    bool sendForwardMsg19(std::uint32_t sender, std::uint8_t kind, std::uint64_t documentId, std::uint32_t objectId,
                          std::uint16_t page);
    // 818, a stroke: 24 + 4 x points bytes; true without sending when there are no points.
    bool sendStroke(const NotationHead &head, const NotationPlace &place, const StrokeStyle &style,
                    const std::vector<std::uint32_t> &points, std::uint16_t argument);
    // 818, a text note: 34 + the text's UTF-8 bytes, no count.
    bool sendForwardText(const NotationHead &head, const NotationPlace &place, const TextStyle &style,
                         const std::wstring &text);
    bool sendChatMessage(const UserInfo &sender, const FontInfo &font, const std::wstring &text); // 808
    bool sendPoll(const std::uint8_t record[12]);                          // 841
    bool sendAnswerPoll(const std::uint8_t record[12]);                    // 842
    bool sendStopPoll(const std::uint8_t record[12], std::uint16_t argument); // 844
    bool sendSignin(const std::uint8_t record[9]);                         // 845
    bool sendReplySignin(const std::uint8_t record[9]);                    // 846
    bool sendStopSignin(const std::uint8_t record[9], std::uint16_t argument); // 847

    // Handles one complete message (receive thread); public for the fuzz target and the tests
    // that feed frames without a socket.
    void dispatchMessage(const FrameHeader &header, const std::uint8_t *payload, int length);
    // Takes received bytes as the receive loop does (framing, reassembly, dispatch); false when
    // the link must close.
    bool consumeReceived(const std::uint8_t *bytes, int count);
    // The items of a notation list payload (type 819), as the 819 reply posts them; reading stops,
    // logged, at an item of an unknown shape or one cut short.
    static std::vector<NotationItem> notationList(const std::uint8_t *payload, int length);

protected:
    void run() override;

private:
    struct Pending
    {
        std::uint64_t order = 0;
        std::vector<std::vector<std::uint8_t>> frames; // by fragment number
    };

    std::uint32_t ticks() const;
    std::uint16_t nextSequence();
    FrameHeader makeHeader(std::uint16_t type, std::uint16_t argument, std::uint32_t destination) const;
    bool sendRaw(const std::uint8_t *bytes, int length);
    bool sendBytes(std::uint16_t type, const std::vector<std::uint8_t> &payload, std::uint16_t argument = 0xFFFF);
    void closeConnection();
    void closeSocket();
    void receiveLoop();
    bool processBuffer();
    // Reassembly under the store lock: true when the message of the frame is complete.
    bool storeMemPack(std::vector<std::uint8_t> frame, std::uint64_t &key);
    std::vector<std::uint8_t> RetriveMemPack(std::uint64_t key);
    void clearMemPack(int type);
    void post(UINT message, WPARAM wParam, LPARAM lParam) const;
    void takeContext();
    static bool parseVersion(const std::wstring &text, std::uint16_t numbers[4]);

    // Dispatch helpers (CProtocolMgrDispatch.cpp).
    void dispatchUsers(const FrameHeader &h, PayloadReader &r);
    void dispatchChat(const FrameHeader &h, PayloadReader &r);
    void dispatchForward(const FrameHeader &h, PayloadReader &r);
    void dispatchQuestion(PayloadReader &r);
    void dispatchGift(const FrameHeader &h, PayloadReader &r);
    void dispatchPoll(const FrameHeader &h, PayloadReader &r);
    void dispatchSignin(const FrameHeader &h, PayloadReader &r);
    static bool readNotationItem(PayloadReader &r, bool listForm, NotationItem &item, std::uint16_t argument);

    Timings m_timings;
    TickSource m_ticks;
    std::atomic<bool> m_stop{false};
    std::uint32_t m_gateAddress = 0xFFFFFFFF;
    std::uint16_t m_gatePort = 0;
    std::wstring m_version;
    std::uint8_t m_versionFlag = 1;
    std::uint32_t m_sigA = 0;
    std::uint32_t m_sigB = 0;
    int m_lastError = 0;
    std::vector<ServerEntry> m_servers;
    ServerEntry m_regServer;

    // The link's identity, taken from the global context by init().
    HWND m_window = 0;
    std::uint32_t m_userId = 0;
    UserInfo m_user;
    RoomInfo m_room;

    mutable std::mutex m_socketLock;
    win32::SOCKET m_socket = win32::INVALID_SOCKET;
    std::vector<std::uint8_t> m_buffer; // one largest frame
    int m_held = 0;

    std::mutex m_storeLock;
    std::map<std::uint64_t, Pending> m_store;
    std::uint64_t m_storeOrder = 0;

    std::mutex m_sequenceLock;
    std::uint16_t m_sequence = 0;
    std::atomic<std::uint32_t> m_lastActivity{0};
};

} // namespace tessaly
