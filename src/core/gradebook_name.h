// Gradebook names: the checks a name passes before it becomes the current
// gradebook, opening a gradebook by name, and the helpers that derive names.
//
// Paths are POSIX paths; a "\" typed by the user is taken as "/" and
// converted in the name. Names carry no drive. Where an existing file is
// looked for (the gradebook, its note file, its backup), a file whose name
// matches without regard to case is used; a file that does not exist yet is
// created with the spelling given.
//
// For the command layer. CheckGradebookName only names a file; the class in
// memory changes with the load or the new class that follows. To load a
// gradebook, call OpenNamedGradebook(cls, &session.gradebook, path, size): it
// checks the name into a candidate state, loads, and makes the name current
// only when the load succeeded, so a failed load keeps the previous class and
// the previous names (and a later save writes the previous class to the
// previous file). Do not clear the table before it. For a new class, call
// CheckGradebookName(&session.gradebook, NAME_NEW, name, size) and then
// ClearTable and ResetClassRecord, which cannot fail half-way.
//
// The messages named below go into the caller's report (null drops them).
#pragma once

#include "core/file_names.h"
#include "core/gradebook_file.h"

enum : int {
    NAME_LOAD = 0, // an existing gradebook to be loaded
    NAME_NEW = 1,  // a new class
    NAME_READ = 2, // an existing gradebook that is only read (no write access needed)
};

// Checks name (size places; completed in place) for mode:
//  - the extension must be ".tly" in any case ("File extension must be
//    .TLY!"); a name without one gets ".tly";
//  - NAME_NEW: no file of that name may exist ("File already exists!"); the
//    gradebook file is created and deleted again, and the note file is
//    created, which empties an existing one ("Can't open file. ");
//  - NAME_LOAD: the file must exist ("Can't locate file. ") and be writable
//    ("Can't access file. "); the name takes the spelling found on the disk;
//  - NAME_READ: as NAME_LOAD without the write-access test.
// A completed name that does not fit in 79 characters or in the caller's
// text is refused with "Can't open file. ".
// 1: the name and its note-file name (extension ".TLN") are now file's names.
// 0: a message was told and file is unchanged.
int CheckGradebookName(GradebookFile* file, int mode, char* name, int size, Report* report);

// Checks name for loading, loads it and drops the blank records; then the
// name is current in file (the caller shows its bare name on the status
// line). 1 loaded; 0 the name was refused; -1 the load failed (the class in
// memory and file are unchanged). When another program holds the class:
// kAnswerNeeded after "In use by <user> (process <pid>)" (value: the process
// id, 0 when unknown) with the question "Open it anyway?"
// (Question::open_class_in_use); on yes the caller opens again with
// Answer::yes, which loads it (with the lock when it is free by then).
// When the lock cannot be had at all (flock fails, as with ENOLCK on some
// network file systems): kAnswerNeeded after "The class cannot be locked:
// <reason>" and "Another copy of the program would not know it is open." with
// the question "Open it for changes?" (Question::open_class_unlocked); the
// caller opens again with Answer::yes (changes allowed) or Answer::no (the
// class is opened read-only: file->read_only, SaveGradebook; the load makes
// no backup either).
// The change, when given, holds the load and the records dropped (load_class).
int OpenNamedGradebook(ClassData& cls, GradebookFile* file, char* name, int size, Report* report,
                       Answer answer = Answer::none, Change* change = nullptr);

// Checks a typed file name: at most 256 characters ("Invalid filename"), and
// only letters, digits, "\", "/", ".", ":" and "_" ("Invalid characters in
// filename"). On success every "\" is turned into "/" in text. 1 passes,
// 0 fails.
int CheckFileNameText(char* text, Report* report);
