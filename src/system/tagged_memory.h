// The program's memory budget: every block the gradebook, its files and its
// screens hold is taken here with a numeric tag naming its owner, and given
// back with the same tag. The budget (640 KB unless TALLYSLATE_MEMORY_KB says
// otherwise) makes "free memory" a number the program controls.
#pragma once
#include <cstddef>

// Owner tags.
enum : int {
    TAG_STUDENT_ARRAY = 23000,
    TAG_STUDENT_RECORD = 23001,
    TAG_REPORT_BUFFER_1 = 23002,
    TAG_REPORT_BUFFER_2 = 23003,
    TAG_EDITOR_RESERVE = 20001,
    TAG_LOAD_LINE = 20003,
    TAG_SAVE_LINE = 20004,
    TAG_BACKUP_LINE = 20005,
    TAG_NOTE_BUFFER_1 = 20006,
    TAG_NOTE_BUFFER_2 = 20007,
    TAG_NOTE_BUFFER_3 = 20008,
    TAG_DISTRIBUTION_LINES = 20009,
    TAG_CUSTOM_PRINT_1 = 20060,
    TAG_CUSTOM_PRINT_2 = 20061,
    TAG_SCREEN = 30000, // windows, layouts and fields of the screen toolkit
};

// A block of size bytes, zero-filled, or null when the budget cannot cover it.
void* tagged_alloc(int tag, std::size_t size);
// Gives a block back. The tag must be the one it was taken with.
void tagged_free(int tag, void* block);

// Bytes the budget has left.
std::size_t memory_free_bytes();
// The whole budget in bytes.
std::size_t memory_budget_bytes();
// Sets the budget (bytes); what is already taken stays taken. Start-up reads
// TALLYSLATE_MEMORY_KB through memory_budget_from_environment().
void memory_set_budget(std::size_t bytes);
// The budget in KB from a text: a whole number from 1 to kMaxBudgetKb, digits
// only. 1 when it was taken (or the text is empty or null: the budget is
// left as it is); 0 when the text is anything else, and the budget is left.
constexpr unsigned long long kMaxBudgetKb = 1024ULL * 1024ULL; // 1 GB
int memory_budget_from_text(const char* kb);
// The same for TALLYSLATE_MEMORY_KB.
int memory_budget_from_environment();
