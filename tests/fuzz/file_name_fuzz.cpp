// Feeds arbitrary typed names and paths to the file-name checks and the name
// helpers. Nothing may crash or write past its buffer; a name the typed-name
// check passes holds only the characters it allows, and the derived names
// keep to their buffers.
#include "core/file_names.h"
#include "core/gradebook_name.h"
#include "support/recorded_messages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    recorded_messages().clear();
    std::vector<char> typed(text.begin(), text.end());
    typed.push_back('\0');
    if (CheckFileNameText(typed.data(), nullptr) == 1) {
        for (const char* p = typed.data(); *p; ++p)
            if (!std::strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/.:_",
                             *p))
                std::abort();
    }
    char small[16];
    std::memset(small, 'Z', sizeof small);
    BareFileName(text.c_str(), small, 12);
    if (small[12] != 'Z') std::abort();
    const int ext = FileExtensionStart(text.c_str());
    if (ext < 0 || ext > static_cast<int>(text.size())) std::abort();
    // The derived name of a path in a directory that does not exist (nothing
    // on the disk is looked at but that).
    const std::string path = "/nonexistent-fuzz-dir/" + text;
    char out[64];
    std::memset(out, 'Z', sizeof out);
    DerivedFileName(path.c_str(), ".TLN", out, 48);
    if (out[48] != 'Z') std::abort();
    return 0;
}
