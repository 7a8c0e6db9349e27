// Feeds arbitrary bytes to the preferences reader. Nothing may crash; what
// was read, written and read again is what was read: the text written for
// it reads back to the same printer options and report settings, and writes
// the same text again.
#include "print/preferences_file.h"
#include "print/print_job.h"
#include "core/print_settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string ReadAndWrite(const std::string& text) {
    PrintJob job;
    PrintSettings settings;
    ClearSelection(&settings.selection);
    ApplyPreferencesText(text, &job, &settings, nullptr);
    if (settings.selection.count < 0 || settings.selection.count > 38) std::abort();
    return PreferencesText(job, settings);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The reader takes at most the file's first 4096 bytes.
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string written = ReadAndWrite(text);
    if (ReadAndWrite(written) != written) std::abort();
    return 0;
}
