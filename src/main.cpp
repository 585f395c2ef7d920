/*
 * Hands the process arguments to RunnerMain and returns its result as the exit code.
 */
#include "runner/Main.h"

int main(int argc, char** argv) { return cb::RunnerMain(argc, argv); }
