// Feeds arbitrary bytes to the note file reader and writers. Nothing may
// crash or touch memory outside its buffers; every slot reads within its
// limit; a note written into the file reads back exactly, and the records
// the write did not touch read as before.
#include "core/note_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    std::string before[256];
    int had[256];
    for (int slot = 0; slot < 256; ++slot)
        had[slot] = FindNoteText(file, slot, &before[slot]);
    if (had[0] != 1) std::abort(); // the class note is always there
    const int slot = size > 0 ? 1 + data[0] % 255 : 1;
    const std::string text = "note of " + std::to_string(slot);
    const std::string next = NoteFileWith(file, slot, "<Fuzz_>", text);
    std::string back;
    if (FindNoteText(next, slot, &back) != 1 || back != text) std::abort();
    for (int other = 1; other < 256; ++other) {
        if (other == slot || had[other] != 1) continue;
        std::string now;
        if (FindNoteText(next, other, &now) != 1) std::abort();
        // Only the text that ran up to the end of the file may have gained a
        // line feed, from the record appended after it.
        if (now != before[other] && now != before[other] + "\n") std::abort();
    }
    bool found = false;
    const std::string without = NoteFileWithout(next, slot, &found);
    std::string gone;
    if (!found || FindNoteText(without, slot, &gone) != 0) std::abort();
    if (without.size() > next.size() + 3 * 256) std::abort();
    return 0;
}
