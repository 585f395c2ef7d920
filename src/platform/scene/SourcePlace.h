#pragma once
#include <memory>
#include <string>

#include "platform/scene/SceneValue.h"

namespace cb {

// Where an object or component entry is written, for the reports made while the
// scene plays: they name the file and line to edit, an included file's included.
struct SourcePlace {
  std::shared_ptr<const std::string> file;  // null: not read from a file
  SourceMark mark;
  // "scenes/parts/Kit.yaml:12", or "" when not read from a file.
  std::string Describe() const { return file ? *file + ":" + std::to_string(mark.line) : std::string(); }
};

}  // namespace cb
