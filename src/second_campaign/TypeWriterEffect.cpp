/*
 * Types a text into the object's Text label step by step, with a sound for each step. Steps
 * prepares all the prefixes of the text, and the ShowText sequence, started at the first frame,
 * shows them one after another with a pause between. The sound comes from the prison campaign's
 * manager, which must therefore be running.
 */
#include "second_campaign/TypeWriterEffect.h"

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/ui/Text.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/World.h"
#include "prison_campaign/LevelManagerMasterFirst.h"

namespace cb {

CB_DEFINE_COMPONENT(TypeWriterEffect)

void TypeWriterEffect::Describe(ClassBuilder<TypeWriterEffect>& b) {
  using T = TypeWriterEffect;
  b.Field("delay", &T::delay)
      .Field("fullText", &T::fullText)
      .Field("currentText", &T::currentText)
      .Field("first", &T::first);
  b.Method("wait", &T::wait).Method("ShowText", &T::ShowText);
}

namespace {

// Bytes of the UTF-8 sequence starting at `lead` and the 16-bit units it stands
// for; a malformed byte counts as one byte and one unit.
void NextCharacter(const std::string& text, std::size_t at, std::size_t& bytes, int& units) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else if (lead >= 0xE0) length = 3;
  else if (lead >= 0xC2 && lead < 0xE0) length = 2;
  // Leads from 0xF5 up were given length 3 above and are brought back to 1 here, as is a sequence
  // cut off by the end of the text.
  if (lead >= 0xF5 || at + length > text.size()) length = 1;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) length = 1;
  bytes = length;
  units = length == 4 ? 2 : 1;
}

}  // namespace

// A plain letter followed by a four-byte character gives four steps: empty, the letter, the letter
// again, then both.
std::vector<std::string> TypeWriterEffect::Steps(const std::string& text) {
  std::vector<std::string> steps{std::string()};
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t bytes = 1;
    int units = 1;
    NextCharacter(text, at, bytes, units);
    if (units == 2) steps.push_back(text.substr(0, at));  // inside the pair: the text before it
    at += bytes;
    steps.push_back(text.substr(0, at));
  }
  return steps;
}

void TypeWriterEffect::OnFirstFrame() { StartSequence(ShowText()); }

void TypeWriterEffect::wait() { gameObject().SetActive(false); }

Sequence TypeWriterEffect::ShowText() {
  // Without this, an empty text would still produce one step and one sound.
  if (fullText.empty()) co_return;
  const std::vector<std::string> steps = Steps(fullText);
  for (const std::string& step : steps) {
    currentText = step;
    // Looked up again after each wait, so no reference to the manager is held across a pause.
    LevelManagerMasterFirst& prison = LevelManagerMasterFirst::Running();
    prison.Req(prison.MyType).PlayOneShot(prison.mytypeclip);
    auto* label = gameObject().GetComponent<Text>();
    if (!label) throw SceneDataFault("Text", gameObject().Path() + " has no Text label to type into");
    label->SetText(currentText);
    co_await WaitSeconds{delay};
  }
}

}  // namespace cb
