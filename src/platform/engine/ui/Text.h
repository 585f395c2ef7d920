#pragma once
// A user-interface text label. Changes of its text are traced (`TraceKind::Label`,
// "PATH: text"), so the runner sees what the player reads.
#include <string>

#include "platform/runtime/Component.h"

namespace cb {

class Text : public Component {
  CB_COMPONENT(Text)
 public:
  std::string text;

  // Sets the text; traces only when it changes.
  void SetText(std::string value);
  const std::string& GetText() const { return text; }

  static void Describe(ClassBuilder<Text>& b);
};

}  // namespace cb
