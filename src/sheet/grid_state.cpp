/*
 * Hands out one shared GridState, constructed on the first call.
 */
#include "sheet/grid_state.h"

GridState& TheGridState() {
    static GridState g;
    return g;
}
