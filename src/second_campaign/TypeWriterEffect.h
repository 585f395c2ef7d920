#pragma once
// Types a line of dialogue into the text label of its own object, one character a
// step, with a typing click through the prison campaign manager's typing sound.
#include <string>
#include <vector>

#include "platform/runtime/Component.h"

namespace cb {

class TypeWriterEffect : public Component {
  CB_COMPONENT(TypeWriterEffect)
 public:
  float delay = 0.1f;  // seconds of scaled time after each step
  std::string fullText;
  std::string currentText;
  bool first = false;  // declared, unused

  // The prefixes the typing shows, one per step: for k = 0..n, the first k
  // characters counted in 16-bit text units. A step that would end inside a
  // character of two units shows the text before that character, so a label
  // never holds half a character.
  static std::vector<std::string> Steps(const std::string& text);

  void OnFirstFrame() override;

  static void Describe(ClassBuilder<TypeWriterEffect>& b);

 private:
  void wait();
  Sequence ShowText();
};

}  // namespace cb
