/*
 * Fills a class registry with the components that the runtime and its packages provide, so that
 * they can be found by name like the game's own. The registry is passed in, and the caller decides
 * which one is filled. Each class is given as a template argument, so its full header is included
 * above; a new component needs both the include and an Add line.
 */
#include "platform/PlatformClasses.h"

#include "platform/engine/animation/Animator.h"
#include "platform/engine/audio/AudioListener.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/minimap/Minimap.h"
#include "platform/engine/minimap/MinimapMarker.h"
#include "platform/engine/navigation/NavMeshAgent.h"
#include "platform/engine/navigation/WaypointFollower.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/physics/SphereCollider.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/SceneChangeButton.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Visibility.h"
#include "platform/engine/view/Camera.h"
#include "platform/engine/view/Renderer.h"
#include "platform/packages/fps/FPSPlayer.h"
#include "platform/packages/fps/NpcBehaviour.h"
#include "platform/packages/fps/NpcDamage.h"
#include "platform/packages/fps/NpcSpawner.h"
#include "platform/packages/fps/Weapon.h"
#include "platform/packages/fps/WeaponSet.h"
#include "platform/packages/vehicle/CarController.h"
#include "platform/packages/vehicle/VehicleCamera.h"
#include "platform/packages/vehicle/WheelCollider.h"
#include "platform/reflect/ClassInfo.h"

namespace cb {

// Names must be unique within the registry, because lookup by name returns a single class. A game
// component therefore cannot reuse a name from this list.
void RegisterPlatformClasses(ClassRegistry& registry) {
  registry.Add<Button>();
  // First-person player and vehicle packages.
  registry.Add<FPSPlayer>();
  registry.Add<WeaponSet>();
  registry.Add<Weapon>();
  registry.Add<NpcDamage>();
  registry.Add<NpcBehaviour>();
  registry.Add<NpcSpawner>();
  registry.Add<CarController>();
  // This collider belongs to the vehicle package, unlike the box and sphere colliders below.
  registry.Add<WheelCollider>();
  registry.Add<VehicleCamera>();
  // From here to WaypointFollower the classes are engine physics and navigation, not parts of the
  // packages above.
  registry.Add<BoxCollider>();
  registry.Add<SphereCollider>();
  registry.Add<Rigidbody>();
  registry.Add<NavMeshAgent>();
  registry.Add<WaypointFollower>();
  // Media, user interface, input and services.
  registry.Add<Animator>();
  registry.Add<AudioSource>();
  registry.Add<AudioListener>();
  registry.Add<Camera>();
  registry.Add<Renderer>();
  registry.Add<Text>();
  registry.Add<Image>();
  registry.Add<Canvas>();
  registry.Add<Minimap>();
  registry.Add<MinimapMarker>();
  registry.Add<SceneChangeButton>();
  registry.Add<Visibility>();
}

}  // namespace cb
