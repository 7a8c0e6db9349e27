/*
 * Hands out zeroed heap blocks against a fixed budget, each with a header in front that records
 * its size and tag. Allocation adds the size to the total in use and to its tag's share; freeing
 * steps back to the header, checks it and subtracts the same size. One static Budget holds these
 * sums for all the calls.
 */
#include "system/tagged_memory.h"

#include "system/system_internal.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

constexpr std::size_t kDefaultBudget = 640 * 1024;

struct BlockHeader {
    std::size_t size;
    int tag;
    int magic;
};
constexpr int kMagic = 0x7A11;

struct Budget {
    std::size_t total = kDefaultBudget;
    std::size_t used = 0;
    std::map<int, std::size_t> by_tag;
};

Budget& budget() {
    static Budget b;
    return b;
}

} // namespace

void* tagged_alloc(int tag, std::size_t size) {
    Budget& b = budget();
    // The first test turns a huge size away before it could wrap the sum in the second. The header
    // itself is not charged.
    if (size > b.total || b.used + size > b.total) return nullptr;
    void* raw = std::malloc(sizeof(BlockHeader) + size);
    if (!raw) return nullptr;
    auto* h = static_cast<BlockHeader*>(raw);
    h->size = size;
    h->tag = tag;
    h->magic = kMagic;
    b.used += size;
    b.by_tag[tag] += size;
    void* block = h + 1;
    std::memset(block, 0, size);
    return block;
}

void tagged_free(int tag, void* block) {
    if (!block) return;
    auto* h = static_cast<BlockHeader*>(block) - 1;
    if (h->magic != kMagic || h->tag != tag) std::abort(); // a programming error
    Budget& b = budget();
    b.used -= h->size;
    b.by_tag[tag] -= h->size;
    h->magic = 0;
    std::free(h);
}

std::size_t memory_free_bytes() {
    const Budget& b = budget();
    // The budget may be set below what is already taken, and the unsigned difference would then
    // wrap to a huge number.
    return b.used >= b.total ? 0 : b.total - b.used;
}

std::size_t memory_budget_bytes() {
    return budget().total;
}

void memory_set_budget(std::size_t bytes) {
    budget().total = bytes;
}

int memory_budget_from_text(const char* kb) {
    if (!kb || !*kb) return 1;
    unsigned long long v = 0;
    for (const char* p = kb; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        v = v * 10 + static_cast<unsigned>(*p - '0');
        // Tested after each digit, so a long row of digits is refused before v can overflow.
        if (v > kMaxBudgetKb) return 0;
    }
    if (v < 1) return 0;
    memory_set_budget(static_cast<std::size_t>(v) * 1024);
    return 1;
}

int memory_budget_from_environment() {
    return memory_budget_from_text(std::getenv("TALLYSLATE_MEMORY_KB"));
}

const std::map<int, std::size_t>& memory_by_tag() {
    return budget().by_tag;
}
