// What the receive thread does with each complete message: checks, one record, one post.
#include "CProtocolMgr.h"

#include "common/CLogger.h"

#include <QString>

#include <functional>
#include <memory>

namespace tessaly {

namespace {

// The smallest payload each fixed-size type needs (0: no fixed size): the fields are read at
// their offsets, so a shorter payload is dropped with a log line rather than read past its end.
int fixedSize(std::uint16_t type)
{
    // A new message type whose handler indexes payload directly needs an entry here, since those
    // reads are not bounds-checked by the reader.
    switch (type) {
    // The handler reads byte 22 and bytes 33 and 34, all inside these 39.
    case 811: return 39;
    // 812 reads up to its u16 at bytes 22 and 23; 835 and 840 read a 16-byte block and a u64, 24
    // bytes in all.
    case 812: case 835: case 840: return 24;
    case 816: case 831: return 4;
    case 820: return 3;
    case 821: return 11;
    case 822: return 2;
    case 823: case 839: return 1;
    case 828: return 17;
    default: return 0;
    }
}

// The block is the header's last 16 bytes: roomid, classid, proxycourseid and proxyid, four u32
// fields that lie side by side because FrameHeader is packed. Reordering those fields would change
// the block.
RoomIdBlock headerBlock(const FrameHeader &h)
{
    RoomIdBlock block;
    std::memcpy(block.data(), &h.roomid, 16);
    return block;
}

// Takes the 16 bytes at the reader's position and moves past them. With fewer left the block is
// all zeros and the reader is marked failed.
RoomIdBlock payloadBlock(PayloadReader &r)
{
    RoomIdBlock block{};
    r.bytes(block.data(), 16);
    return block;
}

// The count bounds the text, so the bytes need no terminator. Callers must have compared count
// with left() first, since nothing is checked here.
CString utf8Text(const std::uint8_t *bytes, int count)
{
    return CString(QString::fromUtf8(reinterpret_cast<const char *>(bytes), count));
}

// 9 fixed bytes and two strings; in 804, 805 and 833 the screen name comes first.
UserInfo readUser(PayloadReader &r, bool screenNameFirst)
{
    UserInfo user;
    user.userId = r.read<std::uint32_t>();
    user.serverId = r.read<std::uint16_t>();
    user.role = r.read<std::uint8_t>();
    user.flags = r.read<std::uint8_t>();
    user.state1 = r.read<std::uint8_t>();
    // Both strings are read in wire order before either is assigned, because the flag changes
    // which name they are, not where they stand.
    const std::wstring first = r.string();
    const std::wstring second = r.string();
    user.screenName = screenNameFirst ? first : second;
    user.userName = screenNameFirst ? second : first;
    // A user cut short still comes back, with zeros and empty strings from the failing read on, so
    // callers test r.failed() before using it.
    return user;
}

// The digest as 32 lower-case digits, each byte's high four bits first (not low first): the text
// is then the file's MD5 as MD5::hexDigest writes it, which the document list matches it with.
CString digestText(const std::uint8_t digest[16])
{
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring text;
    for (int i = 0; i < 16; ++i) {
        // The byte 0x3A gives "3" and then "a".
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 0x0F];
    }
    return CString(text);
}

// Reads one file record and leaves the reader at the start of the next, so that calls can follow
// each other through a list. On false the record may be half filled and the position is no longer
// useful.
bool readFileRecord(PayloadReader &r, FileRecord &record)
{
    // 38 is the fixed part: 8 for the id, 8 for the size, 16 for the digest, 4 for the owner and 2
    // for the name's byte count.
    if (r.left() < 38)
        return false;
    record.fileId = r.read<std::uint64_t>();
    const std::uint64_t size = r.read<std::uint64_t>();
    // The 64-bit size is kept as two halves: 0x100000005 becomes sizeLow 5 and sizeHigh 1.
    record.sizeLow = std::uint32_t(size);
    record.sizeHigh = std::uint32_t(size >> 32);
    std::uint8_t digest[16];
    r.bytes(digest, 16);
    record.md5 = digestText(digest);
    record.ownerId = r.read<std::uint32_t>();
    const std::uint16_t count = r.read<std::uint16_t>();
    // at() does no range check, so the peer's count is compared with what is left before the name
    // is touched.
    if (count > r.left())
        return false;
    record.name = utf8Text(r.at(r.position()), count);
    r.seek(r.position() + count);
    return !r.failed();
}

// Hands the record over to the posted message: from here no unique_ptr frees it, and
// releaseProtocolMessage deletes it by message number. T must therefore be the type that function
// drops for the same message. A handler that returns before calling this still frees its record by
// itself.
template <typename T>
LPARAM owned(std::unique_ptr<T> record)
{
    return LPARAM(record.release());
}

} // namespace

// Runs in two stages: a size check for the types with a fixed minimum, then one case per type that
// builds a record and posts it to the window. The larger types go on to their own dispatch method
// with the same reader, still at position 0. The payload is only borrowed, so whatever is posted
// has to be a copy.
void CProtocolMgr::dispatchMessage(const FrameHeader &h, const std::uint8_t *payload, int length)
{
    // A null payload counts as empty whatever length says, so the size checks below drop it before
    // any case indexes it.
    const int L = payload ? length : 0;
    PayloadReader r(payload, L);
    const int need = fixedSize(h.type);
    // True for an 835 or 840 whose result is neither 1 nor -1991. Such a message skips the size
    // check and is dropped without a log line in its case: an 840 with result 0 and 10 bytes goes
    // silently, while one with result 1 and 10 bytes is logged as too short.
    const bool replyChecked = (h.type == 835 || h.type == 840) && h.result != 1 && h.result != -1991;
    // A granted join is read by the window at fixed offsets up to its user flag byte (66 bytes).
    const int needed = h.type == 803 && h.result == 1 ? 66 : need;
    if (needed && L < needed && !replyChecked) {
        CLogger::instance().logf(L"Error : protocol message too short, dropped, type=%u, len=%d", unsigned(h.type), L);
        return;
    }
    // It returns nothing, so a case can log and leave in one statement; the record made so far is
    // freed by its unique_ptr.
    auto malformed = [&] {
        CLogger::instance().logf(L"Error : protocol message malformed, dropped, type=%u, len=%d", unsigned(h.type), L);
    };
    switch (h.type) {
    case 803:
        // wParam tells the receiver what lParam is: with 1 an array to be freed with delete[],
        // with 0 the result as a plain number.
        if (h.result == 1) {
            auto *copy = new std::uint8_t[size_t(L)];
            std::memcpy(copy, payload, size_t(L));
            post(WM_USER_JOINROOM_RESULT, 1, LPARAM(copy));
        } else {
            // The int16 is widened with its sign, so a result of -5 arrives as -5.
            post(WM_USER_JOINROOM_RESULT, 0, LPARAM(int(h.result)));
        }
        return;
    case 804:
    case 833:
        return dispatchUsers(h, r);
    // The block fills bytes 0 to 15 and the user starts at byte 39; the bytes between are skipped.
    case 805: {
        auto record = std::make_unique<PresenceRecord>();
        record->joined = 1;
        record->roomBlock = payloadBlock(r);
        r.seek(39);
        // seek() stops at the payload's end without failing, so a short payload has to be caught
        // here by its length. One of exactly 39 bytes passes and then fails in readUser, which
        // needs at least 13 more for its 9 fixed bytes and two string counts.
        if (L < 39)
            return malformed();
        record->user = readUser(r, true);
        if (r.failed())
            return malformed();
        return post(WM_USER_PRESENCE, 805, owned(std::move(record)));
    }
    // Everything comes from the header, so no payload length is needed. The type in wParam tells
    // this record from that of an 805.
    case 806: {
        auto record = std::make_unique<PresenceRecord>();
        record->user.userId = h.sender;
        record->user.serverId = h.serverId;
        record->roomBlock = headerBlock(h);
        return post(WM_USER_PRESENCE, 806, owned(std::move(record)));
    }
    case 807:
    case 808:
        return dispatchChat(h, r);
    // The 9 fixed bytes are required and the two names are optional. Here the user name comes
    // first, so readUser with its screen-name-first order does not fit.
    case 810: {
        auto record = std::make_unique<RoleChangeRecord>();
        record->roomBlock = headerBlock(h);
        record->sender = h.sender;
        UserInfo &user = record->user;
        user.userId = r.read<std::uint32_t>();
        user.serverId = r.read<std::uint16_t>();
        user.role = r.read<std::uint8_t>();
        user.flags = r.read<std::uint8_t>();
        user.state1 = r.read<std::uint8_t>();
        // Exactly 9 bytes post a record without names, while 10 bytes are malformed, because the
        // one byte over cannot hold a string's count.
        if (L > 9)
            user.userName = r.string();
        if (r.left() > 0)
            user.screenName = r.string();
        if (r.failed())
            return malformed();
        return post(WM_USER_ROLE_CHANGED, 0, owned(std::move(record)));
    }
    case 811: {
        auto record = std::make_unique<RoomStateRecord>();
        record->roomBlock = payloadBlock(r);
        // These offsets lie past what the reader has consumed and rely on the 39 bytes checked
        // above.
        record->roomState = payload[22];
        // Offset 33 is odd, so the two bytes are copied rather than read through a u16 pointer.
        std::memcpy(&record->actFlags, payload + 33, 2);
        record->sender = h.sender;
        return post(WM_USER_ROOM_STATE, 0, owned(std::move(record)));
    }
    case 812: {
        // The user's own change coming back is ignored.
        if (h.sender == m_userId)
            return;
        auto record = std::make_unique<MemberRightRecord>();
        record->roomBlock = payloadBlock(r);
        // The u32 stands at byte 16 and the u16 at byte 22; bytes 20 and 21 are skipped.
        std::memcpy(&record->userId, payload + 16, 4);
        std::memcpy(&record->value, payload + 22, 2);
        record->sender = h.sender;
        return post(WM_USER_MEMBER_RIGHT, 0, owned(std::move(record)));
    }
    case 813:
        return dispatchQuestion(r);
    case 815: {
        // Bytes 0 to 15 hold the four words and byte 16 is skipped, so the counters start at byte
        // 17 and may be missing altogether.
        if (L < 17)
            return malformed();
        auto record = std::make_unique<AnswerStatRecord>();
        std::uint32_t words[4];
        r.bytes(words, 16);
        // The words are swapped within each pair: 10, 20, 30, 40 on the wire become 20, 10, 40,
        // 30. dispatchQuestion does the same, so the values of both records can be compared.
        record->values[0] = words[1];
        record->values[1] = words[0];
        record->values[2] = words[3];
        record->values[3] = words[2];
        // The record gets 20 counters however many arrive. A payload of 27 bytes carries 10 bytes
        // of them, so five are filled and fifteen stay 0; bytes past the twentieth counter are
        // ignored.
        std::uint16_t counters[20] = {};
        std::memcpy(counters, payload + 17, size_t(std::min(40, L - 17)));
        record->counters.assign(counters, counters + 20);
        return post(WM_USER_ANSWER_STAT, 0, owned(std::move(record)));
    }
    case 816:
        // The number travels in an allocated u32, not in lParam itself, and the receiver has to
        // free it.
        return post(WM_USER_CLASS_COUNTDOWN, 0, owned(std::make_unique<std::uint32_t>(r.read<std::uint32_t>())));
    case 817:
        return post(WM_USER_SAME_NAME_LOGIN, 0, 0);
    case 818:
        return dispatchForward(h, r);
    case 819:
        // The list is posted even when it is empty or was cut at a broken item, so the window gets
        // an answer for each 819.
        return post(WM_USER_NOTATION_LIST, 0,
                    owned(std::make_unique<std::vector<NotationItem>>(notationList(payload, L))));
    case 820: {
        auto record = std::make_unique<LiveWbRecord>();
        // The wire bytes go straight into the record, so its first 3 bytes must keep the payload's
        // layout. The 11 bytes of an 821 are read the same way.
        r.bytes(record.get(), 3);
        return post(WM_USER_LIVE_WB, 0, owned(std::move(record)));
    }
    case 821: {
        auto record = std::make_unique<LiveDocRecord>();
        r.bytes(record.get(), 11);
        return post(WM_USER_LIVE_DOC, 0, owned(std::move(record)));
    }
    case 822:
        return post(WM_USER_LIVE_CAMERA, 0, owned(std::make_unique<LiveCameraRecord>(LiveCameraRecord{r.read<std::uint16_t>()})));
    case 823:
        // A first byte of 1 posts 1 and any other value posts 0.
        return post(WM_USER_SCREEN_SHARE, WPARAM(h.sender), payload[0] == 1 ? 1 : 0);
    case 824:
        // The sender goes along for the window's check of who may kick.
        return post(WM_USER_KICKED_OFF, WPARAM(h.sender), 0);
    case 825:
    case 830: {
        auto record = std::make_unique<FileRecord>();
        if (!readFileRecord(r, *record)) {
            CLogger::instance().logf(L"Error : parse PPT file failed, type=%d, nlen=%d", int(h.type), L);
            return;
        }
        // An 830 is the same record with a result, which comes from the frame header and not from
        // the payload.
        if (h.type == 830) {
            record->result = h.result;
            CLogger::instance().logf(L"Infor : recv  PPT_ConvertRet, ret=%d ,fileid=%I64u, ownerid=%u, name(%s)", int(h.result),
                                     record->fileId, record->ownerId, record->name.GetString());
        }
        return post(WM_USER_FILE_INFO, 0, owned(std::move(record)));
    }
    case 826: {
        auto list = std::make_unique<std::vector<FileRecord>>();
        // Each record takes at least 38 bytes, so the loop always moves on and ends.
        while (r.position() < L) {
            FileRecord record;
            // The start is noted first because a failed read may already have moved the position,
            // and the log line should name where the broken record begins.
            const int at = r.position();
            if (!readFileRecord(r, record)) {
                CLogger::instance().logf(L"Error : _eType_QueryFileDownload_Data, parse PPT file failed, parsed_len=%d, total_len=%d",
                                         at, L);
                // With a broken record the start of the next is unknown, so reading stops. The
                // records before it are still posted, unlike a member list, which is dropped
                // whole.
                break;
            }
            list->push_back(std::move(record));
        }
        return post(WM_USER_FILE_LIST, 0, owned(std::move(list)));
    }
    case 828: {
        auto record = std::make_unique<LivingStateRecord>();
        r.bytes(record->bytes.data(), 17);
        return post(WM_USER_LIVING_STATE, 0, owned(std::move(record)));
    }
    // Unlike the countdown of an 816, the number is in lParam itself and there is nothing to free.
    case 831:
        // The sender goes along for the window's check of who may change the class time.
        return post(WM_USER_EXTEND_TIME, WPARAM(h.sender), LPARAM(r.read<std::uint32_t>()));
    case 835: {
        // The result was already judged before the size check; leaving here keeps the reader off a
        // payload whose length was not tested.
        if (replyChecked)
            return;
        auto record = std::make_unique<DocRemoveRecord>();
        record->roomBlock = payloadBlock(r);
        record->documentId = r.read<std::uint64_t>();
        record->argument = h.argument;
        // The sender goes along for the window's check of who may remove a document.
        return post(WM_USER_DOC_REMOVE, WPARAM(h.sender), owned(std::move(record)));
    }
    case 836:
        return dispatchGift(h, r);
    case 839:
        return post(WM_USER_LIVE_MEDIA_FILE, 0, payload[0] == 1 ? 1 : 0);
    case 840: {
        if (replyChecked)
            return;
        auto record = std::make_unique<DocSelectRecord>();
        record->roomBlock = payloadBlock(r);
        record->documentId = r.read<std::uint64_t>();
        return post(WM_USER_DOC_SELECT, 0, owned(std::move(record)));
    }
    case 841:
    case 842:
    case 844:
        return dispatchPoll(h, r);
    case 845:
    case 846:
    case 847:
        return dispatchSignin(h, r);
    default:
        CLogger::instance().logf(L"Error : parotaol manager parse data, unknown message type(%u), datalen=%d", unsigned(h.type), L);
        return;
    }
}

void CProtocolMgr::dispatchUsers(const FrameHeader &h, PayloadReader &r)
{
    // A refusal posts the result as a plain number with wParam 0, so the receiver must look at
    // wParam before it treats lParam as a list.
    if (h.result != 1)
        return post(WM_USER_MEMBER_LIST, 0, LPARAM(int(h.result)));
    auto users = std::make_unique<std::vector<UserInfo>>();
    // Nine or fewer bytes at the end are taken as no further user and ignored: with two users of
    // 20 bytes in a payload of 45, the last 5 are skipped. With 10 to 12 left a user is begun, its
    // strings fail and the list is dropped. An empty payload posts an empty list.
    while (r.position() + 9 < r.length()) {
        users->push_back(readUser(r, true));
        // The whole list goes, not only its broken tail: a list posted short would count as
        // answered, while without an answer the window's member timer asks again.
        if (r.failed()) {
            CLogger::instance().logf(L"Error : protocol message malformed, dropped, type=%u, len=%d", unsigned(h.type),
                                     r.length());
            return;
        }
    }
    post(WM_USER_MEMBER_LIST, 1, owned(std::move(users)));
}

// Who sent the message and in which room comes from the header, the rest from the payload. The
// fields are read without a check in between, because a failed reader stays failed and gives zeros
// and empty strings; the one test before the post covers them all.
void CProtocolMgr::dispatchChat(const FrameHeader &h, PayloadReader &r)
{
    auto record = std::make_unique<ChatRecord>();
    // An 808 gives kind 1 and an 807 kind 0.
    record->kind = h.type == 808 ? 1 : 0;
    UserInfo &sender = record->sender;
    sender.userId = h.sender;
    sender.serverId = h.serverId;
    record->roomBlock = headerBlock(h);
    sender.role = r.read<std::uint8_t>();
    sender.flags = r.read<std::uint8_t>();
    sender.state1 = r.read<std::uint8_t>();
    // The user name comes first here, the other way round from the users of 804, 805 and 833.
    sender.userName = r.string();
    sender.screenName = r.string();
    record->font.bold = r.read<std::uint8_t>() > 0;
    record->font.underline = r.read<std::uint8_t>() > 0;
    record->font.italic = r.read<std::uint8_t>() > 0;
    record->font.size = r.read<std::uint8_t>();
    record->font.colour = r.read<std::uint32_t>();
    record->font.family = r.string();
    record->text = r.string();
    if (r.failed()) {
        CLogger::instance().logf(L"Error : protocol message malformed, dropped, type=%u, len=%d", unsigned(h.type), r.length());
        return;
    }
    post(WM_USER_CHAT_MESSAGE, 0, owned(std::move(record)));
}

// Reads one notation in either of two forms. In a list each stroke or text carries its own count,
// since another item may follow; a single notation has no count, and its points or text run to the
// payload's end. False means an unknown shape or an item cut short, and the caller does the
// logging.
bool CProtocolMgr::readNotationItem(PayloadReader &r, bool listForm, NotationItem &item, std::uint16_t argument)
{
    r.bytes(&item.head, 5);
    const int shape = item.shape();
    if (shape == 1 || shape == 5) {
        r.bytes(&item.pointer, 7);
        return !r.failed();
    }
    if (shape == 2 || shape == 3) {
        r.bytes(&item.stroke, 19);
        if (r.failed())
            return false;
        // A zero zone is only logged and the item is kept, so whoever divides by the width or
        // height has to test them.
        if (item.stroke.style.zoneWidth == 0 || item.stroke.style.zoneHeight == 0)
            CLogger::instance().logf(listForm ? L"Error : recv notation the zone is zero, width=%d, height=%d, objid=%u"
                                              : L"Error : recv single notation the zone is zero, width=%d, height=%d, objid=%u",
                                     int(item.stroke.style.zoneWidth), int(item.stroke.style.zoneHeight),
                                     item.stroke.place.itemId);
        // In the single form the count follows from the length: 18 bytes left give 4 points, and
        // the 2 bytes over are skipped by the seek below. A u16 count times 4 is at most 262140,
        // so the product fits an int.
        const int count = listForm ? r.read<std::uint16_t>() : r.left() / 4;
        if (r.failed() || count * 4 > r.left())
            return false;
        item.points.resize(size_t(count));
        r.bytes(item.points.data(), count * 4);
        if (!listForm) {
            // Only the single form has a header argument of its own; the value passed for a list
            // is not used.
            item.argument = argument;
            r.seek(r.length());
        }
        return !r.failed();
    }
    if (shape == 4 && listForm) {
        // A list's text item cut short keeps what was read (place, style, count) with an empty
        // text, and the list reads on after it.
        const int at = r.position();
        std::uint16_t count = 0;
        // Each part is read only after left() shows it is there, because one failed read would
        // mark the reader failed and end the whole list. With 20 bytes left the place takes 14,
        // the style does not fit in the remaining 6, and the item is kept with its place alone.
        if (r.left() >= 14)
            r.bytes(&item.text.place, 14);
        if (r.position() > at && r.left() >= 15)
            r.bytes(&item.text.style, 15);
        // The position equals at + 29 only when both the place (14) and the style (15) were read.
        if (r.position() == at + 29 && r.left() >= 2)
            count = r.read<std::uint16_t>();
        // A position short of at + 31 means that the count was not read; otherwise the count
        // itself may claim more than is left.
        if (r.position() < at + 31 || count > r.left()) {
            CLogger::instance().logf(L"Error : Parse notation item, text cut short, parsed_len=%d, total_len=%d",
                                     r.position(), r.length());
            return true;
        }
        item.textValue = utf8Text(r.at(r.position()), count);
        r.seek(r.position() + count);
        return true;
    }
    if (shape == 4) {
        r.bytes(&item.text, 29);
        if (r.failed())
            return false;
        // No count precedes the text: all that follows the 29 bytes belongs to it, and it may be
        // empty.
        const int count = r.left();
        item.textValue = utf8Text(r.at(r.position()), count);
        r.seek(r.position() + count);
        return true;
    }
    return false;
}

void CProtocolMgr::dispatchForward(const FrameHeader &h, PayloadReader &r)
{
    const int L = r.length();
    if (L < 1) {
        CLogger::instance().logf(L"Error : protocol message too short, dropped, type=%u, len=%d", 818u, L);
        return;
    }
    // The byte is looked at without moving the reader, since readNotationItem reads it again as
    // the start of the item's head.
    const std::uint8_t kind = *r.at(0);
    const int shape = kind & 0x0F;
    const int action = kind >> 4;
    // The low four bits are the shape and the high four the action. 0x13 (shape 3, action 1) is a
    // full notation, 0x23 (shape 3, action 2) goes on to the short form below, and 0x21 is a full
    // notation because shapes 1 and 5 are so under each action.
    if (shape == 1 || shape == 5 || action == 1) {
        // Tested before parsing so that an unknown shape gets its own log line and not the one for
        // a malformed message.
        if (action == 1 && shape != 1 && shape != 5 && shape != 2 && shape != 3 && shape != 4) {
            CLogger::instance().logf(L"Error : notation of unknown shape dropped, kind=0x%x, len=%d", unsigned(kind), L);
            return;
        }
        auto item = std::make_unique<NotationItem>();
        if (!readNotationItem(r, false, *item, h.argument)) {
            CLogger::instance().logf(L"Error : protocol message malformed, dropped, type=%u, len=%d", 818u, L);
            return;
        }
        // The owner is who the server says sent it, not what the payload claims.
        item->head.owner = h.sender;
        return post(WM_USER_NOTATION, 0, owned(std::move(item)));
    }
    // The last field read below is a u16 at byte 17, so 19 bytes are needed.
    if (L < 19) {
        CLogger::instance().logf(L"Error : protocol message too short, dropped, type=%u, len=%d", 818u, L);
        return;
    }
    // This message carries two records, one in wParam and one in lParam, and the receiver has to
    // free both.
    auto head = std::make_unique<ForwardHead>();
    auto body = std::make_unique<ForwardBody>();
    // The head keeps the kind byte (byte 0, whose action the window acts on) and the header's
    // sender, not the payload's claim, for the window's check of who may change the notations.
    head->kind = kind;
    head->sender = h.sender;
    std::memcpy(&body->documentId, r.at(5), 8);
    std::memcpy(&body->objectId, r.at(13), 4);
    std::memcpy(&body->page, r.at(17), 2);
    post(WM_USER_FORWARD, WPARAM(head.release()), owned(std::move(body)));
}

// Collects items until the payload ends or one cannot be read. The items before a broken one are
// kept, as its length, and so the start of the next, is unknown. A null payload gives an empty
// list.
std::vector<NotationItem> CProtocolMgr::notationList(const std::uint8_t *payload, int length)
{
    PayloadReader r(payload, length);
    std::vector<NotationItem> list;
    while (r.position() < r.length()) {
        NotationItem item;
        const int at = r.position();
        if (!readNotationItem(r, true, item, 0xFFFF)) {
            // The shape is taken again from the item's first byte, which exists because the loop
            // runs only while the position is below the length.
            const int shape = *r.at(at) & 0x0F;
            // A known shape that runs past the payload is told apart from an unknown shape.
            if (shape == 1 || shape == 2 || shape == 3 || shape == 5)
                CLogger::instance().logf(L"Error : Parse notation item cut short at %d of %d, shape_type=%d", at,
                                         r.length(), shape);
            else
                CLogger::instance().logf(L"Error : Parse notation item, shape_type=%d", shape);
            break;
        }
        list.push_back(std::move(item));
    }
    return list;
}

void CProtocolMgr::dispatchQuestion(PayloadReader &r)
{
    // The four words and the signed byte after them are required; everything later may be cut
    // short and the record is still posted.
    if (r.length() < 17) {
        CLogger::instance().logf(L"Error : protocol message too short, dropped, type=%u, len=%d", 813u, r.length());
        return;
    }
    auto record = std::make_unique<QuestionRecord>();
    std::uint32_t words[4];
    r.bytes(words, 16);
    record->values[0] = words[1];
    record->values[1] = words[0];
    record->values[2] = words[3];
    record->values[3] = words[2];
    record->value = r.read<std::int8_t>();
    // What the blob holds up to where it stops parsing is kept.
    const std::uint16_t count = r.read<std::uint16_t>();
    if (!r.failed() && count <= r.left()) {
        record->question = utf8Text(r.at(r.position()), count);
        r.seek(r.position() + count);
        const std::uint16_t options = r.read<std::uint16_t>();
        if (!r.failed()) {
            // This is the count the sender claims, and options may hold fewer: with 4 claimed and
            // two texts present, optionCount is 4 and options has 2 entries. Loops over the texts
            // must use the vector's size.
            record->optionCount = options;
            for (int i = 0; i < options; ++i) {
                // One byte stands before each option's count and is stepped over.
                r.read<std::uint8_t>();
                const std::uint16_t n = r.read<std::uint16_t>();
                // Leaving at the first option that does not fit also bounds the loop: a claimed
                // 65535 costs no more turns than the payload has bytes for.
                if (r.failed() || n > r.left())
                    break;
                record->options.push_back(utf8Text(r.at(r.position()), n));
                r.seek(r.position() + n);
            }
        }
    }
    CLogger::instance().logf(L"**********解析后的消息strQuestion = %s", record->question.GetString());
    post(WM_USER_QUESTION, 0, owned(std::move(record)));
}

void CProtocolMgr::dispatchGift(const FrameHeader &h, PayloadReader &r)
{
    const int L = r.length();
    // Four bytes come before the fields: the u16 sub-type and two that the seek below skips.
    if (L <= 3) {
        CLogger::instance().logf(L"Error : parse _eType_ForwardMsg, buf data length is not enough, size=%d, len=%d", 4, L);
        return;
    }
    const std::uint16_t subType = r.read<std::uint16_t>();
    if (subType != 1) {
        CLogger::instance().logf(L"Error : parse _eType_ForwardMsg, unknown type (%d)", int(subType));
        return;
    }
    r.seek(4);
    auto record = std::make_unique<GiftRecord>();
    UserInfo &user = record->user;
    user.userId = h.sender;
    user.serverId = h.serverId;
    record->roomBlock = headerBlock(h);
    // The payload may end after any field, but only at a field's end.
    const std::function<void()> fields[] = {
        [&] { user.role = r.read<std::uint8_t>(); },
        [&] { user.flags = r.read<std::uint8_t>(); },
        [&] { user.state1 = r.read<std::uint8_t>(); },
        [&] { user.userName = r.string(); },
        [&] { user.screenName = r.string(); },
        [&] { record->giftId = r.read<std::uint16_t>(); },
        [&] { record->count = r.read<std::uint16_t>(); },
    };
    // The fields are read in table order until the payload is used up. One of 7 bytes ends after
    // state1 and is posted with the names, gift id and count at their defaults, and one of 4 bytes
    // posts the header's values alone.
    for (const auto &field : fields) {
        if (r.position() == L || r.failed())
            break;
        field();
    }
    // Catches both a field cut in the middle, which marks the reader failed, and bytes left over
    // after the last field.
    if (r.failed() || r.position() != L) {
        CLogger::instance().logf(L"Error : parse Gift message failed, data len=%d", L);
        return;
    }
    post(WM_USER_GIFT, 0, owned(std::move(record)));
}

// Serves three types that share a 12-byte id: 841 and 842 post it with the sender, and 844 adds
// the counts of a result. The log line comes first, so the user's own messages are logged too
// before they are ignored.
void CProtocolMgr::dispatchPoll(const FrameHeader &h, PayloadReader &r)
{
    const int L = r.length();
    const wchar_t *line = h.type == 841   ? L"info : _eType_PollEx, poll sponor id = %d"
                          : h.type == 842 ? L"info : _eType_AnswerPollEx, poll sponor id = %d"
                                          : L"info : _eType_StopPollEx, poll sponor id = %d";
    CLogger::instance().logf(line, int(h.sender));
    if (h.sender == m_userId)
        return;
    // Comes before the length check because this kind of stop needs no payload.
    if (h.type == 844 && h.argument == 1)
        return post(WM_USER_POLL_STOP, 0, 0);
    if (L < 12) {
        CLogger::instance().logf(L"Error : protocol message too short, dropped, type=%u, len=%d", unsigned(h.type), L);
        return;
    }
    PollRecord poll;
    r.bytes(poll.id, 12);
    poll.sender = h.sender;
    if (h.type == 841)
        return post(WM_USER_POLL_START, 0, owned(std::make_unique<PollRecord>(poll)));
    if (h.type == 842)
        return post(WM_USER_POLL_ANSWER, WPARAM(h.sender), owned(std::make_unique<PollRecord>(poll)));
    auto result = std::make_unique<PollResultRecord>();
    result->poll = poll;
    result->total = r.read<std::uint16_t>();
    result->answered = r.read<std::uint16_t>();
    // A payload of 12 to 15 bytes has the id but not both counts and ends here, so L is at least
    // 16 below.
    if (r.failed()) {
        CLogger::instance().logf(L"Error : protocol message too short, dropped, type=%u, len=%d", 844u, L);
        return;
    }
    // The quiz values go to the context with the posted result, so a result not posted stores none.
    if (result->answered > result->total) {
        CLogger::instance().logf(L"Error : quiz result dropped, answered=%d above total=%d", int(result->answered),
                                 int(result->total));
        return;
    }
    // Rounded to the nearest whole number: 2 of 3 gives 66.67 and so 67. The check above keeps it
    // between 0 and 100, and a total of 0 gives 0 without dividing.
    const int percentage = result->total ? int(double(result->answered) / result->total * 100 + 0.5) : 0;
    // What follows the first 16 bytes is u16 counters: a payload of 21 bytes has two, and the odd
    // byte is ignored.
    result->counters.resize(size_t((L - 16) / 2));
    r.bytes(result->counters.data(), int(result->counters.size() * 2));
    post(WM_USER_POLL_RESULT, WPARAM(percentage), owned(std::move(result)));
}

// Follows the same order as dispatchPoll: log, ignore the user's own message, handle the stop
// without a payload, then check the length. All three types share one record of a 9-byte id and
// the sender.
void CProtocolMgr::dispatchSignin(const FrameHeader &h, PayloadReader &r)
{
    const int L = r.length();
    const wchar_t *line = h.type == 845   ? L"info : _eType_SigninEx, signin sponor id = %d"
                          : h.type == 846 ? L"info : _eType_ReplySigninEx, reply signin sponor id = %d"
                                          : L"info : _eType_StopSigninEx, stop signin sponor id = %d";
    CLogger::instance().logf(line, int(h.sender));
    if (h.sender == m_userId)
        return;
    if (h.type == 847 && h.argument == 1)
        return post(WM_USER_SIGNIN_CANCEL, 0, 0);
    if (L < 9) {
        CLogger::instance().logf(L"Error : protocol message too short, dropped, type=%u, len=%d", unsigned(h.type), L);
        return;
    }
    auto record = std::make_unique<SigninRecord>();
    r.bytes(record->id, 9);
    record->sender = h.sender;
    // A stop carries its record as well, for the UI thread to store it in the context.
    const UINT message = h.type == 845 ? WM_USER_SIGNIN_START : h.type == 846 ? WM_USER_SIGNIN_REPLY : WM_USER_SIGNIN_STOP;
    // wParam is 0 for a start, whose sender the receiver finds in the record; a reply and a stop
    // have it in both places.
    post(message, h.type == 845 ? 0 : WPARAM(h.sender), owned(std::move(record)));
}

} // namespace tessaly
