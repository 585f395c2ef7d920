#include "platform/PlatformClasses.h"

#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/AudioListener.h"
#include "platform/Camera.h"
#include "platform/Text.h"
#include "platform/Image.h"
#include "platform/Canvas.h"
#include "platform/Minimap.h"
#include "platform/MinimapMarker.h"
#include "platform/SceneChangeButton.h"
#include "platform/Visibility.h"
#include "platform/Button.h"
#include "platform/CarController.h"
#include "platform/FPSPlayer.h"
#include "platform/NpcBehaviour.h"
#include "platform/NpcDamage.h"
#include "platform/VehicleCamera.h"
#include "platform/Weapon.h"
#include "platform/WeaponSet.h"
#include "platform/WheelCollider.h"
#include "platform/ClassInfo.h"
#include "platform/BoxCollider.h"
#include "platform/NavMeshAgent.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "platform/WaypointFollower.h"

namespace cb {

void RegisterPlatformClasses(ClassRegistry& registry) {
  registry.Add<Button>();
  // First-person player and vehicle packages.
  registry.Add<FPSPlayer>();
  registry.Add<WeaponSet>();
  registry.Add<Weapon>();
  registry.Add<NpcDamage>();
  registry.Add<NpcBehaviour>();
  registry.Add<CarController>();
  registry.Add<WheelCollider>();
  registry.Add<VehicleCamera>();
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
  registry.Add<Text>();
  registry.Add<Image>();
  registry.Add<Canvas>();
  registry.Add<Minimap>();
  registry.Add<MinimapMarker>();
  registry.Add<SceneChangeButton>();
  registry.Add<Visibility>();
}

}  // namespace cb
