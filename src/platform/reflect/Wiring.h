#pragma once
// A call wired in scene data: a named method of a class, on the first component of
// that class on the target object, with its argument. Buttons and animation
// events carry these.
#include <string>

#include "platform/reflect/ClassInfo.h"
#include "platform/runtime/Handle.h"

namespace cb {

struct Wiring {
  ObjectRef target;
  const ClassInfo* cls = nullptr;
  const MethodInfo* method = nullptr;
  MethodArg arg;

  // Runs the call through the world's guard; reports a scene-data fault when the
  // target is gone or lacks the class.
  void Invoke() const;
  // "Class.Method" or "Class.Method 3".
  std::string Describe() const;
  bool Calls(std::string_view className, std::string_view methodName) const;
};

}  // namespace cb
