#pragma once
// The touch-controls input: named buttons and axes of the on-screen controls, and
// the primary pointer (first touch or mouse button 0) in screen pixels, origin
// bottom-left. Headless, the scenario runner and tests set them; what they set
// holds until they set it again, except the edge flags ("went down / up this
// frame"), which last exactly the one frame that follows the change and are
// cleared at the end of that frame.
//
// Pointer drag: when the pointer goes down, a ray from the main camera through
// the pointer picks the nearest collider; while the pointer stays held, the
// enabled components of that collider's object get OnPointerDrag() once per
// frame, in the frame work after every OnFrame.
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/runtime/Handle.h"
#include "platform/runtime/WorldService.h"

namespace cb {

class TouchInput : public WorldService {
 public:
  using WorldService::WorldService;

  bool GetButtonDown(std::string_view name) const { return Find(name).down; }
  bool GetButton(std::string_view name) const { return Find(name).held; }
  bool GetButtonUp(std::string_view name) const { return Find(name).up; }
  // An unset axis reads 0.
  float GetAxis(std::string_view name) const;

  bool PointerDown() const { return pointer_.down; }
  bool PointerHeld() const { return pointer_.held; }
  bool PointerUp() const { return pointer_.up; }
  glm::vec2 PointerPosition() const { return pointerPosition_; }
  // The object the pointer went down on while it is held, or null.
  GameObject* DragTarget() const { return pointer_.held ? dragTarget_.Get() : nullptr; }

  void SetButton(const std::string& name, bool down) { Change(buttons_[name], down); }
  void SetAxis(const std::string& name, float value) { axes_[name] = value; }
  void SetPointer(glm::vec2 position, bool down);
  // Releases every button and the pointer and zeroes the axes.
  void ReleaseAll();

  // The names a console lists: each set (its value holds) or read by the game since
  // the scene started, in name order.
  struct Name {
    std::string name;
    bool set = false;
    bool read = false;
    bool held = false;  // a button's state
    float value = 0;    // an axis's value
  };
  std::vector<Name> ButtonNames() const;
  std::vector<Name> AxisNames() const;

  void Frame(double delta) override;
  void EndFrame() override;
  void SceneUnloaded() override;

  // Layer 2 ("Ignore Raycast") is not picked by the pointer, as in the engine.
  static constexpr int kPointerLayerMask = ~(1 << 2);

 private:
  struct Key {
    bool held = false;
    bool down = false;  // went down since the last end of frame
    bool up = false;
  };
  static void Change(Key& key, bool down);
  const Key& Find(std::string_view name) const;
  void PickDragTarget();

  std::unordered_map<std::string, Key> buttons_;
  std::unordered_map<std::string, float> axes_;
  // Names the game asked for in this scene (a read is const to the game).
  mutable std::set<std::string, std::less<>> buttonsRead_, axesRead_;
  Key pointer_;
  glm::vec2 pointerPosition_{0.0f};
  ObjectRef dragTarget_;
};

}  // namespace cb
