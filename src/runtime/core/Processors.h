#pragma once
// How many processors this process may run on: its affinity mask where the
// system has one (a run pinned with taskset counts what it was given), else
// what the machine has. Always at least 1.
namespace rt {

int processorsForUs();

}  // namespace rt
