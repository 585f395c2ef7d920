#include "runner/Main.h"

#include <cstdio>

namespace cb {

int RunnerMain(int, char**) {
  std::puts("cellbreak: the runner is not built yet");
  return 0;
}

}  // namespace cb
