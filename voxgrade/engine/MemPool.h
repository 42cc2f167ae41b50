// Fixed-size records served from blocks of equal elements and recycled through a stack, and the
// process-wide allocation counters every allocation of the engine goes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace voxgrade {

struct AllocStats {
    long long blocksAllocated = 0;
    long long blocksFreed = 0;
    double kilobytesAllocated = 0;
    long long matricesAllocated = 0;
    long long matricesFreed = 0;
};

extern AllocStats allocStats;

// Counted heap allocation (zeroed) and release.
void *countedAlloc(size_t bytes);
int countedFree(void *block);

struct PoolBlockNode {
    PoolBlockNode *next;
    unsigned char *block;
};

struct PoolKind {
    PoolBlockNode *first = nullptr;
    PoolBlockNode *last = nullptr;
    void **stack = nullptr;
    int32_t take = 0;
    int32_t freeInBlocks = 0;
    int32_t batch = 0;
    int32_t kind = 0;
    int32_t elementSize = 0;
    // Where the last scan for freed elements stopped; the next goes on from there.
    PoolBlockNode *scanBlock = nullptr;
    int32_t scanIndex = 0;
};

constexpr int PoolKindCount = 12;

struct MemPool {
    MemPool();
    ~MemPool();
    MemPool(const MemPool &) = delete;
    MemPool &operator=(const MemPool &) = delete;

    // Pools kind with batch elements per block; false when the stack cannot be allocated.
    bool setBatch(int kind, int batch);

    int32_t level = 4;
    PoolKind kinds[PoolKindCount];
};

extern MemPool globalPool;

void *poolAlloc(MemPool &pool, int kind);
int poolFree(PoolKind &kind, void *element);
bool poolRefill(PoolKind &kind);
unsigned char *poolNewBlock(PoolKind &kind);
bool poolReleaseAll(MemPool &pool);
// Blocks of a pooled kind, and its elements handed out and not yet freed.
int poolBlocks(const PoolKind &kind);
int poolInUse(const PoolKind &kind);

// rows pointers into one zeroed block of rows x cols x size bytes; null on bad sizes.
void **allocMatrix(int rows, int cols, int size);
void freeMatrix(void **rows);

struct ListEntry {
    void *payload;
    ListEntry *next;
};

struct List {
    ListEntry *first = nullptr;
    ListEntry *last = nullptr;
    int count = 0;
};

bool listAppend(List &list, void *payload);
bool listRemove(List &list, ListEntry *node);
void listClear(List &list, bool freePayloads);

// Vectors whose storage goes through the counters.
template <typename T>
struct CountedAllocator {
    using value_type = T;
    CountedAllocator() = default;
    template <typename U>
    CountedAllocator(const CountedAllocator<U> &) {}
    T *allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        void *p = countedAlloc(n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T *>(p);
    }
    void deallocate(T *p, size_t) { countedFree(p); }
    template <typename U>
    bool operator==(const CountedAllocator<U> &) const { return true; }
    template <typename U>
    bool operator!=(const CountedAllocator<U> &) const { return false; }
};

template <typename T>
using CountedVector = std::vector<T, CountedAllocator<T>>;

void printAllocStats();
void resetAllocStats();

} // namespace voxgrade
