#pragma once
// A window that only counts how often the job list told it it changed.
#include "jobs/JobServiceObserver.h"

namespace testsupport {

struct ListChanges : CJobServiceObserver {
    int count = 0;
    void ListChanged(int) override { ++count; }
    void JobProgress(int) override {}
    void MachineChanged() override {}
    void Noted(const JobNote&) override {}
};

}  // namespace testsupport
