#pragma once
// The job starts a simulated machine logged, by each job's length: the
// process tests' view of what was printed.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/machine-sim/MachineSim.h"

namespace testsupport {

inline std::vector<int32_t> SimJobStarts(CMachineSim& sim)
{
    std::vector<int32_t> lengths;
    for (const SimUnit& u : sim.Received()) {
        if (u.chunk) continue;
        const std::string line = CSimMachine::Describe(u);
        const size_t at = line.find(" length=");
        if (at != std::string::npos) lengths.push_back(std::stoi(line.substr(at + 8)));
    }
    return lengths;
}

}  // namespace testsupport
