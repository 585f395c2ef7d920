#include "game/GameDamageHooks.h"

#include <sstream>

#include <gtest/gtest.h>

#include "runner/Session.h"

namespace cb {
namespace {

// The game's hooks reach the worlds the game runs only if every world the runner
// makes gets them.
TEST(GameDamageHooksTest, EveryRunnerWorldHasTheGameHooks) {
  std::ostringstream out;
  Session session(SessionOptions{}, out);
  EXPECT_NE(dynamic_cast<GameDamageHooks*>(DamageHooks::For(session.GetWorld()).get()), nullptr);
}

}  // namespace
}  // namespace cb
