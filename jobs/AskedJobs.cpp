/*
 * Records the job ids of a list at the moment the operator is asked, then uses them either to
 * delete just those jobs or to lift out the jobs that came later and put them back. AskedMask is
 * the shared step for both uses.
 */
#include "jobs/AskedJobs.h"

#include <algorithm>

CAskedJobs::CAskedJobs(const PageList& pages)
{
    m_jobs.reserve(pages.size());
    for (const auto& p : pages) m_jobs.push_back(p->m_jobId);
}

std::vector<bool> CAskedJobs::AskedMask(const PageList& pages) const
{
    std::vector<bool> asked(pages.size(), false);
    // Each page's id is looked up by a linear scan of the recorded ids, so the cost grows with
    // both list sizes.
    for (size_t i = 0; i < pages.size(); ++i)
        asked[i] = std::find(m_jobs.begin(), m_jobs.end(), pages[i]->m_jobId) != m_jobs.end();
    return asked;
}

void CAskedJobs::DeleteFrom(PageList& pages) const
{
    const std::vector<bool> asked = AskedMask(pages);
    PageList stay;
    stay.reserve(pages.size());
    for (size_t i = 0; i < pages.size(); ++i)
        if (!asked[i]) stay.push_back(std::move(pages[i]));
    pages = std::move(stay);
}

CAskedJobs::Newcomers CAskedJobs::TakeNewcomers(PageList& pages) const
{
    const std::vector<bool> asked = AskedMask(pages);
    Newcomers n;
    PageList stay;
    stay.reserve(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        if (asked[i]) {
            stay.push_back(std::move(pages[i]));
        } else {
            // The index is taken in the full list, before any entry is removed.
            n.at.push_back(i);
            n.jobs.push_back(std::move(pages[i]));
        }
    }
    pages = std::move(stay);
    return n;
}

void CAskedJobs::PutBack(PageList& pages, Newcomers newcomers, bool replaced)
{
    pages.reserve(pages.size() + newcomers.jobs.size());
    for (size_t k = 0; k < newcomers.jobs.size(); ++k) {
        // In ascending order each index is where the job stood among those already back.
        const size_t at = replaced ? pages.size() : std::min(newcomers.at[k], pages.size());
        pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(at), std::move(newcomers.jobs[k]));
    }
}
