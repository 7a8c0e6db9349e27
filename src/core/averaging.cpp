#include "core/averaging.h"

#include "core/cell_readings.h"

#include "core/letter_grades.h"
#include "core/score_cell.h"
#include "core/class_record.h"
#include "core/student_table.h"
#include "core/report.h"
#include "core/class_data_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct SelectedColumn {
    int index;
    int numeric;
    double marks; // full marks m(i)
    double weight;
};

// One student's selected cells as read: per column the value s(i) and the
// counted and possible flags c(i), p(i) (0 or 1), or the text that decides the
// whole average.
struct StudentCells {
    float s[kColumnCount];
    float c[kColumnCount];
    float p[kColumnCount];
    const char* decided;
};

// What a cell that does not read means for the average: "*" decides it,
// a dropped score counts for nothing, an excused one counts as possible
// only; any other text makes it an error.
const char* JudgeUnreadCell(const CellReading& r, float* counted, float* possible) {
    switch (r.mark) {
    case CELL_MARK_STAR:
        return kAverageStar;
    case CELL_MARK_DROPPED:
        *counted = 0.0f;
        *possible = 0.0f;
        return nullptr;
    case CELL_MARK_EXCUSED:
        *counted = 0.0f;
        *possible = 1.0f;
        return nullptr;
    default:
        return kAverageError;
    }
}

// A cell read by its column's kind (a letter keeps its own grade value, A+
// included).
inline int ReadCell(const CellReading& r, int numeric, const float* grade_values, float* value) {
    if (numeric) {
        if (!r.score) return 0;
        *value = r.value;
        return 1;
    }
    if (!r.letter) return 0;
    *value = grade_values[r.letter - 1];
    return 1;
}

void ReadCells(const CellReading* row, const SelectedColumn* columns, int selected,
               const float* grade_values, StudentCells* out) {
    out->decided = nullptr;
    int k = 0;
    for (; k < selected; ++k) {
        const CellReading& r = row[columns[k].index];
        if (ReadCell(r, columns[k].numeric, grade_values, &out->s[k])) {
            out->c[k] = 1.0f;
            out->p[k] = 1.0f;
            continue;
        }
        out->s[k] = 0.0f;
        out->decided = JudgeUnreadCell(r, &out->c[k], &out->p[k]);
        if (out->decided) break;
    }
    for (; k < selected; ++k)
        out->s[k] = out->c[k] = out->p[k] = 0.0f;
}

// An average kept to what its format writes in six characters: "%6.1f" from
// -999.9 to 9999.9, "%6.2f" from -99.99 to 999.99, "%6.3f" from -9.999 to
// 99.999. A value beyond either end becomes that end (one that is not a
// finite number never comes here: it is an error).
double CapToSixCharacters(double average, int decimals) {
    static constexpr double kHighest[] = {999999.0, 9999.9, 999.99, 99.999};
    static constexpr double kLowest[] = {-99999.0, -999.9, -99.99, -9.999};
    if (average > kHighest[decimals]) return kHighest[decimals];
    if (average < kLowest[decimals]) return kLowest[decimals];
    return average;
}

// The first six characters of text, terminated: what an average field keeps.
void KeepAverage(char (&out)[7], const char* text) {
    const std::size_t n = strnlen(text, sizeof out - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// Students are summed four at a time: each student's sums are a chain of
// 32-bit roundings, and four independent chains keep the processor busy.
constexpr int kBlock = 4;

} // namespace

int RunAveraging(ClassData& data, Report* report, Change* change) {
    BeginChange(change, ChangeKind::store_averages);
    if (!data.has_table()) return -1;
    const ClassRecord& cls = data.record();
    const int students = data.count();
    // The averages as they are computed, stored together at the end (or at
    // the stop: the students before keep their new averages).
    char averages[kMaxStudents][7];

    SelectedColumn columns[kColumnCount];
    int selected = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        if (cls.selection[i] != 1) continue;
        columns[selected++] = {i, ColumnIsNumeric(data, i), ColumnFullMarks(data, i),
                               cls.columns[i].weight};
    }
    if (selected == 0) {
        if (report) report->StatusAlert("No Scores!");
        return 0;
    }

    const int method = (cls.method >= METHOD_WEIGHTED && cls.method <= METHOD_GRADEPOINT)
                           ? static_cast<int>(cls.method)
                           : static_cast<int>(METHOD_TOTAL_POINTS);
    const bool by_weight = method == METHOD_WEIGHTED || method == METHOD_GRADEPOINT;
    const double top = TopGradeValue(data);
    int too_low = -1; // the first selected column whose full marks are below 0.01
    if (by_weight)
        for (int k = 0; k < selected && too_low < 0; ++k)
            if (columns[k].marks < 0.01) too_low = columns[k].index;

    float largest = -1.0f;
    for (int base = 0; base < students; base += kBlock) {
        const int in_block = students - base < kBlock ? students - base : kBlock;
        StudentCells cells[kBlock];
        for (int j = 0; j < kBlock; ++j) {
            if (j < in_block)
                ReadCells(ReadRowCells(data, base + j), columns, selected, cls.grades.values,
                          &cells[j]);
            else
                cells[j] = StudentCells{}; // past the last student: all zero, never stored
        }

        // The sums. Each term is formed in 64 bits from the column's points and
        // weight and rounded into its 32-bit sum.
        float score_sum[kBlock] = {};
        float weight_sum[kBlock] = {};  // methods 0, 3
        float counted_sum[kBlock] = {}; // methods 1, 2
        float possible_sum[kBlock] = {};
        if (by_weight && too_low < 0) {
            for (int k = 0; k < selected; ++k) {
                const double weight = columns[k].weight;
                const double marks = columns[k].marks;
                for (int j = 0; j < kBlock; ++j) {
                    const float c = cells[j].c[k];
                    score_sum[j] =
                        static_cast<float>(score_sum[j] + c * weight * cells[j].s[k] / marks);
                    weight_sum[j] = static_cast<float>(weight_sum[j] + c * weight);
                }
            }
        } else if (!by_weight) {
            for (int k = 0; k < selected; ++k) {
                const double marks = columns[k].marks;
                for (int j = 0; j < kBlock; ++j) {
                    score_sum[j] += cells[j].c[k] * cells[j].s[k];
                    counted_sum[j] = static_cast<float>(counted_sum[j] + cells[j].c[k] * marks);
                    possible_sum[j] = static_cast<float>(possible_sum[j] + cells[j].p[k] * marks);
                }
            }
        }

        for (int j = 0; j < in_block; ++j) {
            const int row = base + j;
            if (cells[j].decided) {
                std::memcpy(averages[row], cells[j].decided, sizeof averages[row]);
                continue;
            }
            char text[16];
            if (by_weight) {
                if (too_low >= 0) {
                    char message[48];
                    std::snprintf(message, sizeof message, "Total points too low on score %d.",
                                  too_low + 1);
                    if (report) report->Message(message, {too_low + 1});
                    // Nothing is stored: a class is never left half with new
                    // averages and half with old ones.
                    return 0;
                }
                if (std::fabs(weight_sum[j]) < 0.001) {
                    std::memcpy(averages[row], kAverageError, sizeof averages[row]);
                    continue;
                }
                const int decimals = method == METHOD_WEIGHTED ? 2 : 3;
                const double average = static_cast<double>(score_sum[j] / weight_sum[j]) *
                                       (method == METHOD_WEIGHTED ? 100.0 : top);
                if (!std::isfinite(average)) { // sums beyond the reals' range
                    std::memcpy(averages[row], kAverageError, sizeof averages[row]);
                    continue;
                }
                FormatFixed6(CapToSixCharacters(average, decimals), decimals, text, sizeof text);
            } else {
                if (possible_sum[j] > largest) largest = possible_sum[j];
                if (std::fabs(counted_sum[j]) < 0.001) {
                    std::memcpy(averages[row], kAverageError, sizeof averages[row]);
                    continue;
                }
                const float fraction = score_sum[j] / counted_sum[j];
                const double average = method == METHOD_NORMALIZED
                                           ? static_cast<double>(fraction) * 100.0
                                           : static_cast<double>(fraction * possible_sum[j]);
                if (!std::isfinite(average)) {
                    std::memcpy(averages[row], kAverageError, sizeof averages[row]);
                    continue;
                }
                FormatFixed6(CapToSixCharacters(average, 1), 1, text, sizeof text);
            }
            KeepAverage(averages[row], text);
        }
    }

    double total_points;
    switch (method) {
    case METHOD_TOTAL_POINTS:
        total_points = largest;
        break;
    case METHOD_GRADEPOINT:
        total_points = top;
        break;
    default:
        total_points = 100.0;
        break;
    }
    return StoreAverages(data, averages, students, &total_points, change);
}

int ComputeAverages(ClassData& cls, Report* report, Change* change) {
    BeginChange(change, ChangeKind::store_averages);
    short selection[kColumnCount];
    SelectColumnsWithScores(cls, selection);
    SetColumnSelection(cls, selection, change);
    return RunAveraging(cls, report, change);
}

const char* AveragingMethodText(int method) {
    switch (method) {
    case METHOD_WEIGHTED:
        return " Weighted Average";
    case METHOD_NORMALIZED:
        return " Normalized Total Points ";
    case METHOD_GRADEPOINT:
        return " Gradepoint Average";
    default:
        return " Total Points";
    }
}

short AveragingMethodFromText(const char* text) {
    if (!text || text[0] == '\0') return METHOD_TOTAL_POINTS;
    switch (text[1]) {
    case 'G':
        return METHOD_GRADEPOINT;
    case 'N':
        return METHOD_NORMALIZED;
    case 'T':
        return METHOD_TOTAL_POINTS;
    case 'W':
        return METHOD_WEIGHTED;
    default:
        return METHOD_TOTAL_POINTS;
    }
}
