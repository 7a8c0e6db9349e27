#include "sheet/sheet_commands.h"

#include "core/class_record.h"
#include "sheet/field_lock.h"
#include "sheet/grid_view.h"
#include "sheet/adder.h"
#include "sheet/lock_fields_dialog.h"
#include "sheet/roster_commands.h"
#include "sheet/roster_sort.h"
#include "sheet/score_entry.h"
#include "sheet/student_data_box.h"

namespace {

int SaveDefaultLayout() {
    TheClass().default_layout = TheGridState().current_layout;
    return 1;
}

template <int Code> int LockCommand() {
    RunLockCommand(Code);
    return 1;
}

template <int Delta> int Scroll() {
    return ScrollScoreColumns(Delta);
}

} // namespace

CommandSet SheetCommands() {
    static const CommandEntry kCommands[] = {
        {210, AdderCommand},         {302, Alphabetize},       {303, RankByAverage},
        {304, SortByScore},          {305, GroupBySection},    {306, ExchangeNameId},
        {307, AddStudents},          {308, InsertStudent},     {309, DeleteStudent},
        {310, ChangeLayout},         {311, SaveDefaultLayout}, {312, LockFieldsDialog},
        {313, LockCommand<313>},     {314, LockCommand<314>},  {315, LockCommand<315>},
        {601, EnterNumericalScores}, {602, EnterLetterScores}, {701, Scroll<-6>, 0},
        {702, Scroll<-1>, 0},        {703, Scroll<1>, 0},      {704, Scroll<6>, 0},
        {800, StudentDataCommand},
    };
    return MakeCommandSet(kCommands);
}
