// The search's key of an instance under its parent (position, model and word), and a table from
// such keys to small values: open addressing with linear probing in a power-of-two array. Keys are
// never erased, a key's value tells whether it still holds; a lookup allocates nothing, and the
// array goes through the engine's counted allocations.
#pragma once

#include "MemPool.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace voxgrade {

struct ChildKey {
    const void *gram, *node, *def;
    uintptr_t word;
    bool operator==(const ChildKey &o) const { return gram == o.gram && node == o.node && def == o.def && word == o.word; }
};

// A key's hash, with what it stands under (its parent; null for none) mixed in.
inline uint64_t childKeyHash(const ChildKey &k, const void *under)
{
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(k.gram));
    h = h * 1000003u ^ uint64_t(reinterpret_cast<uintptr_t>(k.node));
    h = h * 1000003u ^ uint64_t(reinterpret_cast<uintptr_t>(k.def));
    h = h * 1000003u ^ uint64_t(k.word);
    h = h * 1000003u ^ uint64_t(reinterpret_cast<uintptr_t>(under));
    // Addresses are aligned and close together: their bits are mixed before a mask.
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 29;
    return h;
}

// Value is copied bytewise. A key's gram is never null: a null gram marks a free slot.
template <typename Value>
class ChildKeyTable {
    static_assert(std::is_trivially_copyable<Value>::value, "values move bytewise");

public:
    ChildKeyTable() = default;
    ~ChildKeyTable() { countedFree(m_entries); }
    ChildKeyTable(const ChildKeyTable &) = delete;
    ChildKeyTable &operator=(const ChildKeyTable &) = delete;

    size_t size() const { return m_size; }

    Value *find(const ChildKey &key)
    {
        if (!m_entries)
            return nullptr;
        for (size_t i = home(key);; i = (i + 1) & m_mask) {
            Entry &e = m_entries[i];
            if (!e.key.gram)
                return nullptr;
            if (e.key == key)
                return &e.value;
        }
    }

    // The key's value, value itself when the key is new; null when the key has no gram or the
    // table cannot grow.
    Value *insert(const ChildKey &key, const Value &value)
    {
        if (!key.gram)
            return nullptr;
        if (Value *v = find(key))
            return v;
        if ((m_size + 1) * 2 > m_mask + 1 && !grow())
            return nullptr;
        Entry *e = place(key);
        e->value = value;
        ++m_size;
        return &e->value;
    }

    void clear()
    {
        countedFree(m_entries);
        m_entries = nullptr;
        m_mask = m_size = 0;
    }

private:
    struct Entry {
        ChildKey key;
        Value value;
    };
    static constexpr size_t FirstSize = 64;

    size_t home(const ChildKey &k) const { return size_t(childKeyHash(k, nullptr)) & m_mask; }
    Entry *place(const ChildKey &key)
    {
        size_t i = home(key);
        while (m_entries[i].key.gram)
            i = (i + 1) & m_mask;
        m_entries[i].key = key;
        return &m_entries[i];
    }
    bool grow()
    {
        const size_t count = m_entries ? (m_mask + 1) * 2 : FirstSize;
        auto *entries = static_cast<Entry *>(countedAlloc(count * sizeof(Entry)));
        if (!entries)
            return false;
        Entry *old = m_entries;
        const size_t oldCount = old ? m_mask + 1 : 0;
        m_entries = entries;
        m_mask = count - 1;
        for (size_t i = 0; i < oldCount; ++i)
            if (old[i].key.gram)
                place(old[i].key)->value = old[i].value;
        countedFree(old);
        return true;
    }

    Entry *m_entries = nullptr; // zeroed by countedAlloc: every slot free
    size_t m_mask = 0, m_size = 0;
};

} // namespace voxgrade
