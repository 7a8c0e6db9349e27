#include "files/file_commands.h"

#include "data/class_record.h"
#include "data/student_table.h"
#include "files/file_dialogs.h"
#include "files/gradebook_file.h"
#include "files/gradebook_name.h"
#include "ui/messages.h"
#include "ui/view_link.h"

#include <cstring>

namespace {

int load_chosen() {
    char path[kGradebookNameSize] = {};
    if (LoadFileDialog(path, sizeof path) != 1) return 0;
    return OpenNamedGradebook(&TheGradebookFile(), path, sizeof path);
}

int make_new() {
    char name[kGradebookNameSize] = {};
    if (NewFilePrompt(".tly", "[ New File ]", name, sizeof name) != 1) return 0;
    if (CheckGradebookName(&TheGradebookFile(), NAME_NEW, name, sizeof name) != 1) return 0;
    ClearTable();
    ResetClassRecord();
    SetStatusFileName(name);
    return 1;
}

} // namespace

int SaveFileCommand() {
    StoreView();
    if (StudentCount() < 0) return 1;
    StatusMessage("Saving file...", STATUS_NORMAL);
    int r = SaveGradebook(&TheGradebookFile());
    if (r == 1)
        StatusMessage("File Saved.", STATUS_NORMAL);
    else
        StatusMessage("FILE ERROR!", STATUS_ALERT);
    return r;
}

int LoadFileCommand() {
    StoreView();
    SaveGradebook(&TheGradebookFile());
    int r = load_chosen();
    if (r == 1) FillView();
    return r;
}

int NewFileCommand() {
    StoreView();
    SaveGradebook(&TheGradebookFile());
    int r = make_new();
    if (r == 1) FillView();
    return r;
}

int TitleLoadFile() {
    return load_chosen();
}
int TitleNewFile() {
    return make_new();
}

CommandSet FileCommands() {
    static const CommandEntry kCommands[] = {
        {101, SaveFileCommand},
        {102, LoadFileCommand},
        {103, NewFileCommand},
    };
    return MakeCommandSet(kCommands);
}
