// The change journal: every change to an open class, kept in a file beside
// its gradebook until the class is saved, so that what was typed since the
// last save outlives a killed program, a dropped terminal or a crash.
//
// The file is the gradebook's name with the extension ".TLJ". It begins with
// a header that names the gradebook it was begun on (device, inode, size,
// modification time and a hash of its bytes) and goes on with one record per
// change:
//
//   header  "TLYJRNL\n", version (u32), device, inode (u64), size,
//           modification time in ns (i64), FNV-1a hash of the gradebook's
//           bytes (u64), CRC-32 of what precedes it (u32)   -- 56 bytes
//   record  "TLJR", sequence number (u32, 1 for the first, one more for each
//           next), payload length (u32), time of the change (i64, seconds
//           since 1970), the payload (the change's bytes, EncodeChange),
//           CRC-32 of everything before it in the record (u32)
//
// Numbers are little-endian; a double or a float is kept as its bits. A
// reader keeps every whole record, in order, up to the first that is cut
// short, fails its checksum or its sequence: a record half written when the
// program was killed is ignored, and none after it is trusted.
//
// Each record is handed to the operating system at once (system/record_file.h:
// the first with write(2), the next ones copied into the file's pages through
// a shared mapping of the room made after it, a typed cell's made there in
// place, so that a kill -9 or a crash of the program loses none) and pushed
// to the disk by JournalIdle, at most once a second while changes are
// pending, from the keyboard's idle hook, never in the path of a keystroke.
// The room after the last record is zero bytes, which a reader passes over;
// a journal closed holds its records alone.
// The file is made only when the first change is appended (with the
// gradebook's mode and group, O_EXCL | O_NOFOLLOW), and is taken away when a
// save has replaced the gradebook on the disk (JournalSaved); the next change
// makes it anew for the file just saved.
#pragma once

#include "core/class_change.h"
#include "core/report.h"

#include <cstddef>
#include <string>
#include <vector>

struct SysRecordFile;
class ClassData;

// --- A change as bytes ---------------------------------------------------

// Every step of change, byte for byte: the kind, the label and each step with
// what was there before and after.
std::string EncodeChange(const Change& change);
// The change that n bytes of EncodeChange hold. 1, or -1 (out then empty)
// when they are not one whole change with rows, columns and fields in range.
int DecodeChange(const char* data, std::size_t n, Change* out);

// --- The file's format -----------------------------------------------------

// Which gradebook a journal was begun on.
struct JournalIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long mtime_ns = 0;
    unsigned long long hash = 0; // FNV-1a (64 bits) of the file's bytes
};
bool SameJournalIdentity(const JournalIdentity& a, const JournalIdentity& b);

// The identity of the gradebook path names as it is on the disk now. 1, or
// -1 when it cannot be read.
int GradebookIdentity(const char* path, JournalIdentity* out);

constexpr std::size_t kJournalHeaderSize = 56;

std::string EncodeJournalHeader(const JournalIdentity& identity);
std::string EncodeJournalRecord(unsigned sequence, long long time, const Change& change);

// A change of cells alone (a typed cell, with the scores-changed mark that
// may go with it) has its record made by a writer of its own, without an
// allocation or a copy, straight into the room of the journal's file: the
// bytes EncodeJournalRecord gives. Their count, or 0 when change holds a
// step of another kind.
std::size_t CellRecordSize(const Change& change);
// Writes that record's CellRecordSize(change) bytes at at.
void WriteCellRecord(char* at, unsigned sequence, long long time, const Change& change);

struct JournalRecord {
    unsigned sequence = 0;
    long long time = 0;
    Change change;
};

// What a journal's bytes hold.
struct JournalContents {
    JournalIdentity identity;
    std::vector<JournalRecord> records; // every whole record, in order
    std::size_t whole_bytes = 0; // the header and the whole records
    bool torn = false;           // bytes after the last whole record were ignored
};

// Reads bytes as a journal. 1 (records may be none), 0 when bytes are too
// short to hold the header or hold only a part of one (a journal whose
// header was being written), -1 when they are not a journal (bad header).
int ReadJournalBytes(const std::string& bytes, JournalContents* out);

// The journal's name for a gradebook (its extension replaced by ".TLJ").
// 1, or -1 when it does not fit.
int JournalName(const char* gradebook, std::string* out);

// --- Recovery --------------------------------------------------------------

enum class JournalFound {
    none,          // no journal at the name
    empty,         // a journal of no whole change (may be taken away)
    changes,       // changes for exactly this gradebook: ask to recover them
    other_version, // begun on another version of the gradebook: keep it aside
    refused,       // a link, not a regular file, another user's, unreadable
};

// Looks at the journal of the gradebook path names, which was loaded just now
// as it stands on the disk. A journal that is a symbolic link, not a regular
// file (a FIFO) or another user's is refused without being followed, opened
// or waited on, with a message in report ("The change journal NAME is a
// link: it is not used."); one of another version of the gradebook is told
// ("The change journal NAME was written for another version of this
// class: it is kept aside and not applied."), to be kept aside by the caller.
// *out gets the journal's records when they are changes for this gradebook.
JournalFound FindJournal(const char* gradebook, JournalContents* out, Report* report);

// How many changes a recovery applied and when the last was made.
struct JournalRecovery {
    int changes = 0;
    long long last_time = 0; // seconds since 1970
};

// The class as loaded, with every change of contents taken again in order
// (ReapplyChange). 1; -1 when a change does not fit the class (the class is
// then as it was given, every change applied so far taken back).
int RecoverChanges(ClassData& cls, const JournalContents& contents, JournalRecovery* out);

// Renames the journal path names to an unused name beside it ("NAME.TLJ.1",
// ".2" ...), never replacing anything and never following a link. 1 and
// *kept the new name, or -1 with a message in report.
int KeepJournalAside(const char* journal, std::string* kept, Report* report);

// --- Writing ---------------------------------------------------------------

// The journal of the open class.
struct Journal {
    std::string path;      // the journal's name; empty: no journal
    std::string gradebook; // the gradebook it is for (its mode and group)
    JournalIdentity identity; // the gradebook as loaded or last saved
    SysRecordFile* file = nullptr; // open once the first change is written
    unsigned next_sequence = 1;
    std::string buffer; // the record being written
    bool pending = false; // written since the last sync
    long long last_sync_ms = 0;
    bool failed = false; // writing failed (told once); off until begun again
    // The class was opened while another program held its lock: that
    // program's journal is not this one's to write or recover, and no
    // journal is kept for the class (JournalBegin keeps it off) until
    // another class is opened or made.
    bool held_elsewhere = false;

    Journal() = default;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    ~Journal();
};

// Starts a journal for the gradebook path names (as loaded or saved just
// now, its identity taken from the disk); no file is made until a change is
// appended. Any journal file held before is closed. 1, or -1 (with a
// message) when the gradebook cannot be read: the journal is then off. 0
// (off, nothing said) while the class is held elsewhere.
int JournalBegin(Journal& journal, const char* gradebook, Report* report);
// Goes on with the journal FindJournal read (changes for this gradebook),
// after its changes were recovered: a torn last record is cut off and the
// next change follows the last whole one. 1 or -1 (with a message; off).
int JournalResume(Journal& journal, const char* gradebook, const JournalContents& contents,
                  Report* report);

// Appends one record for change, written at once, with the time of the
// idle hook's last clock reading (the wall clock's own before there is one).
// A change of no step writes nothing. 1 written, 0 nothing to write (no
// journal, no step, off after a failure), -1 when it could not be written
// (told once in report: "Changes are not being kept in the change journal
// NAME."; the journal is then off).
int JournalAppend(Journal& journal, const Change& change, Report* report = nullptr);

// For the idle hook, each time the program comes to wait for keys: keeps
// now_ms (the monotonic clock, system/clock.h) for the next records' time,
// and pushes what was appended to the disk when changes are pending and a
// second has passed since the last sync. 1 synced, 0 nothing to do yet, -1 the
// sync failed (tried again a second later).
int JournalIdle(Journal& journal, long long now_ms);
// Pushes what is pending to the disk now (before the program ends).
int JournalSync(Journal& journal);

// After a save that replaced the gradebook on the disk: the journal is taken
// away and begun again for the file now saved. 1 or -1 (with a message).
int JournalSaved(Journal& journal, Report* report);

// Closes the journal file without taking it away (the program ends unsaved:
// the journal is there for the next start). Pending changes are synced.
void JournalClose(Journal& journal);
