/*
 * Forwards hits on this collider to the HealthManager_AA found on parentobj. Both contact
 * callbacks check the "Hit" tag and the resetanim flag, then go through TakeHit, which clears the
 * flag, schedules its return and looks up the health. ondamage bypasses the flag and kills the
 * character at once.
 */
#include "combat/HitBoxEnemy_AA.h"

#include "combat/HealthManager_AA.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/Collision.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(HitBoxEnemy_AA)

void HitBoxEnemy_AA::Describe(ClassBuilder<HitBoxEnemy_AA>& b) {
  b.Field("parentobj", &HitBoxEnemy_AA::parentobj).Field("resetanim", &HitBoxEnemy_AA::resetanim);
  b.Method("onresetcharacterhit", &HitBoxEnemy_AA::onresetcharacterhit).Method("ondamage", &HitBoxEnemy_AA::ondamage);
}

namespace {
constexpr double kHitLock = 1.5;
}  // namespace

bool HitBoxEnemy_AA::IsBulletName(const std::string& name) {
  return name == "bullet_normal(Clone)" || name == "bullet_normal spider(Clone)" || name == "bullet_normal 1(Clone)";
}

void HitBoxEnemy_AA::OnFirstFrame() { resetanim = true; }

HealthManager_AA* HitBoxEnemy_AA::TakeHit() {
  // The lock is taken before the tag check, so a parent tagged neither "Player" nor "Enemy" still
  // uses up the 1.5 s.
  resetanim = false;
  ScheduleCall(&HitBoxEnemy_AA::onresetcharacterhit, kHitLock);
  GameObject& character = Req(parentobj);
  if (character.tag != "Player" && character.tag != "Enemy") return nullptr;
  return &ReqComponent<HealthManager_AA>(parentobj);
}

void HitBoxEnemy_AA::OnVolumeEnter(Collider& col) {
  if (col.gameObject().tag != "Hit" || !resetanim) return;
  if (HealthManager_AA* health = TakeHit()) health->OnHit(col);
}

void HitBoxEnemy_AA::OnContact(const Collision& col) {
  const GameObject* other = col.gameObject;
  // Solid contacts must also carry a bullet name; OnVolumeEnter asks for the tag alone.
  if (!other || other->tag != "Hit" || !IsBulletName(other->name) || !resetanim) return;
  if (HealthManager_AA* health = TakeHit()) health->OnHit(col);
}

void HitBoxEnemy_AA::onresetcharacterhit() { resetanim = true; }

void HitBoxEnemy_AA::ondamage() {
  HealthManager_AA& health = ReqComponent<HealthManager_AA>(parentobj);
  health.hp = 0;
  health.Die();
}

}  // namespace cb
