#pragma once

namespace cb {
// The `cellbreak` command line.
int RunnerMain(int argc, char** argv);
}  // namespace cb
