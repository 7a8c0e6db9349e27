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
    std::size_t n = 0;
    for (; n < sizeof out - 1 && text[n]; ++n)
        out[n] = text[n];
    out[n] = '\0';
}

// Students are summed four at a time: each student's sums are a chain of
// 32-bit roundings, and four independent chains keep the processor busy.
constexpr int kBlock = 4;

// The sums of one block of students.
struct BlockSums {
    float score[kBlock];
    float weight[kBlock];   // methods 0, 3
    float counted[kBlock];  // methods 1, 2
    float possible[kBlock];
};

// The sums of the students of rows, each cell read as it is added. Each
// term is formed in 64 bits from the column's points and weight and rounded
// into its 32-bit sum. A cell that does not read counts as 0 (dropped: not
// at all; excused: as possible only); a "*" or an error decides the
// student's average (decided), the first in the order of the columns, and
// what is summed after it is never used. summed false: only the decisions.
template <bool kByWeight>
void SumBlock(const CellReading* const* rows, const SelectedColumn* columns, int selected,
              const float* letter_values, bool summed, BlockSums* sums, const char** decided) {
    for (int k = 0; k < selected; ++k) {
        const SelectedColumn& column = columns[k];
        const double weight = column.weight;
        const double marks = column.marks;
        for (int j = 0; j < kBlock; ++j) {
            const CellReading& r = rows[j][column.index];
            float s, c, p;
            if (column.numeric ? r.score != 0 : r.letter != 0) {
                s = column.numeric ? r.value : letter_values[static_cast<int>(r.letter)];
                c = 1.0f;
                p = 1.0f;
            } else {
                s = 0.0f;
                c = 0.0f;
                p = 0.0f;
                const char* decides = JudgeUnreadCell(r, &c, &p);
                if (decides && !decided[j]) decided[j] = decides;
            }
            if (!summed) continue;
            if (kByWeight) {
                sums->score[j] = static_cast<float>(sums->score[j] + c * weight * s / marks);
                sums->weight[j] = static_cast<float>(sums->weight[j] + c * weight);
            } else {
                sums->score[j] += c * s;
                sums->counted[j] = static_cast<float>(sums->counted[j] + c * marks);
                sums->possible[j] = static_cast<float>(sums->possible[j] + p * marks);
            }
        }
    }
}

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

    // A letter cell's value by its reading (letter index + 1; 0: none).
    float letter_values[kGradeCount + 1] = {0.0f};
    for (int g = 0; g < kGradeCount; ++g)
        letter_values[g + 1] = cls.grades.values[g];
    static const CellReading kNoRow[kScoreColumns] = {};

    float largest = -1.0f;
    for (int base = 0; base < students; base += kBlock) {
        const int in_block = students - base < kBlock ? students - base : kBlock;
        // Past the last student: cells that read as nothing, never stored.
        const CellReading* rows[kBlock];
        for (int j = 0; j < kBlock; ++j)
            rows[j] = j < in_block ? ReadRowCells(data, base + j) : kNoRow;
        const char* decided[kBlock] = {};

        BlockSums sums{};
        if (by_weight)
            SumBlock<true>(rows, columns, selected, letter_values, too_low < 0, &sums, decided);
        else
            SumBlock<false>(rows, columns, selected, letter_values, true, &sums, decided);
        const float* score_sum = sums.score;
        const float* weight_sum = sums.weight;
        const float* counted_sum = sums.counted;
        const float* possible_sum = sums.possible;

        for (int j = 0; j < in_block; ++j) {
            const int row = base + j;
            if (decided[j]) {
                std::memcpy(averages[row], decided[j], sizeof averages[row]);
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
