// The gradebook file: one class in a commented, versioned text file with CR LF
// line ends. The writer puts a "#" comment before each group of values and
// writes version 200; the reader skips every comment line wherever it stands,
// takes the value lines by position, reads version 200 and every older
// version, and refuses versions above 200.
//
// Loading never leaves a half-read class behind: the file is read into a
// scratch copy, and only a complete read replaces the student table, the class
// record, the default layout and the field access level. Saving never
// destroys the previous file: the new one is written beside it and renamed
// over it only when every line went out.
//
// The messages named below go into the caller's report (core/report.h; null
// drops them), in the order they arise.
#pragma once

struct Change;

#include "core/class_data.h"
#include "core/report.h"
#include "system/file_system.h"

// Paths are kept whole, as long as Linux allows (PATH_MAX with its terminator).
constexpr int kGradebookNameSize = 4096;
constexpr int kGradebookVersion = 200;

// The current gradebook and its note file. Both names are empty at start and
// change only through a successful CheckGradebookName (gradebook_name.h).
struct Journal;

struct GradebookFile {
    char gradebook_name[kGradebookNameSize]; // extension always present
    char note_name[kGradebookNameSize];      // the same path with the note extension
    // The file as it was loaded or last saved (exists 0 for a new class):
    // a save asks before replacing a file that is no longer this one.
    SysFileIdentity disk;
    // 1 once the user was told that this class is saved in place (its
    // directory takes no new file).
    int told_in_place = 0;
    // The backup made at the last load is not on the disk for sure yet: it
    // is synchronised before a save first replaces the gradebook.
    short backup_unsynced = 0;
    // Where a load keeps the backup its new backup replaced (not owned: the
    // Session's, which holds the full-screen program's class), so that the
    // file system frees the old backup after the load, not inside it: at
    // the first save, the next load, or when the class is given up
    // (ReleaseReplacedBackup). Null: the old backup is freed at once (the
    // batch commands, a class of a test's own). Copies of this struct share
    // the one holder and never own it.
    SysHeldFile* replaced_backup = nullptr;
    // The class's lock (core/class_lock.h): a descriptor holding an
    // exclusive advisory lock on the gradebook, -1 for none.
    int lock = -1;
    // 1: the class was opened read-only (its lock could not be had, and the
    // user did not choose to change it anyway): nothing is written over its
    // files, neither the gradebook nor the notes.
    int read_only = 0;
    // The number of students the file announced at the last load (0 for a
    // new class). Above kMaxStudents the class in memory is cut: a save
    // over the file asks first (SaveGradebook).
    int students_on_file = 0;
    // The class's change journal (core/change_journal.h), not owned: a save
    // that replaced the gradebook takes it away and begins it again for the
    // saved file. Null: no journal (the batch commands).
    Journal* journal = nullptr;
    // The note slots the students of the file on disk hold (as loaded or
    // last saved). A student deleted since keeps the note in the note file
    // until the deletion is saved (DeleteNotesOfSavedDeletions,
    // core/note_file.h), so that quitting without saving, or undoing the
    // deletion, loses no note.
    bool note_slots_saved[256] = {};
};

// Reads the file named by file->gradebook_name into the class: its student
// table, its record, the default layout and the field access level. The
// change, when given, holds the class before and after (load_class).
//  1  loaded; the table holds every record of the file (blank ones included:
//     the caller drops them) and the backup has been made (MakeBackup; its
//     failure is told but does not change the result);
//  0  the file could not be opened ("Can't open file"); nothing changed;
// -1  the file is not a readable gradebook: "File Error: Wrong Version!" for
//     a version above 200, "A file error has occured" for a missing line, a
//     read error, a version or student count that is not a number, or a
//     student count below 1; the out-of-memory warning when no line buffer
//     or record can be had. Nothing in memory has changed.
// The caller must not clear the table first: LoadGradebook replaces it.
// A student count above 300 keeps the first 300 records and says so once
// ("Only the first 300 of N students were loaded.", values 300 and N); the further lines
// must still be there and are read and ignored. A setting whose line does not
// parse keeps its previous value (the column texts are always taken from the
// line). A note slot is read as a hexadecimal number and kept modulo 256.
int LoadGradebook(ClassData& cls, GradebookFile* file, Report* report, Change* change = nullptr);

// LoadGradebook without the backup, for a command that only reads the class
// (a batch export or a dry run): nothing is written. The same results.
int ReadGradebookOnly(ClassData& cls, GradebookFile* file, Report* report,
                      Change* change = nullptr);

// Writes the class: its student table, its record, the default layout and the
// field access level to file->gradebook_name. 1, or -1 after "Memory error:
// file NOT saved" (no line buffer) or "Disk error: file NOT saved" (the file
// could not be written in full); the previous file is then unchanged. With no
// student table nothing is written and -1 is returned without a message.
// When the file on disk is no longer the one loaded or last saved (another
// program wrote it), nothing is written and kAnswerNeeded is returned with
// the question "File changed: replace it?" (Question::replace_changed_file):
// on yes the caller saves again with Answer::yes, which replaces it; a no
// leaves the file as it is (the save counts 0).
// A class cut at the load (StudentsLeftOnFile) is never saved over its file
// without a question either: "The file holds N students; only 300 were
// loaded." (values N, 300) and "Saving deletes the other M for good."
// (value M), then "Save only the 300?" (Question::save_cut_class); a yes saves the 300 (the
// yes answers the question about a changed file too).
// A class opened read-only (read_only) is never saved: 0 after "This class
// was opened read-only: it is not saved.".
// The new file has the permissions of the one it replaces and takes over the
// class's lock (class_lock.h). When the directory takes no new file but the
// gradebook itself may be written, it is written in place, after the user is
// told once that no backup can be kept there. After a device error that the
// user answers with retry, the whole file is written again from the start.
int SaveGradebook(const ClassData& cls, GradebookFile* file, Report* report,
                  Answer answer = Answer::none);

// 1 when a file stands at file->gradebook_name that is not the one loaded or
// last saved.
int GradebookChangedOnDisk(const GradebookFile* file);

// The number of students of the file that the class in memory does not hold
// (its file announced more than kMaxStudents at the load), 0 when none.
int StudentsLeftOnFile(const GradebookFile* file);

// The student count the gradebook file at path announces (its second value
// line), read without loading the class. -1 when it cannot be read.
int AnnouncedStudentCount(const char* path);

// Writes the class to path, a file of its own beside the gradebook (the
// emergency copy), with the permissions of file's gradebook. Nothing is
// asked; never in place; whatever stands at path (a symbolic link too) is
// replaced, never written through. 1 or -1.
int SaveGradebookCopy(const ClassData& cls, const GradebookFile* file, const char* path,
                      Report* report);

// Copies the gradebook file byte for byte to its backup: the same path with
// the extension ".bkh" (an existing backup spelled in another case is
// replaced). 1, or -1 after "File error: No backup!"; a failed copy leaves
// the previous backup as it was. Whatever stands at the backup's name (a
// symbolic link too) is replaced, never written through. The copy is renamed into place without a
// sync (backup_unsynced is set): the next save synchronises it first.
int MakeBackup(GradebookFile* file, Report* report);
// Lets go of the old backup a load replaced (file->replaced_backup), when
// one is held: its blocks are freed now.
void ReleaseReplacedBackup(GradebookFile* file);
// Puts the backup of the gradebook on the disk (file and directory
// synchronised). 1, or -1 when there is none or the sync failed.
int SyncBackup(GradebookFile* file);
