// Feeds arbitrary terminal bytes to the key decoder, in the pieces a read
// might deliver them. Nothing may crash or read outside the bytes; every call
// that makes a key or drops a sequence takes at least one byte and never more
// than it was given, and a final call never waits for more.
#include "screen/key_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool console = false;
    if (size > 0 && data[0] == 0xFF && !console) {
        key_decoder_linux_console(); // the console's own key forms, once
        console = true;
    }
    std::size_t pos = 0;
    while (pos < size) {
        const bool final = (data[pos] & 1) != 0;
        std::size_t consumed = 0;
        DecodedKey key;
        const DecodeResult r = decode_key(data + pos, size - pos, final, &consumed, &key);
        if (consumed > size - pos) std::abort();
        if (r == DECODE_INCOMPLETE) {
            if (final) std::abort();
            // A real terminal's next read: the same bytes, now final.
            consumed = 0;
            const DecodeResult again = decode_key(data + pos, size - pos, true, &consumed, &key);
            if (again == DECODE_INCOMPLETE || consumed > size - pos) std::abort();
        }
        if (consumed == 0) std::abort();
        if (key.code == KEY_NONE && r == DECODE_KEY && consumed == 0) std::abort();
        pos += consumed;
    }
    return 0;
}
