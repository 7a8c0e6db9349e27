// Feeds arbitrary text to the template interpreter as screen templates, one
// line after another into one layout, with the arguments a table line gives.
// Nothing may crash or touch memory outside its buffers; a malformed template
// is reported through the fatal hook, which here lets the caller go on.
#include "screen/field_type.h"
#include "screen/layout.h"
#include "system/fatal_error.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
void go_on(int, int, int) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool installed = (fatal_hook_install(go_on), true);
    (void)installed;
    Layout* layout = layout_new();
    if (!layout) return 0;
    static const char* const kTexts[] = {"one", "two", "three", "four"};
    const void* const items[] = {kTexts[0], kTexts[1], kTexts[2], kTexts[3]};
    char variable[512] = {};
    LayoutArgs args;
    args.variable = variable;
    args.type = &ftype_string;
    args.data = items;
    args.data_count = 4;
    // Lines separated by LF, each interpreted as one template.
    std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int lines = 0; start <= text.size() && lines < 64; ++lines) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        layout_add_args(layout, line.c_str(), &args);
        start = end + 1;
    }
    layout_finish(layout);
    layout_free(layout);
    return 0;
}
