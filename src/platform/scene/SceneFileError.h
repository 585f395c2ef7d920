#pragma once
#include <stdexcept>
#include <string>

#include "platform/scene/SceneValue.h"

namespace cb {

// Bad scene data found while reading a scene file: names the file, line and column.
class SceneFileError : public std::runtime_error {
 public:
  SceneFileError(std::string file, SourceMark mark, const std::string& message)
      : std::runtime_error(Compose(file, mark, message)), file_(std::move(file)), mark_(mark), message_(message) {}
  const std::string& File() const { return file_; }
  SourceMark Mark() const { return mark_; }
  const std::string& Message() const { return message_; }

 private:
  static std::string Compose(const std::string& file, SourceMark mark, const std::string& message) {
    if (mark.line == 0) return file + ": " + message;
    return file + ":" + std::to_string(mark.line) + ":" + std::to_string(mark.column) + ": " + message;
  }
  std::string file_;
  SourceMark mark_;
  std::string message_;
};

class Component;

// A reference in scene data that a handler needed and found empty or out of range.
// Thrown inside a hook or handler; the world catches it, reports it with the scene,
// object and component, and aborts only that hook or handler.
class SceneDataFault : public std::runtime_error {
 public:
  // `owner`: the component whose field it is, when it is not the one whose hook or
  // handler runs (a relay calling into another component). It is alive where the
  // fault is caught: components are destroyed only between frames.
  SceneDataFault(std::string field, const std::string& what, const Component* owner = nullptr)
      : std::runtime_error(what), field_(std::move(field)), owner_(owner) {}
  const std::string& Field() const { return field_; }
  const Component* Owner() const { return owner_; }

 private:
  std::string field_;
  const Component* owner_;
};

}  // namespace cb
