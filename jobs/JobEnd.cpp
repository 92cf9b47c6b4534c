/*
 * Settles the job list around the end of a plotted copy. CountFinishedCopy can count a copy ahead,
 * and ApplyJobEnd takes its index as counted so the copy is not counted twice. DeleteDoneJobs
 * drops Done jobs, and PlottingJob finds the job being plotted.
 */
#include "jobs/JobEnd.h"

#include "link/LinkState.h"

int CountFinishedCopy(PageList& pages)
{
    const int printing = FirstInState(pages, JobState::Printing);
    if (printing < 0) return -1;
    COnePage& job = *pages[static_cast<size_t>(printing)];
    // It stays Printing until its end: the list's commands leave it alone
    // meanwhile. Kept with no copy left, it is stored as Done.
    job.m_copies -= 1;
    return printing;
}

int ApplyJobEnd(PageList& pages, int result, std::optional<int> counted, bool byClose)
{
    const int index = counted ? *counted : FirstInState(pages, JobState::Printing);
    COnePage* job = index >= 0 ? pages[static_cast<size_t>(index)].get() : nullptr;
    if (result == JobResult::Finished) {
        if (job != nullptr) {
            if (!counted) job->m_copies -= 1;
            // Copies 1 goes to 0, so the job is Done; copies 3 goes to 2, so it goes back to Auto.
            job->m_state = job->m_copies <= 0 ? JobState::Done : JobState::Auto;
        }
        return index;
    }
    if (job != nullptr) {
        // A failure gives back a copy that was counted ahead.
        if (counted) job->m_copies += 1;
        job->m_state = JobState::Manual;
    }
    if (byClose) return index;
    // Unless the job ended by a close, every Auto job becomes Manual.
    for (auto& p : pages)
        if (p->m_state == JobState::Auto) p->m_state = JobState::Manual;
    return index;
}

DoneDeletion DeleteDoneJobs(PageList& pages)
{
    DoneDeletion d;
    for (size_t i = 0; i < pages.size();) {
        if (pages[i]->m_state == JobState::Done) {
            pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(i));
            ++d.deleted;
            continue;
        }
        // The index is taken after earlier erases, so it is valid in the shortened list.
        if (pages[i]->m_state == JobState::Printing) d.printingIndex = static_cast<int>(i);
        ++i;
    }
    return d;
}

int PlottingJob(uint8_t machineStatus, const PageList& pages)
{
    if ((machineStatus & 0x0F) != MachineState::Plotting) return -1;
    return FirstInState(pages, JobState::Printing);
}
