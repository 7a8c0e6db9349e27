// Reading one note of the class's note file for printing: the class note
// (slot 0: every byte before the first 0x0F) or a student's note (the text
// of the record whose header holds the slot).
#pragma once

// At most limit - 1 bytes of the note into buffer (terminated). 1 read;
// 0 the note file could not be opened ("Can't open note file"); -1 the slot
// was not found ("Error: Can't load note.").
int ReadNoteForPrint(int slot, char* buffer, int limit);
