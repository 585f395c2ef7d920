#pragma once
// Clips and avatars are named assets: the headless runtime keeps only their names.
#include <string>

namespace cb {

struct AudioClip {
  std::string name;
  bool IsNull() const { return name.empty(); }
  friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

struct Avatar {
  std::string name;
  bool IsNull() const { return name.empty(); }
  friend bool operator==(const Avatar&, const Avatar&) = default;
};

}  // namespace cb
