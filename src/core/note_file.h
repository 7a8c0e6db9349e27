// The note file of a class: the class note and one note per student, beside
// the gradebook (the gradebook's name with the extension ".TLN"). A student's
// record holds only the slot (1 to 255) under which the note is filed.
//
// The file is bytes, in the PC character set:
//   - the class note: every byte up to the first 0x0F (or the end);
//   - then records, each starting with 0x0F: a header line (white space, the
//     slot in lower-case hexadecimal, a blank, the tag "<xxxxx>", blanks, a
//     line feed) and the note text up to the next 0x0F or the end.
// A deleted note keeps its text under slot 0. The tag is informative only.
//
// Every write keeps the backup (".bkn") holding the note file as it was
// before the write. The new note file is written beside the old one, pushed
// to the disk and renamed over it only when every byte went out, so a failed
// write leaves the note file (and the backup) as they were. Records a write
// does not touch are copied byte for byte.
//
// The messages named below go into the caller's report (null drops them).
#pragma once
#include "core/class_data.h"
#include "core/report.h"

#include <string>

struct Change;
struct GradebookFile;

constexpr char kNoteSeparator = 0x0F;
// Buffers and text limits of the note commands.
constexpr int kStudentNoteBuffer = 8192;
constexpr int kClassNoteBuffer = 24576;
constexpr int kStudentNoteReadLimit = 8182;
constexpr int kStudentNoteEditLimit = 8172;
constexpr int kNoteTagSize = 8; // "<xxxxx>" and the terminator

// 1 when the note file can be read. When none exists: kAnswerNeeded after
// "ERROR: Can't open note file" with the question "Create new note file?"
// (Question::create_note_file); on yes the caller calls again with
// Answer::yes, which creates it: 1 (every student's slot is then 0), or 0
// after "Can't create file.". A no leaves it (0). A note file that exists
// but cannot be read (no read permission, a folder, a device) is never
// offered to be replaced: 0 after "ERROR: Can't open note file" and why
// ("NAME.TLN cannot be read: Permission denied", "It is left as it is.").
int EnsureNoteFile(ClassData& cls, GradebookFile* file, Report* report,
                   Answer answer = Answer::none, Change* change = nullptr);

// Reads the note of a slot (0: the class note) into buffer: at most limit
// bytes and a terminator (buffer needs limit + 1 places; a NUL byte in the
// file is read as a blank). 1 read; 0 the note file could not be opened
// ("Can't open note file"); -1 no record holds the slot ("Error: Can't load
// note.").
int ReadNote(GradebookFile* file, int slot, char* buffer, int limit, Report* report);

// Files the text (at most size - 1 characters of it) under slot (0: the
// class note; the tag is then not used), replacing that slot's record in
// place or appending a new record, and saves the class cls (SaveGradebook,
// its messages into report). 1 written; kAnswerNeeded written, and the save
// stopped at its question (the caller asks and saves again with
// Answer::yes); -1 failed ("Unable to make backup." or "A file error has
// occured.", then "Note NOT saved" / "Note NOT saved."), the note file
// unchanged. Every write reads the note file under its lock (a flock held
// from the read to the rename), so two copies of the program never write it
// over each other; when another copy holds it for more than three seconds:
// "The note file is being written by another program." and "Note NOT
// saved.".
int WriteNote(const ClassData& cls, GradebookFile* file, int slot, const char* tag,
              const char* text, int size, Report* report);

// Files the first note of the student at row (who has none): under the
// note file's lock the slot is chosen as the lowest that neither a student
// of cls nor a record of the note file as it is now holds (another copy of
// the program may have filed notes since the class was loaded), put into
// the student's record, and the note is written and the class saved as by
// WriteNote. 1 / kAnswerNeeded / -1 as WriteNote ("Note NOT saved." also
// when all 255 slots are taken; the record is then unchanged); *used (may
// be null) gets the slot, 0 on failure.
int WriteNewStudentNote(ClassData& cls, GradebookFile* file, int row, const char* tag,
                        const char* text, int size, Report* report, int* used = nullptr);

// Marks the slot's record deleted (slot 0; its text stays). 1 rewritten; -1
// failed ("Unable to make backup." or "A file error has occured.", then "Note
// NOT deleted"), the note file unchanged. The gradebook is not saved.
int DeleteNote(GradebookFile* file, int slot, Report* report);

// A deleted student's note stays in the note file until the deletion is
// saved. The slots the students of the saved file hold are kept in file:
// taken from the class when it is loaded, forgotten when the class takes
// another name.
void RememberSavedNoteSlots(const ClassData& cls, GradebookFile* file);
void ForgetSavedNoteSlots(GradebookFile* file);
// After the class was saved: deletes the note of each slot that the file
// held before and no student of cls holds now (a deleted student's; an
// undone deletion gave the student the slot back, and the note stays), then
// remembers the slots of cls. A note that could not be deleted is tried
// again at the next save. 1, or -1 when one failed (its messages in report).
int DeleteNotesOfSavedDeletions(const ClassData& cls, GradebookFile* file, Report* report);
// The lowest slot that no student holds and no deleted student's note
// still keeps: 1 and *slot, or 0 when every slot is taken.
int FreeNoteSlot(const ClassData& cls, const GradebookFile* file, int* slot);

// The tag of a student's name: "<", the first five characters (a blank
// becomes "_", an ASCII letter or digit is kept, anything else is "#"; a name
// shorter than five counts blanks), ">". tag needs kNoteTagSize places.
void MakeNoteTag(const char* name, char* tag);

// Appends a line feed, the first ten characters of the ctime form of now
// ("Thu Mar  5"), a colon and a blank (13 characters) when they fit in size
// places with the terminator. 1, or 0 when there was no room.
int AppendDateStamp(char* text, int size);

// The file transformations themselves, on the whole file's bytes.
// The note of slot (0: the class note) into *text: 1, or 0 when no record
// holds the slot.
int FindNoteText(const std::string& file, int slot, std::string* text);
// The file with the text filed under slot.
std::string NoteFileWith(const std::string& file, int slot, const char* tag,
                         const std::string& text);
// The file with the slot's records marked deleted; *found tells whether one was.
std::string NoteFileWithout(const std::string& file, int slot, bool* found);
