// The preferences file's text and the print file's text, without a
// terminal (the custom print selection itself: tests/core).
#include "print/preferences_file.h"
#include "print/print_job.h"
#include "core/print_settings.h"
#include "support/recorded_messages.h"
#include "ui/report_view.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One preferences text and what reading it must leave in the job, the print settings and the log.
// The selection holds column numbers in the order they were picked, and beeps counts only the log
// entries of the one beep checked below.
struct PreferencesCase {
    const char* text;
    short port, compressed, graphics, cover, headers;
    std::vector<int> selection;
    int beeps;
};

TEST(Preferences, TextIsReadAsTheFileIs) {
    // The numbers stand in the order port, compressed, graphics, cover page, headers, then the
    // columns up to -1. In the fifth text 40 is skipped without a beep and x ends the reading, so
    // 4 and 6 are selected and 9 is not. A column given twice is taken once and beeps.
    const PreferencesCase cases[] = {
        // Ports and flags other than 0 and 1 leave the job's value; the
        // report flags are kept as read.
        {"7 0 0 7 1 -1 ", 0, 0, 0, 7, 1, {}, 0},
        {"1 1 0 1 0 2 0 5 -1 ", 1, 1, 0, 1, 0, {2, 0, 5}, 0},
        {"0 0 0 0 1 3 3 -1 ", 0, 0, 0, 0, 1, {3}, 1},
        {"0 0 1 0 1", 0, 0, 1, 0, 1, {}, 0},
        {"0 0 0 0 1 4 40 6 x 9", 0, 0, 0, 0, 1, {4, 6}, 0},
        {"", 0, 0, 0, 0, 1, {17}, 0}, // nothing read: everything as it was
    };
    for (const PreferencesCase& k : cases) {
        SCOPED_TRACE(k.text);
        recorded_messages().clear();
        PrintJob job;
        PrintSettings settings;
        ClearSelection(&settings.selection);
        // Column 17 is selected beforehand to tell a cleared selection from an untouched one: "0 0
        // 1 0 1" names no columns and still empties it, while the empty text keeps it.
        SelectColumn(&settings.selection, 17, nullptr, nullptr);
        ScreenReport report;
        ApplyPreferencesText(k.text, &job, &settings, &report);
        ShowReport(&report);
        EXPECT_EQ(job.port, k.port);
        EXPECT_EQ(job.compressed, k.compressed);
        EXPECT_EQ(job.graphics, k.graphics);
        EXPECT_EQ(settings.cover_page, k.cover);
        EXPECT_EQ(settings.headers, k.headers);
        std::vector<int> got;
        for (int i = 0; i < settings.selection.count; ++i)
            got.push_back(SelectionEntry(settings.selection, i));
        EXPECT_EQ(got, k.selection);
        int beeps = 0;
        for (const std::string& e : recorded_messages().log)
            if (e == "beep:1500") ++beeps;
        EXPECT_EQ(beeps, k.beeps);
    }
}

TEST(Preferences, TextWrittenForTheDefaultsAnExampleAndAllColumns) {
    PrintJob job;
    PrintSettings settings;
    ClearSelection(&settings.selection);
    EXPECT_EQ(PreferencesText(job, settings), "0 0 0 0 1 -1 ");
    job.port = 1;
    job.compressed = 1;
    settings.cover_page = 1;
    settings.headers = 0;
    for (int n : {2, 0, 5})
        SelectColumn(&settings.selection, n, nullptr, nullptr);
    EXPECT_EQ(PreferencesText(job, settings), "1 1 0 1 0 2 0 5 -1 ");
    ClearSelection(&settings.selection);
    std::string all = "1 1 0 1 0 ";
    // Picking from 37 down to 0 makes the text follow the order of picking, not the column
    // numbers.
    for (int n = 37; n >= 0; --n) {
        SelectColumn(&settings.selection, n, nullptr, nullptr);
        all += std::to_string(n) + " ";
    }
    EXPECT_EQ(PreferencesText(job, settings), all); // no end marker
    PrintJob back;
    PrintSettings read;
    // The text ends without -1 here, so the reader has to accept the end of the text as the end of
    // the selection. No report is passed either.
    ApplyPreferencesText(all, &back, &read, nullptr);
    EXPECT_EQ(read.selection.count, 38);
    EXPECT_EQ(SelectionEntry(read.selection, 0), 37);
    EXPECT_EQ(SelectionEntry(read.selection, 37), 0);
}

TEST(PrintFile, TextIsUtf8WithoutCarriageReturns) {
    EXPECT_EQ(PrintFileText("a\r\nb\f\r\n\tc"), "a\nb\f\n\tc");
    EXPECT_EQ(PrintFileText("\xC4\xB3\xDA"), "─│┌");
    EXPECT_EQ(PrintFileText(""), "");
}

TEST(PrintJobSettings, SettersTakeOnlyZeroAndOne) {
    PrintJob job;
    InitPrintJob(&job);
    SetPrinterPort(&job, 1);
    SetCompressedFont(&job, 1);
    SetGraphicsCharacters(&job, 1);
    // The values are 1 by now, so a refused 7, -1 or 2 that was stored, or turned into 0, would
    // show.
    SetPrinterPort(&job, 7);
    SetCompressedFont(&job, -1);
    SetGraphicsCharacters(&job, 2);
    EXPECT_EQ(job.port, 1);
    EXPECT_EQ(job.compressed, 1);
    EXPECT_EQ(job.graphics, 1);
    EXPECT_EQ(job.destination, JOB_CLOSED);
}

} // namespace
