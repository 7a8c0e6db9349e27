// The program from start-up through the main loop to shutdown.
#pragma once

// Runs the program; the exit status.
int RunProgram(int argc, const char* const* argv);
