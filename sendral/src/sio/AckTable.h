#pragma once
// The acknowledgement handlers of one namespace waiting for their answers, by packet id. Ids are
// handed out in increasing order and the answers mostly come back in that order, so the handlers
// wait in a queue in id order: answered ones leave from its front, and an answer out of order is
// found by a binary search. One entry a message, without a node to allocate for each.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <utility>

namespace sio {

template <class Handler>
class AckTable
{
public:
    // id: larger than every id added before; handler: not empty.
    void add(int64_t id, Handler handler) { entries_.emplace_back(id, std::move(handler)); }

    // The handler waiting for id, taken out; an empty one when none waits for it.
    Handler take(int64_t id)
    {
        auto it = entries_.begin();
        if (it == entries_.end() || it->first != id)
            it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                  [](const Entry &e, int64_t wanted) { return e.first < wanted; });
        if (it == entries_.end() || it->first != id || !it->second)
            return Handler();
        Handler handler = std::move(it->second);
        // An answered entry behind an unanswered one stays as a gap until those before it go.
        it->second = Handler();
        while (!entries_.empty() && !entries_.front().second)
            entries_.pop_front();
        return handler;
    }

    void clear() { entries_.clear(); }
    // Entries held, the gaps of answers out of order included.
    size_t size() const { return entries_.size(); }

private:
    using Entry = std::pair<int64_t, Handler>;
    std::deque<Entry> entries_;
};

} // namespace sio
