/*
 * Counts the deletes of up to two chosen heap addresses and builds sample messages whose payloads
 * can be watched that way. The replaced global operator delete hands each pointer to noteFree(),
 * which compares it with the slots that watch() fills. Addresses must be registered before they
 * are deleted, since earlier frees are not remembered.
 */
#include "RecordWatch.h"

#include "app/ContextRecords.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {
// A null slot watches nothing. The slots are atomic because a delete may run on any thread.
std::atomic<void *> g_watched[2];
std::atomic<int> g_freed{0};

void noteFree(void *p)
{
    // Deleting null is legal, and null would otherwise match an empty slot and be counted.
    if (!p)
        return;
    for (auto &w : g_watched) {
        // Set again for each slot, because a failed exchange overwrites it with the slot's value.
        void *expected = p;
        // Emptying the slot on a match counts an address once, even if malloc hands it out again
        // and that later block is deleted too.
        if (w.compare_exchange_strong(expected, nullptr))
            ++g_freed;
    }
}
} // namespace

using namespace tessaly;

namespace recordwatch {

void watch(void *first, void *second)
{
    g_freed = 0;
    g_watched[0] = first;
    g_watched[1] = second;
}

int freed()
{
    return g_freed.load();
}

void clear()
{
    // The count stays, so freed() still answers after this.
    for (auto &w : g_watched)
        w = nullptr;
}

const std::vector<PostedCase> &postedRecordCases()
{
    // The table is built once, but its payloads are allocated anew on each make() call.
    static const std::vector<PostedCase> cases = {
        {WM_USER_VERSION_RESULT, [] { auto *t = new char[8](); return Posted{0, LPARAM(t), {t}}; }},
        {WM_USER_MEMBER_LIST, [] { return record<std::vector<UserInfo>>(1); }},
        {WM_USER_PRESENCE, [] { return record<PresenceRecord>(805); }},
        {WM_USER_PRESENCE, [] { return record<PresenceRecord>(806); }},
        {WM_USER_PRESENCE, [] { return record<PresenceRecord>(7); }},
        {WM_USER_CHAT_MESSAGE, [] { return record<ChatRecord>(); }},
        {WM_USER_NOTATION_LIST, [] { return record<std::vector<NotationItem>>(); }},
        {WM_USER_LIVE_DOC, [] { return record<LiveDocRecord>(); }},
        {WM_USER_DOC_REMOVE, [] { return record<DocRemoveRecord>(); }},
        {WM_USER_LIVE_WB, [] { return record<LiveWbRecord>(); }},
        {WM_USER_LIVE_CAMERA, [] { return record<LiveCameraRecord>(); }},
        {WM_USER_NOTATION, [] { return record<NotationItem>(); }},
        {WM_USER_FORWARD, [] {
             auto *head = new ForwardHead();
             auto *body = new ForwardBody();
             // Two separate allocations travel in one message, so both are listed; freeing both
             // makes freed() return 2.
             return Posted{WPARAM(head), LPARAM(body), {head, body}};
         }},
        {WM_USER_FILE_INFO, [] { return record<FileRecord>(); }},
        {WM_USER_FILE_LIST, [] { return record<std::vector<FileRecord>>(); }},
        {WM_USER_CLASS_COUNTDOWN, [] { return record<std::uint32_t>(); }},
        {WM_USER_ROLE_CHANGED, [] { return record<RoleChangeRecord>(); }},
        {WM_USER_ROOM_STATE, [] { return record<RoomStateRecord>(); }},
        {WM_USER_MEMBER_RIGHT, [] { return record<MemberRightRecord>(); }},
        {WM_USER_QUESTION, [] { return record<QuestionRecord>(); }},
        {WM_USER_ANSWER_STAT, [] { return record<AnswerStatRecord>(); }},
        {WM_USER_LIVING_STATE, [] { return record<LivingStateRecord>(); }},
        {WM_USER_QUERYTLS_RESULT, [] { return record<SignatureRecord>(1); }},
        {WM_USER_GIFT, [] { return record<GiftRecord>(); }},
        {WM_USER_DOC_SELECT, [] { return record<DocSelectRecord>(); }},
        {WM_USER_POLL_START, [] { return record<PollRecord>(); }},
        {WM_USER_POLL_ANSWER, [] { return record<PollRecord>(); }},
        {WM_USER_POLL_RESULT, [] { return record<PollResultRecord>(); }},
        {WM_USER_SIGNIN_START, [] { return record<SigninRecord>(); }},
        {WM_USER_SIGNIN_REPLY, [] { return record<SigninRecord>(); }},
        {WM_USER_SIGNIN_STOP, [] { return record<SigninRecord>(); }},
    };
    return cases;
}

const std::vector<PostedCase> &engineTextCases()
{
    // The text travels in lParam for 1029 and in wParam for the others; objects names it either
    // way.
    static const std::vector<PostedCase> cases = {
        {1029, [] { auto *t = new std::string("e"); return Posted{7, LPARAM(t), {t}}; }},
        {1073, [] { auto *t = new std::string("5"); return Posted{WPARAM(t), 1, {t}}; }},
        {1074, [] { auto *t = new std::string("5"); return Posted{WPARAM(t), 1, {t}}; }},
        {1075, [] { auto *t = new std::string("5"); return Posted{WPARAM(t), 1, {t}}; }},
        {1085, [] { auto *t = new std::string("5"); return Posted{WPARAM(t), 0, {t}}; }},
    };
    return cases;
}

} // namespace recordwatch

void *operator new(std::size_t size)
{
    // malloc(0) may return null, which would look like exhausted memory here, so zero becomes one
    // byte.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void *p) noexcept
{
    // Noted before the free, while no other allocation can hold this address.
    noteFree(p);
    std::free(p);
}
// The array and sized forms forward to the plain delete, so each delete is noted once.
void operator delete[](void *p) noexcept { ::operator delete(p); }
void operator delete(void *p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void *p, std::size_t) noexcept { ::operator delete(p); }
