/*
 * Plays a report's notices as boxes, status alerts and beeps, then puts its question. ScreenReport
 * hooks the same display into before_disk_question; since showing empties the list, a later
 * ShowReport brings only the notices added after that.
 */
#include "ui/report_view.h"

#include "ui/messages.h"

namespace {

void ShowSoFar(Report* report) {
    ShowReport(report);
}

} // namespace

ScreenReport::ScreenReport() {
    before_disk_question = ShowSoFar;
}

void ShowReport(Report* report) {
    if (!report) return;
    // The notices are taken first: a box shown here cannot add to them.
    const std::vector<Notice> notices = std::move(report->notices);
    report->notices.clear();
    for (const Notice& n : notices) {
        switch (n.kind) {
        case NoticeKind::message:
            ShowMessage(n.text.c_str());
            break;
        case NoticeKind::memory_warning:
            ShowMemoryWarning();
            break;
        case NoticeKind::status_alert:
            StatusMessage(n.text.c_str(), STATUS_ALERT);
            break;
        case NoticeKind::beep:
            // Each missing value has its own default: a single value of 800 gives tone 800 for
            // duration 1.
            SoundBeep(n.values.size() > 0 ? n.values[0] : 1500,
                      n.values.size() > 1 ? n.values[1] : 1);
            break;
        }
    }
}

int ShowReportAndAsk(Report* report) {
    if (!report) return 0;
    ShowReport(report);
    if (report->question == Question::none) return 0;
    const std::string text = report->question_text;
    // Cleared before asking, so the report holds no open question while the box is up.
    report->question = Question::none;
    report->question_text.clear();
    return AskYesNo(text.c_str()) == 1 ? 1 : 0;
}
