// The PC character set (code page 437) is the program's own: one byte per
// screen cell inside, Unicode only at the edges.
#pragma once
#include <cstddef>
#include <string>

// The Unicode code point shown for a CP437 byte. Bytes 1..31 and 127 are the
// PC's glyphs (smileys, arrows, the house), byte 0 a blank.
char32_t cp437_to_unicode(unsigned char byte);

// The CP437 byte for a code point, or -1 when the PC character set has none.
// ASCII maps to itself; the PC glyphs of 1..31 map back to their bytes.
int cp437_from_unicode(char32_t cp);

// A UTF-8 text (a template literal in the source, a typed string) in CP437.
// Code points without a CP437 byte become '?'; bytes that are not valid UTF-8
// are kept as they are.
std::string cp437_from_utf8(const char* utf8);

// A name from the file system (UTF-8) in CP437 for showing: characters
// without a CP437 byte, and bytes that are not valid UTF-8, become '?'.
std::string cp437_from_file_name(const std::string& utf8);

// A CP437 text as UTF-8 (for print files, the terminal, test output).
std::string cp437_to_utf8(const std::string& cp437);

// Decodes the UTF-8 character at the start of s[0..len). Returns its length in
// bytes and stores its code point in *cp; returns 0 when s[0..len) is the
// valid beginning of a character that needs more bytes; returns -1 when s
// does not start a valid shortest-form character (a stray or missing
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF).
int utf8_decode_one(const unsigned char* s, std::size_t len, char32_t* cp);
