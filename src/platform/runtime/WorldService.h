#pragma once
// An engine service of a world (physics, input, audio, ...). The frame function
// calls every service at fixed points; services are created on first use.
namespace cb {

class World;

class WorldService {
 public:
  explicit WorldService(World& world) : world_(world) {}
  virtual ~WorldService() = default;
  virtual void BeginFrame() {}
  virtual void PhysicsStep(double /*step*/) {}  // after every component's OnPhysicsStep
  virtual void Frame(double /*delta*/) {}       // after every component's OnFrame
  virtual void EndFrame() {}                    // after OnAfterFrame, before destroys
  virtual void SceneUnloaded() {}               // the running scene is gone

 protected:
  World& world_;
};

}  // namespace cb
