// The core's gradebook operations as the commands use them: their messages
// shown on the screen and their questions asked there.
#pragma once
#include "core/class_change.h"

#include <vector>

class ClassData;
struct GradebookFile;

// The status line's word when a class is opened while another program holds
// it: that program keeps the class's change journal, this one keeps none.
inline constexpr const char kNoJournalWhileHeld[] =
    "Class in use elsewhere: no change journal is kept";

// SaveGradebook of the class; when the file on the disk changed, "File changed: replace
// it?" is asked and a yes saves again over it. 1 saved; 0 the user kept the
// file on the disk; -1 not saved.
int SaveGradebookOnScreen(const ClassData& cls, GradebookFile* file);

// OpenNamedGradebook into the class; when another program holds the class, "Open it
// anyway?" is asked and a yes opens it. Once loaded, its bare name is shown
// on the status line. Its change journal is offered back; the changes
// recovered from it go into *recovered (when given), oldest first, to become
// steps of the undo history. 1 loaded; 0 refused (or not opened on the
// user's word); -1 the load failed.
int OpenGradebookOnScreen(ClassData& cls, GradebookFile* file, char* name, int size,
                          std::vector<Change>* recovered = nullptr);

// What replaced the class whole (an open with what came with it, a new
// class) is no step of the undo history and nothing for the change journal:
// the history begins again with the next change.
void SealReplacedClass(ClassData& cls);
