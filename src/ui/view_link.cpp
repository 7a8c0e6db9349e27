/*
 * Keeps one process-wide pair of view operations and calls whichever is set, else answers 0.
 */
#include "ui/view_link.h"

namespace {

ViewLink& Link() {
    static ViewLink link;
    return link;
}

} // namespace

void SetViewLink(const ViewLink& link) {
    Link() = link;
}

int StoreView() {
    return Link().store ? Link().store() : 0;
}

int FillView() {
    return Link().fill ? Link().fill() : 0;
}
