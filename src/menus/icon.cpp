/*
 * Cycles a set of icon objects with an endless sequence started on the first frame, and opens a
 * web link for each of four buttons. The links are fixed by button and do not depend on which icon
 * is showing.
 */
#include "menus/icon.h"

#include <string>

#include "core/WebLinks.h"
#include "platform/engine/services/AppServices.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(icon)

void icon::Describe(ClassBuilder<icon>& b) {
  b.Field("icons", &icon::icons);
  b.Method("Link1", &icon::Link1)
      .Method("Link2", &icon::Link2)
      .Method("Link3", &icon::Link3)
      .Method("Link4", &icon::Link4);
}

void icon::OnFirstFrame() {
  // A list too short for the rotation is reported before anything is shown.
  if (icons.size() < kShown) FailIndex(&icons, kShown - 1, icons.size());
  StartSequence(MyIcon());
}

Sequence icon::MyIcon() {
  world().SetTimeScale(1.0f);
  std::size_t i = 0;
  Req(icons, i).SetActive(true);
  for (;;) {
    co_await WaitSeconds{kIconSeconds};
    Req(icons, i).SetActive(false);
    // Runs 0, 1, 2, 3, then 0 again, so the index stays within the length checked in OnFirstFrame.
    // The old icon is hidden before the step and the new one shown after it, leaving one of the
    // four switched on by this sequence.
    i = i == kShown - 1 ? 0 : i + 1;
    Req(icons, i).SetActive(true);
  }
}

void icon::Link1() { world().Service<AppServices>().OpenUrl(std::string(weblinks::kOtherGames[0])); }
void icon::Link2() { world().Service<AppServices>().OpenUrl(std::string(weblinks::kOtherGames[1])); }
void icon::Link3() { world().Service<AppServices>().OpenUrl(std::string(weblinks::kOtherGames[2])); }
void icon::Link4() { world().Service<AppServices>().OpenUrl(std::string(weblinks::kOtherGames[3])); }

}  // namespace cb
