#pragma once
// The private-message routing of the main windows as data: one row per id with its handling and
// what the posted record is. Whatever the handling, a posted record is freed after it, and a
// protocol id without a row is freed too, so no path leaks what another thread allocated.
#include "protocol/ProtocolRecords.h"

#include "common/CLogger.h"

#include <cstddef>

namespace tessaly {

enum class Handling {
    Handle,  // the row's handler runs
    Swallow, // marked handled and logged with the window's name, nothing else
    Pass,    // left to the kit (not handled), ahead of a shared row that would take it
    Ask,     // the row's asker runs and says whether the message was handled
};

enum class Record {
    None,     // plain numbers
    Protocol, // freed by releaseProtocolMessage
};

template <typename Window>
struct DispatchEntry
{
    UINT id;
    Handling handling;
    void (Window::*handler)(WPARAM, LPARAM);
    Record record;
    bool (Window::*asker)(WPARAM, LPARAM) = nullptr;
};

constexpr bool isProtocolMessage(UINT id)
{
    return id >= WM_USER_LINK_RESULT && id <= WM_USER_SIGNIN_CANCEL;
}

// A table held elsewhere (the rows every main window shares).
template <typename Window>
struct DispatchTable
{
    const DispatchEntry<Window> *rows;
    std::size_t count;
};

// Runs the row of `id` in `rows`, if any, and frees its record; false without a row. `handled`
// is what the row answers.
template <typename Window>
bool runDispatchRow(Window &window, const DispatchEntry<Window> *rows, std::size_t count, const wchar_t *windowName,
                    UINT id, WPARAM wParam, LPARAM lParam, bool &handled)
{
    for (std::size_t i = 0; i < count; ++i) {
        const DispatchEntry<Window> &entry = rows[i];
        if (entry.id != id)
            continue;
        handled = true;
        switch (entry.handling) {
        case Handling::Handle: (window.*entry.handler)(wParam, lParam); break;
        // Swallowed with a line: otherwise nothing would show which window dropped the message.
        case Handling::Swallow: CLogger::instance().logf(L"Infor : %s swallows message %u", windowName, id); break;
        case Handling::Pass: handled = false; break;
        case Handling::Ask: handled = (window.*entry.asker)(wParam, lParam); break;
        }
        if (entry.record == Record::Protocol)
            releaseProtocolMessage(id, wParam, lParam);
        return true;
    }
    return false;
}

// Routes one message through the window's own rows, then the shared rows of its base; false when
// neither has a row for it, or its row leaves it (DuiLib goes on with it). A protocol id without a
// row is freed too.
template <typename Window, typename Base>
bool dispatchPrivateMessage(Window &window, const DispatchTable<Window> &own, const DispatchTable<Base> &shared,
                            const wchar_t *windowName, UINT id, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    if (isProtocolMessage(id))
        storeProtocolContext(id, lParam);
    if (runDispatchRow(window, own.rows, own.count, windowName, id, wParam, lParam, handled))
        return handled;
    if (runDispatchRow(static_cast<Base &>(window), shared.rows, shared.count, windowName, id, wParam, lParam, handled))
        return handled;
    if (isProtocolMessage(id))
        releaseProtocolMessage(id, wParam, lParam);
    return false;
}

// The check of a command that changes the room or another user: logs and answers false for a
// sender the members record does not trust.
template <typename Members>
bool acceptCommand(const Members &members, std::uint32_t sender, UINT id)
{
    if (members.mayCommand(sender))
        return true;
    CLogger::instance().logf(L"Warning : message %u from sender %u dropped", id, sender);
    return false;
}

} // namespace tessaly
