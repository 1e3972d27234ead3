#pragma once

// How many times the program has allocated memory with new: a test program that links this
// library has its operator new and delete replaced by counting ones, so that a test can show
// that some work allocates nothing.

namespace kristall::testing {

// The allocations made so far by any thread.
long allocationCount();

} // namespace kristall::testing
