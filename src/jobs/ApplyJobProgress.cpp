#include "jobs/ApplyJobProgress.h"

#include "interpret/JobProgressParser.h"
#include "jobs/JobList.h"
#include "jobs/StatusWindowSlot.h"
#include "jobs/frmStatus.h"
#include "tool/modMain.h"

#include <QLabel>
#include <QProgressBar>

void JobProgressApplier::ShowJobProgress(const interpret::JobProgress& progress) {
    ModMain& m = modMain();
    // The window can be gone: a chunk that arrives after the run closed it.
    if (frmStatus* status = statusWindow.Window()) {
        if (progress.remaining) {
            status->lblRemaining->setText(*progress.remaining);
        }
        if (progress.speed) {
            status->lblSpeed->setText(*progress.speed);
        }
        // Text without any figure (a message line, a listing) leaves the bars where they are.
        if (progress.hasPercent) {
            status->prgCurrent->setValue(progress.percent);
            status->prgOverall->setValue(
                interpret::OverallProgress(progress.percent, queue.Count(), m.CurrentJob));
        }
    }
}
