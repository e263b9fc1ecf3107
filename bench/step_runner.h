// Benchmark steps in processes of their own. The benchmark runs itself
// again (fork, then exec of /proc/self/exe) as `<program> --step <args>` in
// the step's folder, so the peak memory of a step (ru_maxrss from wait4) is
// the step's alone: it never sees what the driver or another step held. The
// step gives its figures on standard output as "name value" lines (Emit),
// which the driver reads back.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace taplog::bench {

using Results = std::map<std::string, double>;

struct StepRun {
  Results results;
  double peakMegabytes = 0;
};

// In a step: one figure for the driver.
void Emit(const char* name, double value);

// In the driver: runs `program --step args...` in folder (made when missing)
// and gives its figures and peak memory. A step that fails ends the
// benchmark with a message that names program and the step.
StepRun RunStep(const char* program, const std::string& folder,
                const std::vector<std::string>& args);

// The arguments after "--step" when this process is a step, else empty.
std::vector<std::string> StepArguments(int argc, char** argv);

}  // namespace taplog::bench
