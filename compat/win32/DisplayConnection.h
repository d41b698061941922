// The connection to the display, as far as the program as a whole is concerned: what happens
// when it breaks.
#pragma once

namespace compat::win32 {

// The exit status of a run whose display went away under it (the X server ended, or the
// connection to it broke): the program can neither draw nor take input any more. Distinct from
// the statuses the program gives itself (1 an incomplete installation, 2 a failed start-up).
constexpr int displayLostExitStatus = 3;

// From the first call on, a broken connection to the X server ends the process with
// displayLostExitStatus, after an error record and a line on standard error naming the display
// and the log; a message box's child process (MessageBox.cpp) ends at once with the same
// status. Without it Xlib would call exit(1), running the exit handlers of a process that can
// no longer use its windows. Calling it again does nothing.
void watchDisplayConnection();

}  // namespace compat::win32
