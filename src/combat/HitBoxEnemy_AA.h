#pragma once
// A body-part hit box: passes hits from "Hit" objects (and the named bullets) to
// the health of the character's root object, at most once per 1.5 s.
#include "platform/runtime/Component.h"

namespace cb {

class HitBoxEnemy_AA : public Component {
  CB_COMPONENT(HitBoxEnemy_AA)
 public:
  ObjectRef parentobj;
  bool resetanim = false;

  void OnFirstFrame() override;
  void OnContact(const Collision& col) override;
  void OnVolumeEnter(Collider& col) override;
  void onresetcharacterhit();
  void ondamage();

  // The bullet objects whose solid hits count.
  static bool IsBulletName(const std::string& name);

  static void Describe(ClassBuilder<HitBoxEnemy_AA>& b);

 private:
  // Takes the lock; the character's health when the hit is passed on.
  class HealthManager_AA* TakeHit();
};

}  // namespace cb
