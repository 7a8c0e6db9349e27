#include "system/tagged_memory.h"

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
    return b.used >= b.total ? 0 : b.total - b.used;
}

std::size_t memory_budget_bytes() {
    return budget().total;
}

void memory_set_budget(std::size_t bytes) {
    budget().total = bytes;
}

void memory_budget_from_environment() {
    const char* kb = std::getenv("TALLYSLATE_MEMORY_KB");
    if (!kb || !*kb) return;
    char* end = nullptr;
    unsigned long long v = std::strtoull(kb, &end, 10);
    if (end && *end == '\0') memory_set_budget(static_cast<std::size_t>(v) * 1024);
}

std::size_t memory_in_use(int tag) {
    auto& m = budget().by_tag;
    auto it = m.find(tag);
    return it == m.end() ? 0 : it->second;
}
