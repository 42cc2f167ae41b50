#include "MemPool.h"

#include "Log.h"

#include <cstdlib>
#include <cstring>

namespace voxgrade {

AllocStats allocStats;
MemPool globalPool;

namespace {

// Element bytes per kind; kind 4 holds a prefix-tree node (four pointer-wide fields, an id and a
// cost), kind 9 a list entry of two pointers, so both take this build's pointer width instead of
// the 24 and 8 bytes that fit 32-bit pointers.
constexpr int32_t kindSizes[PoolKindCount] = {16, 100, 12, 20, int32_t(4 * sizeof(void *) + 8), 8, 12, 16, 24,
                                              int32_t(sizeof(ListEntry)), 12, 292};

void writeFreeMarker(const PoolKind &k, unsigned char *e)
{
    const int16_t minus100 = -100, hundred = 100;
    const int32_t zero = 0, minusOne = -1;
    switch (k.kind) {
    case 0: std::memcpy(e + 8, &minus100, 2); break;
    case 1: std::memcpy(e + 28, &zero, 4); break;
    case 2: std::memcpy(e, &zero, 4); break;
    case 3: break;
    case 4: std::memcpy(e, &minusOne, 4); break;
    case 5: e[4] = 255; break;
    case 6: e[11] = 255; break;
    case 7: std::memcpy(e + 12, &minusOne, 4); break;
    case 8: std::memcpy(e + 16, &minusOne, 4); break;
    case 9: std::memcpy(e, &zero, 4); break;
    case 10: std::memcpy(e + 2, &hundred, 2); break;
    case 11: e[270] = 0; break;
    }
}

// Tests for the marker; kinds 5 to 8 have it cleared when it is found.
bool takeFreeMarker(const PoolKind &k, unsigned char *e)
{
    int16_t s;
    int32_t i;
    switch (k.kind) {
    case 0: std::memcpy(&s, e + 8, 2); return s == -100;
    case 1: std::memcpy(&i, e + 28, 4); return i == 0;
    case 2: case 3: case 9: std::memcpy(&i, e, 4); return i == 0;
    case 4: std::memcpy(&i, e, 4); return i == -1;
    case 5: if (e[4] != 255) return false; e[4] = 0; return true;
    case 6: if (e[11] != 255) return false; e[11] = 0; return true;
    case 7:
        std::memcpy(&i, e + 12, 4);
        if (i != -1) return false;
        i = 0; std::memcpy(e + 12, &i, 4); return true;
    case 8:
        std::memcpy(&i, e + 16, 4);
        if (i != -1) return false;
        i = 0; std::memcpy(e + 16, &i, 4); return true;
    case 10: std::memcpy(&s, e + 2, 2); return s == 100;
    case 11: return e[270] == 0;
    }
    return false;
}

} // namespace

void *countedAlloc(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    void *p = std::calloc(1, bytes);
    if (!p)
        return nullptr;
    ++allocStats.blocksAllocated;
    allocStats.kilobytesAllocated += double(bytes) / 1024.0;
    return p;
}

int countedFree(void *block)
{
    if (!block)
        return 1;
    std::free(block);
    ++allocStats.blocksFreed;
    return 0;
}

MemPool::MemPool()
{
    for (int k = 0; k < PoolKindCount; ++k) {
        kinds[k].kind = k;
        kinds[k].elementSize = kindSizes[k];
    }
}

MemPool::~MemPool()
{
    poolReleaseAll(*this);
}

bool MemPool::setBatch(int kind, int batch)
{
    if (kind < 0 || kind >= PoolKindCount || batch <= 0)
        return false;
    PoolKind &k = kinds[kind];
    if (k.first || k.stack)
        return false;
    k.batch = batch;
    k.take = batch;
    return true;
}

void *poolAlloc(MemPool &pool, int kind)
{
    if (kind < 0 || kind >= PoolKindCount)
        return nullptr;
    PoolKind &k = pool.kinds[kind];
    if (kind >= pool.level)
        return k.elementSize > 0 ? countedAlloc(size_t(k.elementSize)) : nullptr;
    if (k.batch <= 0)
        return nullptr;
    if (!k.stack) {
        k.stack = static_cast<void **>(countedAlloc(sizeof(void *) * size_t(k.batch)));
        if (!k.stack)
            return nullptr;
        k.take = k.batch;
    }
    if (k.take >= k.batch && !poolRefill(k))
        return nullptr;
    return k.stack[k.take++];
}

int poolFree(PoolKind &k, void *element)
{
    if (!element)
        return 0;
    if (k.stack && k.take > 0) {
        k.stack[--k.take] = element;
    } else {
        writeFreeMarker(k, static_cast<unsigned char *>(element));
        ++k.freeInBlocks;
    }
    return 0;
}

unsigned char *poolNewBlock(PoolKind &k)
{
    if (k.batch <= 0 || k.elementSize <= 0)
        return nullptr;
    auto *block = static_cast<unsigned char *>(countedAlloc(size_t(k.batch) * size_t(k.elementSize)));
    if (!block)
        return nullptr;
    auto *node = static_cast<PoolBlockNode *>(countedAlloc(sizeof(PoolBlockNode)));
    if (!node) {
        countedFree(block);
        return nullptr;
    }
    node->block = block;
    if (k.last)
        k.last->next = node;
    else
        k.first = node;
    k.last = node;
    k.freeInBlocks += k.batch;
    return block;
}

int poolBlocks(const PoolKind &k)
{
    int n = 0;
    for (const PoolBlockNode *b = k.first; b; b = b->next)
        ++n;
    return n;
}

int poolInUse(const PoolKind &k)
{
    const int onStack = k.stack ? k.batch - k.take : 0;
    return poolBlocks(k) * k.batch - k.freeInBlocks - onStack;
}

bool poolRefill(PoolKind &k)
{
    if (!k.stack)
        return false;
    if (k.freeInBlocks < k.batch) {
        unsigned char *block = poolNewBlock(k);
        if (!block)
            return false;
        for (int i = 0; i < k.batch; ++i)
            k.stack[i] = block + size_t(i) * size_t(k.elementSize);
    } else {
        // The scan goes once round the blocks from where the last one stopped, so that the live
        // elements at the front are not passed again on every refill.
        int filled = 0;
        PoolBlockNode *n = k.scanBlock ? k.scanBlock : k.first;
        int i = k.scanBlock ? k.scanIndex : 0;
        for (long long left = (long long)poolBlocks(k) * k.batch; n && left > 0 && filled < k.batch; --left) {
            unsigned char *e = n->block + size_t(i) * size_t(k.elementSize);
            if (takeFreeMarker(k, e))
                k.stack[filled++] = e;
            if (++i == k.batch) {
                i = 0;
                n = n->next ? n->next : k.first;
            }
        }
        k.scanBlock = n;
        k.scanIndex = i;
        // Markers can be forged by live data of kinds that test plain zeros; a short scan takes
        // a fresh block instead of handing out fewer elements than the stack expects.
        if (filled < k.batch) {
            unsigned char *block = poolNewBlock(k);
            if (!block)
                return false;
            for (int i = filled; i < k.batch; ++i)
                k.stack[i] = block + size_t(i - filled) * size_t(k.elementSize);
            for (int i = k.batch - filled; i < k.batch; ++i)
                writeFreeMarker(k, block + size_t(i) * size_t(k.elementSize));
            k.freeInBlocks = filled + k.batch;
        }
    }
    k.freeInBlocks -= k.batch;
    k.take = 0;
    return true;
}

bool poolReleaseAll(MemPool &pool)
{
    for (int kind = 0; kind < pool.level && kind < PoolKindCount; ++kind) {
        PoolKind &k = pool.kinds[kind];
        for (PoolBlockNode *n = k.first; n;) {
            PoolBlockNode *next = n->next;
            countedFree(n->block);
            countedFree(n);
            n = next;
        }
        countedFree(k.stack);
        k.first = k.last = nullptr;
        k.scanBlock = nullptr;
        k.scanIndex = 0;
        k.stack = nullptr;
        k.take = k.batch;
        k.freeInBlocks = 0;
    }
    return true;
}

void **allocMatrix(int rows, int cols, int size)
{
    if (rows <= 0 || cols <= 0 || size <= 0)
        return nullptr;
    const size_t bytes = size_t(rows) * size_t(cols) * size_t(size);
    if (bytes / size_t(rows) / size_t(cols) != size_t(size))
        return nullptr;
    auto *block = static_cast<unsigned char *>(countedAlloc(bytes));
    if (!block)
        return nullptr;
    auto **table = static_cast<void **>(std::calloc(size_t(rows), sizeof(void *)));
    if (!table) {
        countedFree(block);
        return nullptr;
    }
    allocStats.kilobytesAllocated += double(size_t(rows) * sizeof(void *)) / 1024.0;
    for (int r = 0; r < rows; ++r)
        table[r] = block + size_t(r) * size_t(cols) * size_t(size);
    ++allocStats.matricesAllocated;
    return table;
}

void freeMatrix(void **rows)
{
    if (!rows)
        return;
    countedFree(rows[0]);
    std::free(rows);
    ++allocStats.matricesFreed;
}

bool listAppend(List &list, void *payload)
{
    auto *entry = static_cast<ListEntry *>(poolAlloc(globalPool, 9));
    if (!entry)
        return false;
    entry->payload = payload;
    entry->next = nullptr;
    if (list.last)
        list.last->next = entry;
    else
        list.first = entry;
    list.last = entry;
    ++list.count;
    return true;
}

namespace {
void releaseEntry(ListEntry *entry)
{
    if (globalPool.level > 9)
        poolFree(globalPool.kinds[9], entry);
    else
        countedFree(entry);
}
} // namespace

bool listRemove(List &list, ListEntry *node)
{
    if (!node)
        return false;
    ListEntry *prev = nullptr;
    ListEntry *cur = list.first;
    while (cur && cur != node) {
        prev = cur;
        cur = cur->next;
    }
    if (!cur)
        return false;
    if (prev)
        prev->next = node->next;
    else
        list.first = node->next;
    if (list.last == node)
        list.last = prev;
    releaseEntry(node);
    --list.count;
    return true;
}

void listClear(List &list, bool freePayloads)
{
    for (ListEntry *e = list.first; e;) {
        ListEntry *next = e->next;
        if (freePayloads)
            countedFree(e->payload);
        releaseEntry(e);
        e = next;
    }
    list = List{};
}

void printAllocStats()
{
    const AllocStats &s = allocStats;
    logProgress(joinBlank("The Alloc count: ", numberText(s.blocksAllocated),
                          numberText(s.matricesAllocated), "0", "0"));
    logProgress(joinBlank("The Free  count: ", numberText(s.blocksFreed), numberText(s.matricesFreed),
                          "0", "0"));
    logProgress(joinBlank("The Alloc bytes: ", decimalText(s.kilobytesAllocated / 1024.0), "M"));
}

void resetAllocStats()
{
    allocStats = AllocStats{};
}

} // namespace voxgrade
