// A text file as the text file editor holds it: the file's bytes (UTF-8,
// line ends LF or CR LF) read into a PC text of one byte per character whose
// lines end with a line feed, and a text written back with every character
// the user left alone in the very bytes it came from.
//
// A character the PC set cannot hold (an emoji, a CJK character, a combining
// accent, a byte order mark, a byte that is not UTF-8, a PC glyph whose byte
// is a tab, a line feed or a carriage return in a text) stands in the text
// as kTextStandIn. The PC glyphs of bytes 1 to 31 and 127 (a smiley, the
// female sign, the sun) are held as those bytes, as the screen shows them.
#pragma once
#include <string>
#include <vector>

// The stand-in: the shaded cell, byte 0xB1.
inline constexpr unsigned char kTextStandIn = 0xB1;

struct TextFileBytes {
    std::string raw;       // the file as it was read
    std::string text;      // its PC text
    std::vector<int> from; // where each character of text starts in raw, then raw's size
    int stand_ins = 0;     // characters held as kTextStandIn that are not the shaded cell
    bool crlf = false;     // most of the file's line ends are CR LF: new lines end so too
    bool plain = false;    // raw is text written plainly (UTF-8, every line end as crlf says)
};

TextFileBytes ReadTextFileBytes(const std::string& raw);

enum class TextWrite {
    ok,
    // A character that reached the text by a paste had more than one form
    // in the file (two different emoji, say), so which one it is is unknown.
    unknown_form,
};

// The bytes for text, a text that began as file: the text unchanged gives
// file.raw; otherwise each character left where it was keeps its bytes
// (a line end its LF or CR LF), and a typed or pasted one is written in
// UTF-8 (a pasted stand-in or PC glyph in the one form it had in the file,
// a new line end as most of the file's are). Where the old and new texts
// differ by too much to align (thousands of edits), the stretch between
// their common start and end is written as new, except that its stand-ins,
// PC glyphs and line ends keep their forms in order when it holds as many
// of each as before.
TextWrite TextFileBytesFor(const TextFileBytes& file, const std::string& text, std::string* out);
