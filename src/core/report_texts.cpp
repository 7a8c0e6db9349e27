/*
 * Turns a class into printed pages. A report walks the students or score columns, builds a line of
 * text at a time and hands it to the caller's sink as a print step. A Steps object stands between
 * them and remembers the first refusal, so a report can go on sending without checking each result
 * and look at ok() in its loops and at its end. Steps::sink() lets a part such as the cover page
 * share that state. Long lines and notes are built in buffers lent by the caller and reused for
 * each student.
 */
#include "core/report_texts.h"

#include "core/class_record.h"
#include "core/note_file.h"
#include "core/score_cell.h"
#include "core/student_table.h"
#include "core/text_justify.h"
#include "system/text_helpers.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The most characters a line takes from an ordinary piece, whatever width the piece was justified
// in.
constexpr int kPieceLimit = 12;
constexpr char kBoxLine = '\xC4';

// A report's steps to the sink: after the first step the sink refused,
// nothing more is sent and every step answers false.
class Steps {
  public:
    explicit Steps(const PrintStepSink& sink) : sink_(sink) {}
    bool ok() const { return ok_; }
    bool send(PrintStep step) {
        // The test of ok_ comes first, so the sink is not called again once it has answered
        // anything but 1.
        if (ok_ && sink_(step) != 1) ok_ = false;
        return ok_;
    }
    bool text(std::string text) { return send({PRINT_TEXT, 0, std::move(text)}); }
    bool line_ends(int n) { return send({PRINT_LINE_ENDS, n, std::string()}); }
    bool new_page(int n) { return send({PRINT_NEW_PAGE, n, std::string()}); }
    bool rule() { return send({PRINT_RULE, 0, std::string()}); }
    // A sink for a part of the report (the header, the cover page) whose
    // refused step stops the report.
    PrintStepSink sink() {
        // The function keeps a pointer to this object, so it must not be used after the Steps it
        // came from is gone.
        return [this](const PrintStep& step) { return send(step) ? 1 : -1; };
    }

  private:
    // Only a reference is kept: the sink must outlive this object.
    const PrintStepSink& sink_;
    bool ok_ = true;
};

// A text left- or right-justified in width (justify_left trims both ends).
std::string Left(const char* text, int width) {
    char buf[128];
    // Cuts the text to 127 characters before it is justified and takes null as an empty text.
    std::snprintf(buf, sizeof buf, "%s", text ? text : "");
    justify_left(buf, width);
    return buf;
}

std::string Right(const char* text, int width) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s", text ? text : "");
    justify_right(buf, width);
    return buf;
}

// A line built in a report buffer: pieces are appended with a limit on the
// characters taken from each.
struct LineBuffer {
    char* text;
    int size;
    int length = 0;
    void clear() {
        length = 0;
        text[0] = '\0';
    }
    void add(const std::string& piece, int limit = 1 << 20) {
        int n = static_cast<int>(piece.size());
        if (n > limit) n = limit;
        if (n > size - 1 - length) n = size - 1 - length;
        if (n <= 0) return;
        std::memcpy(text + length, piece.data(), static_cast<std::size_t>(n));
        length += n;
        text[length] = '\0';
    }
};

std::string Score(const ClassData& cls, int row, int column) {
    char cell[8];
    GetScoreText(cls, row, column, cell, 6);
    return cell;
}

bool HasNote(const ClassData& cls, int row) {
    int slot = 0;
    return GetNoteSlot(cls, row, &slot) == 1 && slot != 0;
}

ReportStamp StampOf(const ReportPage& page) {
    // Takes the date and time from the page's own stamp function when one is set, else from the
    // clock. It is asked anew for each header, so clock times may differ between the pages of a
    // report.
    return page.stamp ? page.stamp() : ReportStampNow();
}

// Index of the highest score column in use; 0 when none.
int HighestColumnInUse(const short used[kScoreColumns]) {
    int highest = 0;
    for (int i = 0; i < kScoreColumns; ++i)
        if (used[i]) highest = i;
    return highest;
}

// One grade-sheet student: the first line and the continuation lines. The
// lines sent, or -1 when one was refused.
int SheetStudent(const ClassData& cls, Steps* steps, LineBuffer* line, ReportBuffer piece,
                 int row, int per_line, int extra, bool compressed) {
    line->clear();
    char text[32];
    line->add("  ");
    std::snprintf(piece.text, static_cast<std::size_t>(piece.size), "%3d)", row + 1);
    line->add(Left(piece.text, 5), kPieceLimit);
    GetAverageText(cls, row, text, 7);
    line->add(Left(text, 7), kPieceLimit);
    GetGradeText(cls, row, text, 3);
    line->add(Left(text, 3), kPieceLimit);
    line->add(HasNote(cls, row) ? "* " : "  ", kPieceLimit);
    GetNameText(cls, row, text, 24);
    // The piece limit cuts the justified name to 12 characters. Without compressed print the first
    // score then starts after 2 + 5 + 7 + 3 + 2 + 12 = 31 characters, which is the indent of the
    // continuation lines below.
    line->add(Left(text, compressed ? 23 : 19), kPieceLimit);
    for (int c = 0; c < per_line && c < kScoreColumns; ++c)
        line->add(Right(Score(cls, row, c).c_str(), 7), kPieceLimit);
    if (!steps->text(line->text)) return -1;
    int sent = 1;
    for (int k = 1; k <= extra; ++k) {
        line->clear();
        line->add(std::string(compressed ? 35 : 31, ' '));
        // With 6 scores a line, k = 1 takes the columns with index 6 to 11. The second test ends
        // the last line at the last column there is.
        for (int c = k * per_line; c < (k + 1) * per_line && c < kScoreColumns; ++c)
            line->add(Right(Score(cls, row, c).c_str(), 7), kPieceLimit);
        if (!steps->text(line->text)) return -1;
        ++sent;
    }
    return sent;
}

// The roster grid's four lines for a number of boxes.
struct GridLines {
    std::string top, separator, bottom, tail;
};

GridLines MakeGridLines(int boxes, bool graphics) {
    GridLines g;
    if (graphics) {
        // The run of 25 spans the row number with its bracket and blank (5 characters) and the
        // name (20). Each box adds 5 characters and the right edge one, so 10 boxes make a line of
        // 76.
        const std::string run(25, kBoxLine), four(4, kBoxLine);
        g.top = run;
        g.separator = run;
        g.bottom = run;
        for (int i = 0; i < boxes; ++i) {
            g.top += '\xC2' + four;
            g.separator += '\xC5' + four;
            g.bottom += '\xC1' + four;
            g.tail += "\xB3    ";
        }
        g.top += '\xBF';
        g.separator += '\xB4';
        g.bottom += '\xD9';
        g.tail += '\xB3';
    } else {
        g.top = "-------------------------";
        for (int i = 0; i < boxes; ++i) {
            g.top += "+----";
            g.tail += "|    ";
        }
        g.top += "+";
        g.tail += "|";
        // Plain characters have no separate shapes for upper, middle and lower joints, so one line
        // serves for all three.
        g.separator = g.bottom = g.top;
    }
    return g;
}

// A note read and wrapped to 76 columns, sent as one line.
bool SendNote(GradebookFile* file, int slot, ReportBuffer note, Report* report, Steps* steps) {
    const int read = ReadNote(file, slot, note.text, note.size - 1, report);
    // A note that can't be read becomes an empty text that is still sent, so the report goes on;
    // ReadNote's message in report tells of the failure.
    if (read != 1) note.text[0] = '\0';
    // Wraps within the same buffer, so note.size bounds the wrapped text as well.
    WrapText(note.text, 76, note.size);
    return steps->text(note.text);
}

// One custom print piece of element e for a student.
std::string CustomPiece(const ClassData& cls, int e, int row) {
    char text[32], piece[32];
    if (e == ELEMENT_LINE_NUMBER) {
        std::snprintf(piece, sizeof piece, "%3d)", row + 1);
        return Left(piece, 5).substr(0, kPieceLimit);
    }
    if (e == ELEMENT_AVERAGE) {
        GetAverageText(cls, row, text, 7);
        return Left(text, 6);
    }
    if (e == ELEMENT_GRADE) {
        GetGradeText(cls, row, text, 3);
        return Left(text, 3);
    }
    if (e == ELEMENT_NOTE_FLAG) return HasNote(cls, row) ? "* " : "  ";
    if (e == ELEMENT_NAME || e == ELEMENT_ID) {
        if (e == ELEMENT_NAME)
            GetNameText(cls, row, text, 30);
        else
            GetIdText(cls, row, text, 30);
        return Left(text, 25);
    }
    if (e == ELEMENT_SECTION) {
        GetSectionText(cls, row, text, 3);
        return Left(text, 3);
    }
    if (e >= ELEMENT_TAB && e < ELEMENT_NEW_LINE) return "\t";
    if (e >= ELEMENT_NEW_LINE && e < ELEMENT_PAGE_BREAK) return "\r\n";
    if (e == ELEMENT_PAGE_BREAK) return "\f";
    if (e >= ELEMENT_SCORE && e < kElementCount)
        return Right(Score(cls, row, e - ELEMENT_SCORE).c_str(), 7);
    return std::string();
}

} // namespace

ReportStamp ReportStampNow() {
    char date[16], time[16];
    DateText(date);
    TimeText(time);
    return {date, time};
}

// The result tells whether headers are switched on, not whether the sink took the step. With
// headers off a single line end is sent in place of the header.
int PageHeaderSteps(const ReportPage& page, int number, const PrintStepSink& sink) {
    if (!page.settings.headers) {
        sink({PRINT_LINE_ENDS, 1, std::string()});
        return 0;
    }
    const ReportStamp stamp = StampOf(page);
    char line[4300];
    std::snprintf(line, sizeof line, "TALLYSLATE    File: %s     Date: %s  %s       Page: %d\n",
                  page.file_name.c_str(), stamp.date.c_str(), stamp.time.c_str(), number);
    sink({PRINT_TEXT, 0, line});
    return 1;
}

// Returns 1 whenever the cover page is switched on, even if a step was refused. A caller that
// passes Steps::sink() finds the refusal in its own ok().
int CoverPageSteps(const ClassData& cls, const ReportPage& page, const PrintStepSink& sink) {
    if (!page.settings.cover_page) return 0;
    const ReportStamp stamp = StampOf(page);
    Steps steps(sink);
    if (!steps.line_ends(2)) return 1;
    char line[4300];
    std::snprintf(line, sizeof line, "   TALLYSLATE     File: %s     Date: %s  %s\n\n",
                  page.file_name.c_str(), stamp.date.c_str(), stamp.time.c_str());
    if (!steps.text(line) || !steps.line_ends(2)) return 1;
    short used[kScoreColumns];
    SelectColumnsWithScores(cls, used);
    // Four groups of six columns, each printed as five lines: number, title, date, points and
    // weight. Group 2 covers the indexes 12 to 17, headed "Score #13" to "Score #18".
    for (int group = 0; group < 4; ++group) {
        for (int k = 0; k < 5; ++k) {
            std::string out;
            for (int c = group * 6; c < group * 6 + 6; ++c) {
                // Unused columns are left out and the later ones move up to the left. A group with
                // none in use still sends its five lines, empty.
                if (!used[c]) continue;
                ScoreColumn col{};
                GetColumn(cls, c, &col);
                char piece[64];
                if (k == 0)
                    std::snprintf(piece, sizeof piece, "Score #%2d", c + 1);
                else if (k == 1)
                    std::snprintf(piece, sizeof piece, "%s", col.title);
                else if (k == 2)
                    std::snprintf(piece, sizeof piece, "%s", col.date);
                else if (k == 3)
                    std::snprintf(piece, sizeof piece, "Pts: %5.1lf", col.points);
                else
                    std::snprintf(piece, sizeof piece, "Wt:  %3.3lf", col.weight);
                out += Left(piece, 13);
            }
            if (!steps.text(out)) return 1;
        }
        if (!steps.line_ends(3)) return 1;
    }
    steps.new_page(4);
    return 1;
}

int GradeSheetSteps(const ClassData& cls, const ReportPage& page, ReportBuffer line_room,
                    ReportBuffer piece, const PrintStepSink& sink) {
    Steps steps(sink);
    LineBuffer line{line_room.text, line_room.size};
    const bool compressed = page.compressed != 0;
    int per_line = compressed ? 12 : 6;
    short used[kScoreColumns];
    SelectColumnsWithScores(cls, used);
    // Continuation lines per student: with the highest column index at 13, 13 / 6 gives 2 lines,
    // and 13 / 12 gives 1 with compressed print.
    int extra = HighestColumnInUse(used) / per_line;
    // A student may start only below this count, so the student lines of a page end at 56 at most.
    // With extra = 3 the limit is 53: after 13 students count is 52, the 14th still starts and
    // brings it to 56.
    int per_page = 56 - extra;
    CoverPageSteps(cls, page, steps.sink());
    int number = 1;
    PageHeaderSteps(page, number, steps.sink());
    steps.line_ends(2);
    int count = 0;
    int students = StudentCount(cls);
    for (int row = 0; row < students && steps.ok(); ++row) {
        // Tested before a student begins, so that the student's lines are not split between pages.
        if (count >= per_page) {
            if (extra) steps.rule();
            steps.new_page(0);
            PageHeaderSteps(page, ++number, steps.sink());
            steps.line_ends(2);
            count = 0;
        }
        if (extra && !steps.rule()) break;
        // A refused line gives -1 here, but the loop then ends through steps.ok(), so count is not
        // used again.
        int sent = SheetStudent(cls, &steps, &line, piece, row, per_line, extra, compressed);
        count += sent;
    }
    if (extra) steps.rule();
    steps.new_page(0);
    return steps.ok() ? 1 : 0;
}

int StudentSteps(const ClassData& cls, const ReportPage& page, int row, const PrintStepSink& sink) {
    Steps steps(sink);
    StudentRecord r{};
    GetRecord(cls, row, &r);
    char line[160];
    PageHeaderSteps(page, 1, steps.sink());
    std::snprintf(line, sizeof line, "Name: %s", r.name);
    steps.text(line);
    std::snprintf(line, sizeof line, "Id  : %s", r.id);
    steps.text(line);
    std::snprintf(line, sizeof line, "Sect: %s            Note: (%c)", r.section,
                  r.note_slot ? '*' : ' ');
    steps.text(line);
    std::snprintf(line, sizeof line, "Aver: %s        Grade: %s", r.average, r.grade);
    steps.text(line);
    // One text step that carries its own line ends and tabs. The score lines below are divided by
    // tabs too, to stand under these headings.
    steps.text("\n\n\t score\t   title\t  date\n");
    short used[kScoreColumns];
    SelectColumnsWithScores(cls, used);
    for (int c = 0; c < kScoreColumns; ++c) {
        if (!used[c]) continue;
        ScoreColumn col{};
        GetColumn(cls, c, &col);
        std::snprintf(line, sizeof line, "%2d)\t%s\t%s\t%s", c + 1, r.scores[c], col.title,
                      col.date);
        steps.text(line);
    }
    steps.new_page(0);
    return steps.ok() ? 1 : 0;
}

int RosterGridSteps(const ClassData& cls, const ReportPage& page, const PrintStepSink& sink) {
    Steps steps(sink);
    GridLines g = MakeGridLines(page.compressed ? 20 : 10, page.graphics != 0);
    int students = StudentCount(cls);
    if (students < 0) students = 0;
    // Rounds up to whole pages of 26 rows: 26 students give 26 rows, 27 give 52. An empty class
    // gives 0, so no page is sent and the result is 1.
    int rows = (students + 25) / 26 * 26;
    for (int first = 0, number = 1; first < rows && steps.ok(); first += 26, ++number) {
        PageHeaderSteps(page, number, steps.sink());
        steps.line_ends(3);
        steps.text(g.top);
        for (int row = first; row < first + 26 && steps.ok(); ++row) {
            char name[32] = "";
            // Rows after the last student keep their number and boxes but have an empty name,
            // which fills up the last page.
            if (row < students) GetNameText(cls, row, name, 26);
            char line[200];
            std::snprintf(line, sizeof line, "%3d) %s%s", row + 1, Left(name, 20).c_str(),
                          g.tail.c_str());
            steps.text(line);
            // The 26th row gets no separator, because the bottom line closes the grid there.
            if (row < first + 25) steps.text(g.separator);
        }
        steps.text(g.bottom);
        steps.new_page(0);
    }
    return steps.ok() ? 1 : 0;
}

int NotesSteps(const ClassData& cls, GradebookFile* file, const ReportPage& page,
               ReportBuffer note, Report* report, const PrintStepSink& sink) {
    PageHeaderSteps(page, 1, sink);
    Steps steps(sink);
    // Slot 0 is the class note, so it comes before the students' notes.
    SendNote(file, 0, note, report, &steps);
    int students = StudentCount(cls);
    for (int row = 0; row < students && steps.ok(); ++row) {
        int slot = 0;
        // Slot 0 in a student's record means no note. Without this test the class note would be
        // printed again under that student's name.
        if (GetNoteSlot(cls, row, &slot) != 1 || slot == 0) continue;
        char name[32];
        GetNameText(cls, row, name, 26);
        if (steps.line_ends(1) && steps.rule() && steps.text(Left(name, 27)) &&
            steps.line_ends(1))
            SendNote(file, slot, note, report, &steps);
    }
    steps.new_page(0);
    return steps.ok() ? 1 : 0;
}

int CustomLinesSteps(const ClassData& cls, const ReportPage& page, ReportBuffer line_room,
                     const PrintStepSink& sink) {
    Steps steps(sink);
    LineBuffer line{line_room.text, line_room.size};
    CoverPageSteps(cls, page, steps.sink());
    PageHeaderSteps(page, 1, steps.sink());
    int students = StudentCount(cls);
    for (int row = 0; row < students && steps.ok(); ++row) {
        line.clear();
        for (int i = 0; i < kElementCount; ++i) {
            int e = SelectionEntry(page.settings.selection, i);
            // Skips unused places instead of ending at the first, so a gap in the order would do
            // no harm.
            if (e < 0) continue;
            // Names and IDs are justified in 25 characters and need this wider limit to appear in
            // full width.
            int limit = (e == ELEMENT_NAME || e == ELEMENT_ID) ? 25 : kPieceLimit;
            line.add(CustomPiece(cls, e, row), limit);
        }
        steps.text(line.text);
    }
    steps.new_page(0);
    return steps.ok() ? 1 : 0;
}
