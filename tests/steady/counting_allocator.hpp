#pragma once
#include <atomic>
#include <cstddef>

// Allocations made through operator new since the program started.
extern std::atomic<std::size_t> gAllocations;
// While set, the call stack of every allocation goes to standard error (to find one).
extern std::atomic<bool> gTraceAllocations;
