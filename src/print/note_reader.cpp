/*
 * Loads the whole note file into memory, then copies one note out of it. A student's record is the
 * separator byte, a hexadecimal slot number, the rest of that header line, then the text up to the
 * next separator or the end of the file.
 */
#include "print/note_reader.h"

#include "files/gradebook_file.h"
#include "system/file_system.h"
#include "ui/messages.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr char kSeparator = '\x0f';

int Copy(const std::string& text, std::size_t from, char* buffer, int limit) {
    std::size_t end = text.find(kSeparator, from);
    if (end == std::string::npos) end = text.size();
    std::size_t n = end - from;
    if (limit < 1) return 1;
    // One byte is kept for the terminator: a note of 25 bytes with limit 10 gives 9 bytes and the
    // zero.
    if (n > static_cast<std::size_t>(limit - 1)) n = static_cast<std::size_t>(limit - 1);
    std::memcpy(buffer, text.data() + from, n);
    buffer[n] = '\0';
    return 1;
}

} // namespace

int ReadNoteForPrint(int slot, char* buffer, int limit) {
    // Emptied first, so that a failed read leaves an empty string in the buffer.
    if (limit > 0) buffer[0] = '\0';
    SysFile* f = sys_open_read(TheGradebookFile().note_name);
    if (!f) {
        ShowMessage("Can't open note file");
        return 0;
    }
    std::string text;
    char chunk[4096];
    int n;
    while ((n = sys_read_chunk(f, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(n));
    sys_close(f);
    if (slot == 0) return Copy(text, 0, buffer, limit);
    std::size_t at = 0;
    while ((at = text.find(kSeparator, at)) != std::string::npos) {
        std::size_t i = at + 1;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        unsigned long value = 0;
        std::size_t digits = i;
        while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) {
            char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
            value = value * 16 + static_cast<unsigned long>(c <= '9' ? c - '0' : c - 'a' + 10);
            ++i;
        }
        at = at + 1;
        // A separator with no digits after it is passed over. The header "1F" gives 1 * 16 + 15 =
        // 31, which matches slot 31.
        if (i == digits || (value & 0xFF) != static_cast<unsigned long>(slot & 0xFF)) continue;
        std::size_t line_end = text.find('\n', i);
        // A header that ends the file without a line break is an empty note, still counted as
        // read.
        if (line_end == std::string::npos) return Copy(text, text.size(), buffer, limit);
        return Copy(text, line_end + 1, buffer, limit);
    }
    ShowMessage("Error: Can't load note.");
    return -1;
}
