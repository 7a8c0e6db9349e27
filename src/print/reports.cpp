#include "print/reports.h"

#include "core/score_cell.h"
#include "core/class_record.h"
#include "core/student_table.h"
#include "core/file_names.h"
#include "core/gradebook_file.h"
#include "print/custom_print_dialog.h"
#include "core/note_file.h"
#include "core/text_justify.h"
#include "sheet/grid_view.h"
#include "system/tagged_memory.h"
#include "system/text_helpers.h"
#include "ui/messages.h"
#include "ui/report_view.h"
#include "ui/view_link.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kPieceLimit = 12;
constexpr char kBoxLine = '\xC4';

// A text left- or right-justified in width (justify_left trims both ends).
std::string Left(const char* text, int width) {
    char buf[128];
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

// A line built in a report buffer of size places: pieces are appended with
// a limit on the characters taken from each.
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

std::string FileName() {
    char bare[4096];
    BareFileName(TheGradebookFile().gradebook_name, bare, sizeof bare);
    return bare;
}

std::string Score(int row, int column) {
    char cell[8];
    GetScoreText(TheClassData(), row, column, cell, 6);
    return cell;
}

bool HasNote(int row) {
    int slot = 0;
    return GetNoteSlot(TheClassData(), row, &slot) == 1 && slot != 0;
}

// Index of the highest score column in use; 0 when none.
int HighestColumnInUse(const short used[kScoreColumns]) {
    int highest = 0;
    for (int i = 0; i < kScoreColumns; ++i)
        if (used[i]) highest = i;
    return highest;
}

// One grade-sheet student: the first line and the continuation lines.
int SendSheetStudent(PrintJob* job, LineBuffer* line, char* piece, int row, int per_line,
                     int extra) {
    line->clear();
    char text[32];
    line->add("  ");
    std::snprintf(piece, 128, "%3d)", row + 1);
    line->add(Left(piece, 5), kPieceLimit);
    GetAverageText(TheClassData(), row, text, 7);
    line->add(Left(text, 7), kPieceLimit);
    GetGradeText(TheClassData(), row, text, 3);
    line->add(Left(text, 3), kPieceLimit);
    line->add(HasNote(row) ? "* " : "  ", kPieceLimit);
    GetNameText(TheClassData(), row, text, 24);
    line->add(Left(text, job->compressed ? 23 : 19), kPieceLimit);
    for (int c = 0; c < per_line && c < kScoreColumns; ++c)
        line->add(Right(Score(row, c).c_str(), 7), kPieceLimit);
    if (PrintLine(job, line->text) != 1) return -1;
    int sent = 1;
    for (int k = 1; k <= extra; ++k) {
        line->clear();
        line->add(std::string(job->compressed ? 35 : 31, ' '));
        for (int c = k * per_line; c < (k + 1) * per_line && c < kScoreColumns; ++c)
            line->add(Right(Score(row, c).c_str(), 7), kPieceLimit);
        if (PrintLine(job, line->text) != 1) return -1;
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
        g.separator = g.bottom = g.top;
    }
    return g;
}

// A note read and wrapped to 76 columns, sent as one line.
int SendNote(PrintJob* job, int slot, char* buffer, int size) {
    ScreenReport report;
    const int read = ReadNote(&TheGradebookFile(), slot, buffer, size - 1, &report);
    ShowReport(&report);
    if (read != 1) buffer[0] = '\0';
    WrapText(buffer, 76, size);
    return PrintLine(job, buffer);
}

// One custom print piece of element e for a student.
std::string CustomPiece(int e, int row) {
    char text[32], piece[32];
    if (e == ELEMENT_LINE_NUMBER) {
        std::snprintf(piece, sizeof piece, "%3d)", row + 1);
        return Left(piece, 5).substr(0, kPieceLimit);
    }
    if (e == ELEMENT_AVERAGE) {
        GetAverageText(TheClassData(), row, text, 7);
        return Left(text, 6);
    }
    if (e == ELEMENT_GRADE) {
        GetGradeText(TheClassData(), row, text, 3);
        return Left(text, 3);
    }
    if (e == ELEMENT_NOTE_FLAG) return HasNote(row) ? "* " : "  ";
    if (e == ELEMENT_NAME || e == ELEMENT_ID) {
        if (e == ELEMENT_NAME)
            GetNameText(TheClassData(), row, text, 30);
        else
            GetIdText(TheClassData(), row, text, 30);
        return Left(text, 25);
    }
    if (e == ELEMENT_SECTION) {
        GetSectionText(TheClassData(), row, text, 3);
        return Left(text, 3);
    }
    if (e >= ELEMENT_TAB && e < ELEMENT_NEW_LINE) return "\t";
    if (e >= ELEMENT_NEW_LINE && e < ELEMENT_PAGE_BREAK) return "\r\n";
    if (e == ELEMENT_PAGE_BREAK) return "\f";
    if (e >= ELEMENT_SCORE && e < kElementCount)
        return Right(Score(row, e - ELEMENT_SCORE).c_str(), 7);
    return std::string();
}

} // namespace

int PrintPageHeader(PrintJob* job, const PrintSettings& settings, int page) {
    if (!settings.headers) {
        PrintBlankLines(job, 1);
        return 0;
    }
    char date[16], time[16], line[4300];
    DateText(date);
    TimeText(time);
    std::snprintf(line, sizeof line, "TALLYSLATE    File: %s     Date: %s  %s       Page: %d\n",
                  FileName().c_str(), date, time, page);
    PrintLine(job, line);
    return 1;
}

int PrintCoverPage(PrintJob* job, const PrintSettings& settings) {
    if (!settings.cover_page) return 0;
    char date[16], time[16], line[4300];
    DateText(date);
    TimeText(time);
    if (PrintBlankLines(job, 2) != 1) return 1;
    std::snprintf(line, sizeof line, "   TALLYSLATE     File: %s     Date: %s  %s\n\n",
                  FileName().c_str(), date, time);
    if (PrintLine(job, line) != 1 || PrintBlankLines(job, 2) != 1) return 1;
    short used[kScoreColumns];
    SelectColumnsWithScores(TheClassData(), used);
    for (int group = 0; group < 4; ++group) {
        for (int k = 0; k < 5; ++k) {
            std::string out;
            for (int c = group * 6; c < group * 6 + 6; ++c) {
                if (!used[c]) continue;
                ScoreColumn col{};
                GetColumn(TheClassData(), c, &col);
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
            if (PrintLine(job, out.c_str()) != 1) return 1;
        }
        if (PrintBlankLines(job, 3) != 1) return 1;
    }
    PrintNewPage(job, 4);
    return 1;
}

int PrintClassSheet(const PrintSettings& settings) {
    PrintJob* job = &ThePrintJob();
    StoreView();
    if (BeginPrint(job, 0) != 1) return 0;
    auto* text = static_cast<char*>(tagged_alloc(TAG_REPORT_BUFFER_1, 512));
    auto* piece = static_cast<char*>(tagged_alloc(TAG_REPORT_BUFFER_2, 128));
    if (!text || !piece) {
        if (text) tagged_free(TAG_REPORT_BUFFER_1, text);
        if (piece) tagged_free(TAG_REPORT_BUFFER_2, piece);
        ShowMemoryWarning();
        EndPrint(job);
        return -1;
    }
    LineBuffer line{text, 512};
    int per_line = job->compressed ? 12 : 6;
    short used[kScoreColumns];
    SelectColumnsWithScores(TheClassData(), used);
    int extra = HighestColumnInUse(used) / per_line;
    int per_page = 56 - extra;
    PrintCoverPage(job, settings);
    int page = 1;
    PrintPageHeader(job, settings, page);
    PrintBlankLines(job, 2);
    int count = 0;
    bool ok = true;
    int students = StudentCount(TheClassData());
    for (int row = 0; row < students && ok; ++row) {
        if (count >= per_page) {
            if (extra) PrintRule(job);
            PrintNewPage(job, 0);
            PrintPageHeader(job, settings, ++page);
            PrintBlankLines(job, 2);
            count = 0;
        }
        if (extra && PrintRule(job) != 1) break;
        int sent = SendSheetStudent(job, &line, piece, row, per_line, extra);
        if (sent < 0) ok = false;
        count += sent;
    }
    if (ok) {
        if (extra) PrintRule(job);
        PrintNewPage(job, 0);
    }
    tagged_free(TAG_REPORT_BUFFER_1, text);
    tagged_free(TAG_REPORT_BUFFER_2, piece);
    EndPrint(job);
    return 1;
}

int PrintStudent(const PrintSettings& settings) {
    PrintJob* job = &ThePrintJob();
    StoreView();
    if (BeginPrint(job, 0) == 1) {
        int row = 0;
        CurrentStudentRow(&row);
        StudentRecord r{};
        GetRecord(TheClassData(), row, &r);
        char line[160];
        PrintPageHeader(job, settings, 1);
        bool ok = true;
        auto send = [&](const char* text) {
            if (ok && PrintLine(job, text) != 1) ok = false;
        };
        std::snprintf(line, sizeof line, "Name: %s", r.name);
        send(line);
        std::snprintf(line, sizeof line, "Id  : %s", r.id);
        send(line);
        std::snprintf(line, sizeof line, "Sect: %s            Note: (%c)", r.section,
                      r.note_slot ? '*' : ' ');
        send(line);
        std::snprintf(line, sizeof line, "Aver: %s        Grade: %s", r.average, r.grade);
        send(line);
        send("\n\n\t score\t   title\t  date\n");
        short used[kScoreColumns];
        SelectColumnsWithScores(TheClassData(), used);
        for (int c = 0; c < kScoreColumns; ++c) {
            if (!used[c]) continue;
            ScoreColumn col{};
            GetColumn(TheClassData(), c, &col);
            std::snprintf(line, sizeof line, "%2d)\t%s\t%s\t%s", c + 1, r.scores[c], col.title,
                          col.date);
            send(line);
        }
        if (ok) PrintNewPage(job, 0);
    }
    EndPrint(job);
    return 1;
}

int PrintRosterGrid(const PrintSettings& settings) {
    PrintJob* job = &ThePrintJob();
    StoreView();
    if (BeginPrint(job, 0) != 1) return 0;
    GridLines g = MakeGridLines(job->compressed ? 20 : 10, job->graphics != 0);
    int students = StudentCount(TheClassData());
    if (students < 0) students = 0;
    int rows = (students + 25) / 26 * 26;
    bool ok = true;
    auto send = [&](const std::string& text) {
        if (ok && PrintLine(job, text.c_str()) != 1) ok = false;
    };
    for (int first = 0, page = 1; first < rows && ok; first += 26, ++page) {
        PrintPageHeader(job, settings, page);
        PrintBlankLines(job, 3);
        send(g.top);
        for (int row = first; row < first + 26 && ok; ++row) {
            char name[32] = "";
            if (row < students) GetNameText(TheClassData(), row, name, 26);
            char line[200];
            std::snprintf(line, sizeof line, "%3d) %s%s", row + 1, Left(name, 20).c_str(),
                          g.tail.c_str());
            send(line);
            if (row < first + 25) send(g.separator);
        }
        send(g.bottom);
        if (ok) PrintNewPage(job, 0);
    }
    EndPrint(job);
    return 1;
}

int PrintNotes(const PrintSettings& settings) {
    PrintJob* job = &ThePrintJob();
    StoreView();
    if (BeginPrint(job, 0) != 1) return 0;
    constexpr int kSize = 24576;
    auto* buffer = static_cast<char*>(tagged_alloc(TAG_REPORT_BUFFER_1, kSize));
    if (!buffer) {
        ShowMemoryWarning();
        EndPrint(job);
        return -1;
    }
    PrintPageHeader(job, settings, 1);
    bool ok = SendNote(job, 0, buffer, kSize) == 1;
    int students = StudentCount(TheClassData());
    for (int row = 0; row < students && ok; ++row) {
        int slot = 0;
        if (GetNoteSlot(TheClassData(), row, &slot) != 1 || slot == 0) continue;
        char name[32];
        GetNameText(TheClassData(), row, name, 26);
        ok = PrintBlankLines(job, 1) == 1 && PrintRule(job) == 1 &&
             PrintLine(job, Left(name, 27).c_str()) == 1 && PrintBlankLines(job, 1) == 1 &&
             SendNote(job, slot, buffer, kSize) == 1;
    }
    if (ok) PrintNewPage(job, 0);
    tagged_free(TAG_REPORT_BUFFER_1, buffer);
    EndPrint(job);
    return 1;
}

int PrintCustomLines(const PrintSettings& settings) {
    PrintJob* job = &ThePrintJob();
    if (BeginPrint(job, 0) != 1) return 0;
    StoreView();
    auto* text = static_cast<char*>(tagged_alloc(TAG_CUSTOM_PRINT_1, 1024));
    if (!text) {
        ShowMemoryWarning();
        EndPrint(job);
        return -1;
    }
    LineBuffer line{text, 1024};
    PrintCoverPage(job, settings);
    PrintPageHeader(job, settings, 1);
    bool ok = true;
    int students = StudentCount(TheClassData());
    for (int row = 0; row < students && ok; ++row) {
        line.clear();
        for (int i = 0; i < kElementCount; ++i) {
            int e = SelectionEntry(settings.selection, i);
            if (e < 0) continue;
            int limit = (e == ELEMENT_NAME || e == ELEMENT_ID) ? 25 : kPieceLimit;
            line.add(CustomPiece(e, row), limit);
        }
        ok = PrintLine(job, line.text) == 1;
    }
    if (ok) PrintNewPage(job, 0);
    EndPrint(job);
    tagged_free(TAG_CUSTOM_PRINT_1, text);
    return 1;
}

int CustomPrint(PrintSettings* settings) {
    int chosen = CustomPrintDialog(&settings->selection);
    if (chosen != 1) return chosen < 0 ? -1 : 0;
    return PrintCustomLines(*settings);
}
