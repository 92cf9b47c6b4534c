#pragma once
// The list a program's next start loads, read as the program reads it: the
// process tests' view of what was kept.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/Page.h"
#include "model/TaskFile.h"
#include "model/Text.h"

namespace testsupport {

struct KeptJob {
    std::string name;  // the last part of the job's name
    int32_t state = 0;
    int32_t width = 0;
};

inline std::vector<KeptJob> KeptJobs(const std::filesystem::path& lastTask)
{
    std::vector<KeptJob> kept;
    std::vector<std::unique_ptr<COnePage>> pages;
    if (LoadTaskFile(FromUtf8(lastTask.string()), pages) != TaskFileStatus::Ok) return kept;
    for (const auto& p : pages) {
        const std::string n = ToUtf8(p->m_strFileName);
        kept.push_back({n.substr(n.rfind('/') + 1), p->m_state, p->m_maxX - p->m_minX});
    }
    return kept;
}

inline std::multiset<std::string> KeptJobNames(const std::filesystem::path& lastTask)
{
    std::multiset<std::string> names;
    for (const KeptJob& j : KeptJobs(lastTask)) names.insert(j.name);
    return names;
}

// jobs kept, every one of them Done.
inline bool AllKeptDone(const std::filesystem::path& lastTask, size_t jobs)
{
    const std::vector<KeptJob> kept = KeptJobs(lastTask);
    return kept.size() == jobs &&
           std::all_of(kept.begin(), kept.end(), [](const KeptJob& j) { return j.state == JobState::Done; });
}

}  // namespace testsupport
