// fmxhost --check: holds any plug-in DLL of the host interface to the interface's
// rules and prints a table of what holds and what does not.
//
// The calls run in a child process (fmxhost --check-child) that reports each step
// as a line on its standard output; this process watches it, closes every window
// it opens with Escape, and ends it when a call does not return in time or when it
// crashes, then goes on with the next step in a new child. So no plug-in can hang
// or crash the check itself.
#pragma once
#include <cstddef>
#include <string>

namespace host {

// The check; returns fmxhost's exit code: 0 everything holds, 1 the file cannot be
// read, 3 something does not hold.
int CheckPlugin(const std::string& path, unsigned timeLimitSeconds);

// Calls of each listed function: empty argument, 255-byte and 256-byte
// parameters, a memory error on resize.
const size_t kCheckVariants = 4;

// The child's side: loads the plug-in and runs the steps from `firstStep` on.
int CheckChild(const std::string& path, unsigned firstStep);

// The child's report lines: fields separated by tabs, each field escaped as in
// scripts.
//   steps N                     how many steps there are
//   row STATUS SUBJECT DETAIL [VARIANT]
//                               a finished check (STATUS "holds", "FAILS", "note");
//                               one row per problem of a call, VARIANT naming the call
//   begin N SUBJECT VARIANT     step N starts
//   end N                       step N returned
}  // namespace host
