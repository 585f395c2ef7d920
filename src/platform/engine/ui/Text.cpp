/*
 * Updates the label and traces it with the object's path, returning early on equal text so
 * repeated sets add no trace lines.
 */
#include "platform/engine/ui/Text.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Text)

void Text::Describe(ClassBuilder<Text>& b) { b.Field("text", &Text::text); }

void Text::SetText(std::string value) {
  if (value == text) return;
  text = std::move(value);
  world().Trace(TraceKind::Label, gameObject().Path() + ": " + text);
}

}  // namespace cb
