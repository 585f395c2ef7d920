#pragma once
// Writes the device's clock time into a text once, at the first frame, as
// "hh:mm tt": the 12-hour clock's hour in two digits, the minutes, a space and the
// AM/PM designator of the device's language settings.
#include <string>

#include "platform/engine/ui/Text.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

namespace cb {

struct LocalDateTime;

class originaltime : public Component {
  CB_COMPONENT(originaltime)
 public:
  Ref<Text> timeobj;

  void OnFirstFrame() override;

  static std::string FormatClock(const LocalDateTime& at, const std::string& am, const std::string& pm);

  static void Describe(ClassBuilder<originaltime>& b);
};

}  // namespace cb
