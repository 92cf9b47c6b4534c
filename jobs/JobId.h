#pragma once
// A job named by the number the job list gave it when it joined, not by its
// position: dialogs and menus run nested event loops in which imports,
// deletions and job ends change the list, so a position taken before them
// may name another job afterwards. Numbers are never reused in a run.
#include <cstdint>

#include "jobs/PageList.h"

using JobId = uint64_t;  // 0: no job

// Its present index, or -1 when it has left the list.
inline int IndexOfJob(const PageList& pages, JobId id)
{
    if (id == 0) return -1;
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i]->m_jobId == id) return static_cast<int>(i);
    return -1;
}

// The job at index; 0 for an index outside the list.
inline JobId JobIdAt(const PageList& pages, int index)
{
    return index >= 0 && static_cast<size_t>(index) < pages.size() ? pages[static_cast<size_t>(index)]->m_jobId : 0;
}
