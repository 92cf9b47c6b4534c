#pragma once
// For process tests: the program stops itself (SIGSTOP) the first time it
// reaches a named instant when the environment variable ORLAT_STOP_AT names
// it, so that a test can kill or signal it exactly there. Without the
// variable nothing happens.
//
// The instants: "source-recorded" (a watched file's job is in the list and
// in the record of taken sources, the list not yet handed to the disk),
// "source-unlink" (the list holding it is on disk and the record says so,
// the claimed file not yet deleted), "take-refused" (a watched file was left where it is because the
// list cannot be saved).
void StopPoint(const char* name);

// For process tests: one thread of the program waits at a named instant
// while ORLAT_HOLD_AT names it and the file ORLAT_HOLD_FILE exists; the rest
// of the program runs on. It makes ORLAT_HOLD_FILE".held" while it waits,
// so that a test knows it is there. Without the variables nothing happens.
//
// The instant: "last-task-write" (the writer of the kept lists, before it
// writes one).
void HoldPoint(const char* name);
