/*
 * Adds up a column of typed numbers in a small window and can put the total into the current score
 * cell. AdderCommand checks that the cell may be changed, then RunAdder shows a growing list of
 * lines above a sum field. Leaving the last line downwards makes line_keys call sum_into_field,
 * which runs the lines through SumLinesText and FormatAdderSum. The caller's sum buffer links
 * these steps: it is both the sum field's variable and the form's user data, so it must outlive
 * the form.
 */
#include "sheet/adder.h"

#include "core/exact_math.h"
#include "core/score_cell.h"
#include "core/student_table.h"
#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "sheet/dialog_list.h"
#include "sheet/field_lock.h"
#include "sheet/grid_view.h"
#include "sheet/sheet_cells.h"
#include "system/text_helpers.h"
#include "ui/dialog_keys.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Matches the five # places of a line and of the sum field, and is also the longest total
// FormatAdderSum lets through.
constexpr int kLineWidth = 5;
enum { WF_LINES = 0, WF_SUM = 1 };

const ScreenLine kLine[] = {
    {"@p[0,0]@f[ ##### ]", nullptr, &calculator_cell},
};

// The sum as the decimal text it stands for: single precision holds six
// significant digits, so 123.45 typed is "123.45", not 123.4499969.
std::string sum_digits(float sum) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(sum));
    // %.6g turns to exponent form for large or tiny values, such as 1.23457e+06, which rounded()
    // cannot read; those are printed again as plain decimals.
    if (std::strchr(buf, 'e')) std::snprintf(buf, sizeof buf, "%.8f", static_cast<double>(sum));
    return buf;
}

// A decimal text rounded to the given decimals, half away from zero.
std::string rounded(const std::string& digits, int decimals) {
    // Works on the digits as integers, so no binary error creeps in. "123.45" to one decimal:
    // whole 123, fraction "45", n = 1234, the spare digit 5 lifts it to 1235, and the result is
    // "123.5".
    bool negative = !digits.empty() && digits[0] == '-';
    std::string body = negative ? digits.substr(1) : digits;
    std::size_t point = body.find('.');
    std::string whole = body.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : body.substr(point + 1);
    // Cut or zero-padded to one digit more than is kept; that spare digit alone decides the
    // rounding.
    fraction.resize(static_cast<std::size_t>(decimals) + 1, '0');
    long long n = std::atoll(whole.c_str());
    for (int i = 0; i < decimals; ++i)
        n = n * 10 + (fraction[static_cast<std::size_t>(i)] - '0');
    if (fraction[static_cast<std::size_t>(decimals)] >= '5') ++n;
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    char buf[64];
    // A negative value that rounds to zero loses its sign: "-0.004" to two decimals is "0.00".
    const char* sign = negative && n != 0 ? "-" : "";
    if (decimals == 0)
        std::snprintf(buf, sizeof buf, "%s%lld", sign, n);
    else
        std::snprintf(buf, sizeof buf, "%s%lld.%0*lld", sign, n / scale, decimals, n % scale);
    return buf;
}

void right_aligned(const std::string& text, char* out, int size) {
    std::snprintf(out, static_cast<std::size_t>(size), "%*s", kLineWidth, text.c_str());
}

// The lines of the open adder (the cell being edited as it stands).
void sum_into_field(Window* list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list_row_count(list); ++i)
        texts.push_back(list_cell(list, i, 0));
    // The pointers are taken only once texts is complete, since a growing vector moves its strings
    // and would leave them dangling.
    std::vector<const char*> lines;
    for (const std::string& t : texts)
        lines.push_back(t.c_str());
    Window* form = window_parent(list);
    // The sum field's variable is the form's user data.
    char* sum = form ? static_cast<char*>(window_user(form)) : nullptr;
    if (!sum) return;
    SumLinesText(lines.data(), static_cast<int>(lines.size()), sum, kSumTextSize);
    form_reload_field(form, WF_SUM);
}

bool is_plus(KeyCode key) {
    unsigned ch = key_char(key);
    return key == KEY_GREY_PLUS || key == KEY_ALT_EQUALS ||
           (key < 0xF000 && key_scan(key) != 0 && (ch == '+' || ch == '='));
}

bool is_grey_minus(KeyCode key) {
    // An ordinary '-' is not matched, so line_keys leaves it to the cell, where it can start a
    // negative number.
    return key == KEY_GREY_MINUS || key == KEY_ALT_MINUS;
}

// The line key handler: + and grey - add lines, the last line's Down or
// Enter sums and goes to the sum field.
int line_keys(Window* list, KeyCode key) {
    int row = list_current_row(list);
    int last = list_row_count(list) - 1;
    if (is_plus(key) || is_grey_minus(key)) {
        // A line is added only from the last one; higher up the key just moves down. After grey -
        // the new line starts as "    -", so the number typed there is subtracted.
        if (row == last) {
            char text[8];
            right_aligned(is_grey_minus(key) ? "-" : "", text, sizeof text);
            list_set_cell(list, last + 1, 0, text);
        }
        list_move(list, 1);
        return 1;
    }
    switch (key) {
    case KEY_DOWN:
    case KEY_CTRL_DOWN:
    case KEY_ENTER:
        if (row < last) {
            list_move(list, 1);
            return 1;
        }
        [[fallthrough]];
    case KEY_MOVE_DOWN:
        // Summing comes before the move request, so the sum field already shows the new total when
        // the focus reaches it.
        sum_into_field(list);
        list_request(list, KEY_MOVE_DOWN);
        return 1;
    case KEY_UP:
    case KEY_CTRL_UP:
        if (row > 0) list_move(list, -1);
        return 1;
    case KEY_MOVE_UP:
        return 1; // nothing above the lines
    case KEY_ESC:
        if (Window* form = window_parent(list)) form_abandon(form);
        return 1;
    default:
        return 0;
    }
}

// Enter on the sum field (the last field) ends the window; mouse events
// outside it are swallowed.
int adder_keys(Window* w, KeyCode key) {
    if (key == KEY_ENTER && form_current_field(w) == WF_SUM) {
        form_exit(w, WF_SUM + 1);
        return 1;
    }
    return MinimalDialogKeys(w, key);
}

} // namespace

// Text that does not fit in five characters stays "error". Otherwise decimals are given up one at
// a time: 1234.56 is tried as "1234.56" and "1234.6" before "1235" fits, while a whole 100000 has
// nothing to drop and gives "error".
void FormatAdderSum(float sum, bool error, char* out, int size) {
    std::string text = "error";
    if (!error && std::isfinite(sum)) {
        double s = sum;
        double fraction = s - ExactFloor(s);
        // A fraction of a millionth or less counts as a whole number. The 1e9 limit keeps the
        // scaled integers in rounded() far from overflow.
        if (fraction > 0.000001 && std::fabs(s) < 1e9) {
            std::string digits = sum_digits(sum);
            for (int decimals = 2; decimals >= 0; --decimals) {
                std::string t = rounded(digits, decimals);
                if (t.size() <= kLineWidth) {
                    text = t;
                    break;
                }
            }
        } else if (std::fabs(s) < 1e9) {
            std::string t = std::to_string(static_cast<long long>(ExactFloor(s)));
            if (t.size() <= kLineWidth) text = t;
        }
    }
    right_aligned(text, out, size);
}

// Null and blank lines are skipped, so a list without numbers totals "    0". The first line that
// cannot be read stops the loop and makes the whole result "error".
void SumLinesText(const char* const* lines, int count, char* out, int size) {
    float sum = 0.0f;
    bool error = false;
    for (int i = 0; i < count && !error; ++i) {
        const char* t = lines[i] ? lines[i] : "";
        if (TextIsBlank(t)) continue;
        float value = 0.0f;
        if (ReadScoreReal(t, &value) != 1)
            error = true;
        else
            sum += value;
    }
    FormatAdderSum(sum, error, out, size);
}

// sum needs room for kSumTextSize characters. The result 1 means that the window was run,
// whichever way it ended; -1 means that it could not be built.
int RunAdder(char* sum) {
    Window* list = OpenDialogList(kLine, count_of(kLine), 10, 7, line_keys);
    if (!list) return -1;
    list_set_cell(list, 0, 0, "");
    const ScreenLine lines[] = {
        {"@p[0,1]@fb[]", nullptr, nullptr, nullptr, nullptr, window_bound(list)},
        {"@p[12,2]@f[ ##### ]", sum, &calculator_cell},
    };
    WindowLook look = DialogLook(3, 50, 13, 11, "[ Adder ]");
    Window* form = form_holding_list(lines, count_of(lines), list, look);
    if (!form) {
        ShowMemoryWarning();
        return -1;
    }
    window_set_special(form, adder_keys);
    // Must be set before the run: sum_into_field finds the buffer through it and does nothing when
    // it is null.
    window_set_user(form, sum);
    window_paint(form);
    form_run(form);
    // Whatever ended the window, the sum field's text is the sum.
    std::snprintf(sum, kSumTextSize, "%s", field_get_text(form, WF_SUM).c_str());
    window_close(form);
    return 1;
}

// buffer is written only after a run that returned 1, and the text is cut to size - 1 characters.
// With a null buffer the window still runs and the sum is discarded.
int AdderIntoBuffer(char* buffer, int size) {
    char sum[kSumTextSize] = {};
    int result = RunAdder(sum);
    if (result == 1 && buffer && size > 0)
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s", sum);
    return result;
}

// Returns 0 when refused before the adder opens, and 1 once RunAdder has been called, even if that
// failed.
int AdderCommand(Session& s) {
    if (!NumericFieldsEditable(s.cls, false)) {
        StatusMessage("Numeric fields are LOCKED", STATUS_ALERT);
        return 0;
    }
    int column = 0, row = 0;
    if (CurrentScoreColumn(s, &column) != 1) {
        StatusMessage("Not in a numeric field.", STATUS_ALERT);
        return 0;
    }
    CurrentStudentRow(s, &row);
    char current[8] = {};
    GetScoreText(s.cls, row, column, current, 7);
    if (TextHasContent(current) && AskYesNo("Overwrite current entry?") != 1) return 0;
    char sum_text[kSumTextSize] = {};
    if (!key_numlock_on()) StatusMessage("NumLock is OFF! Set it ON!", STATUS_ALERT);
    int result = RunAdder(sum_text);
    std::string sum = sum_text;
    // Trailing blanks go first so that the number ends at the right edge of the six-character
    // score: "12.5 " becomes "  12.5".
    while (!sum.empty() && sum.back() == ' ')
        sum.pop_back();
    char score[8];
    std::snprintf(score, sizeof score, "%6.6s", sum.c_str());
    if (result == 1) SetScoreText(s.cls, row, column, score);
    return 1;
}
