#include "platform/engine/ui/Text.h"

#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Text)

void Text::SetText(std::string value) {
  if (value == text) return;
  text = std::move(value);
  world().Trace(TraceKind::Label, gameObject().Path() + ": " + text);
}

}  // namespace cb
