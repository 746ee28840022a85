#pragma once
// SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl+C in a terminal, the terminal closed)
// end the event loop as a normal end does, from the event loop: what waits to be kept is kept,
// the single-instance lock and the hand-over socket are removed. The signal handler itself
// only writes a byte to a pipe the event loop watches.

// Installs the handlers; once per process, after the application object exists.
void QuitOnTerminationSignals();
