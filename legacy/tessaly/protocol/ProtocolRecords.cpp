/*
 * Handles posted protocol records at the receiving end: it copies some of their values into the
 * global context, frees them, and turns a notation back into payload bytes. Both message functions
 * choose the type behind lParam by message number alone, so their cases must agree with what was
 * posted. Storing only reads the record and therefore has to come before the release.
 */
#include "ProtocolRecords.h"

#include "app/CGlobalContext.h"
#include "common/TextHelpers.h"

#include <cstring>

namespace tessaly {

namespace {

// T must be the type the record was allocated as. A value of 0 is harmless, since deleting a null
// pointer does nothing.
template <typename T>
void drop(std::uintptr_t value)
{
    delete reinterpret_cast<T *>(value);
}

// Copies the object's bytes as they lie in memory, so T must be a plain type laid out as on the
// wire.
template <typename T>
void append(std::vector<std::uint8_t> &out, const T &value)
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

} // namespace

// The reverse of readNotationItem's single form: no count is written for points or text, because
// the payload's end marks theirs. Three points add 12 bytes after the stroke. An unknown shape
// gives the head alone.
std::vector<std::uint8_t> toForwardBytes(const NotationItem &item)
{
    std::vector<std::uint8_t> out;
    append(out, item.head);
    switch (item.shape()) {
    case 1:
    case 5:
        append(out, item.pointer);
        break;
    case 2:
    case 3:
        append(out, item.stroke);
        for (const std::uint32_t point : item.points)
            append(out, point);
        break;
    case 4: {
        append(out, item.text);
        const std::string utf8 = wideToUtf8(item.textValue.str());
        out.insert(out.end(), utf8.begin(), utf8.end());
        break;
    }
    default:
        break;
    }
    return out;
}

// Call it once for each received message, after the last use of the record. A new message that
// carries a record needs a case here, or the record leaks.
void releaseProtocolMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto l = std::uintptr_t(lParam);
    switch (message) {
    case WM_USER_JOINROOM_RESULT:
        // Without a granted join lParam is a result number and must not be deleted; the member
        // list below follows the same rule.
        if (wParam == 1)
            delete[] reinterpret_cast<std::uint8_t *>(l);
        break;
    case WM_USER_VERSION_RESULT:
        delete[] reinterpret_cast<char *>(l);
        break;
    case WM_USER_MEMBER_LIST:
        if (wParam == 1)
            drop<std::vector<UserInfo>>(l);
        break;
    case WM_USER_PRESENCE: drop<PresenceRecord>(l); break;
    case WM_USER_CHAT_MESSAGE: drop<ChatRecord>(l); break;
    case WM_USER_NOTATION_LIST: drop<std::vector<NotationItem>>(l); break;
    case WM_USER_LIVE_DOC: drop<LiveDocRecord>(l); break;
    case WM_USER_DOC_REMOVE: drop<DocRemoveRecord>(l); break;
    case WM_USER_LIVE_WB: drop<LiveWbRecord>(l); break;
    case WM_USER_LIVE_CAMERA: drop<LiveCameraRecord>(l); break;
    case WM_USER_NOTATION: drop<NotationItem>(l); break;
    case WM_USER_FORWARD:
        drop<ForwardHead>(std::uintptr_t(wParam));
        drop<ForwardBody>(l);
        break;
    case WM_USER_FILE_INFO: drop<FileRecord>(l); break;
    case WM_USER_FILE_LIST: drop<std::vector<FileRecord>>(l); break;
    case WM_USER_CLASS_COUNTDOWN: drop<std::uint32_t>(l); break;
    case WM_USER_ROLE_CHANGED: drop<RoleChangeRecord>(l); break;
    case WM_USER_ROOM_STATE: drop<RoomStateRecord>(l); break;
    case WM_USER_MEMBER_RIGHT: drop<MemberRightRecord>(l); break;
    case WM_USER_QUESTION: drop<QuestionRecord>(l); break;
    case WM_USER_ANSWER_STAT: drop<AnswerStatRecord>(l); break;
    case WM_USER_LIVING_STATE: drop<LivingStateRecord>(l); break;
    // Whatever the result, a record that came with it is the receiver's to free.
    case WM_USER_QUERYTLS_RESULT: drop<SignatureRecord>(l); break;
    case WM_USER_GIFT: drop<GiftRecord>(l); break;
    case WM_USER_DOC_SELECT: drop<DocSelectRecord>(l); break;
    case WM_USER_POLL_START:
    case WM_USER_POLL_ANSWER: drop<PollRecord>(l); break;
    case WM_USER_POLL_RESULT: drop<PollResultRecord>(l); break;
    case WM_USER_SIGNIN_START:
    case WM_USER_SIGNIN_REPLY:
    case WM_USER_SIGNIN_STOP: drop<SigninRecord>(l); break;
    default:
        break; // plain numbers
    }
}

// A start stores just the sponsor, while a poll result or sign-in stop stores the id as well.
// Messages without a case are left alone, so a plain number in lParam is not taken for a pointer.
void storeProtocolContext(UINT message, LPARAM lParam)
{
    if (!lParam)
        return;
    CGlobalContext *context = CGlobalContext::instance();
    switch (message) {
    case WM_USER_POLL_START:
        context->setPollSponsor(reinterpret_cast<const PollRecord *>(lParam)->sender);
        break;
    case WM_USER_POLL_RESULT: {
        const auto *result = reinterpret_cast<const PollResultRecord *>(lParam);
        context->setPollInfo(result->poll.id);
        context->setPollSponsor(result->poll.sender);
        context->setPollCount(result->total);
        break;
    }
    case WM_USER_SIGNIN_START:
        context->setSigninSponsor(reinterpret_cast<const SigninRecord *>(lParam)->sender);
        break;
    case WM_USER_SIGNIN_STOP: {
        const auto *stop = reinterpret_cast<const SigninRecord *>(lParam);
        context->setSigninInfo(stop->id);
        context->setSigninSponsor(stop->sender);
        break;
    }
    default:
        break;
    }
}

} // namespace tessaly
