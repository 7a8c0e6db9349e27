// Objects planted for tests/check_globals_test.sh, built with the libraries'
// own flags: the check must name the mutable ones, each with this file and
// the line of its declaration, and must not name the constants.
#include <vector>

static int planted; // planted: namespace scope

int bump_planted() {
    return ++planted;
}

int next_ticket() {
    static int ticket = 0; // planted: function static
    return ++ticket;
}

// A static with a guard variable (it is built on first use): one finding.
const std::vector<int>& planted_list() {
    static const std::vector<int> list = {2, 7, 1}; // planted: guarded static
    return list;
}

// Constants: in read-only sections, never reported.
const int kPlantedTable[] = {3, 1, 4, 1, 5};
const char* const kPlantedNames[] = {"one", "two"};

int planted_table_sum() {
    int sum = 0;
    for (int v : kPlantedTable) sum += v;
    for (const char* n : kPlantedNames) sum += n[0];
    return sum;
}
