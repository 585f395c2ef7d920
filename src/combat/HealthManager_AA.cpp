/*
 * Keeps a character's health and turns hits into sounds, animation, bar updates and death. HP is
 * the full value and hp the current one. Hits arrive through OnContact or directly through one of
 * the OnHit overloads, which take damage from a damageGiver or from an argument and call Die when
 * health is gone. Die picks its reaction by the object's tag. Timed follow-ups, such as hiding the
 * bar or releasing the contact lock, go through ScheduleCall.
 */
#include "combat/HealthManager_AA.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "combat/FightingPed_AA.h"
#include "combat/damageGiver.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/Collision.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/view/Camera.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(HealthManager_AA)

void HealthManager_AA::Describe(ClassBuilder<HealthManager_AA>& b) {
  b.Field("HealthBar", &HealthManager_AA::HealthBar)
      .Field("EnemyTag", &HealthManager_AA::EnemyTag)
      .Field("HP", &HealthManager_AA::HP)
      .Field("hp", &HealthManager_AA::hp)
      .Field("clips", &HealthManager_AA::clips)
      .Field("gunhitclips", &HealthManager_AA::gunhitclips)
      .Field("Took", &HealthManager_AA::Took);
  // Both hits that scene data can reach share the name "OnHit"; the argument picks.
  b.Method("Die", &HealthManager_AA::Die)
      .Method("OnHit", static_cast<void (HealthManager_AA::*)()>(&HealthManager_AA::OnHit))
      .Method("OnHit", static_cast<void (HealthManager_AA::*)(int)>(&HealthManager_AA::OnHit))
      .Method("off_enemyhealthbar", &HealthManager_AA::off_enemyhealthbar)
      .Method("offthis_obj", &HealthManager_AA::offthis_obj)
      .Method("ResetTook", &HealthManager_AA::ResetTook);
}

namespace {

constexpr double kEnemyBarShown = 2.0;
constexpr double kFleshHidden = 4.0;
constexpr double kTookLock = 1.0;
constexpr double kHitFxLife = 0.5;
constexpr int kDeathType = 2;

}  // namespace

void HealthManager_AA::OnFirstFrame() {
  // Health starts full: a value that scene data gave hp is overwritten here.
  hp = HP;
  UpdateBar();
}

// An Animator on the character itself wins over one on a child.
Animator& HealthManager_AA::CharacterAnimator() const {
  if (auto* a = GetComponent<Animator>()) return *a;
  if (auto* a = gameObject().GetComponentInChildren<Animator>(true)) return *a;
  throw SceneDataFault("", "the character " + gameObject().Path() + " has no Animator");
}

void HealthManager_AA::PlayRandom(const std::vector<AudioClip>& list) {
  // An empty list has no valid index to draw, so it plays nothing.
  if (list.empty()) return;
  // The index relies on RandomRange leaving out its upper bound: three clips give 0, 1 or 2.
  const AudioClip& clip = list[static_cast<std::size_t>(world().RandomRange(0, static_cast<int>(list.size())))];
  // Sounds are heard at the main camera; without one, at the character.
  const Camera* camera = Camera::Main();
  const glm::vec3 at = camera ? camera->gameObject().Position() : gameObject().Position();
  world().Service<Audio>().PlayClipAtPoint(clip, at);
}

// The bar is optional. The fill is a fraction of full health: hp 30 with HP 120 gives 0.25.
void HealthManager_AA::UpdateBar() {
  Image* bar = HealthBar.Get();
  if (!bar) return;
  // A character without full health configured shows an empty bar.
  bar->SetFillAmount(HP > 0 ? static_cast<float>(hp) / static_cast<float>(HP) : 0.0f);
}

// The bar's parent is what gets shown and later hidden, so anything else under that parent appears
// and disappears with the bar.
void HealthManager_AA::ShowBarForAWhile() {
  if (Image* bar = HealthBar.Get())
    if (GameObject* holder = bar->gameObject().Parent()) holder->SetActive(true);
  ScheduleCall(&HealthManager_AA::off_enemyhealthbar, kEnemyBarShown);
}

void HealthManager_AA::Die() {
  const std::string& tag = gameObject().tag;
  if (tag == "Player") {
    CharacterAnimator().SetTrigger("Dead");
    PlayRandom(gunhitclips);
  } else if (tag == "Flesh") {
    auto* fighter = GetComponent<FightingPed_AA>();
    if (!fighter) throw SceneDataFault("", "the \"Flesh\" character " + gameObject().Path() + " has no FightingPed_AA");
    // FightingPed_AA reads this flag in its OnFrame: it stops chasing and punching, and switches
    // its agent off.
    fighter->dead = true;
    Animator& anim = CharacterAnimator();
    // Set before the trigger, so the death type is already in place when "Dead" is acted on.
    anim.SetInteger("type", kDeathType);
    anim.SetTrigger("Dead");
    PlayRandom(gunhitclips);
    ScheduleCall(&HealthManager_AA::offthis_obj, kFleshHidden);
  }
}

// Health is tested before this hit's damage is taken. With hp 10 and damage 10, this hit leaves 0
// and the next one calls Die.
void HealthManager_AA::OnHit(const Collision& col) {
  GameObject& self = gameObject();
  if (hp <= 0) {
    Die();
  } else if (self.tag == "Enemy") {
    ShowBarForAWhile();
    GameObject* mark = self.FindChild("Hittransform");
    if (!mark) throw SceneDataFault("", "the \"Enemy\" character " + self.Path() + " has no child \"Hittransform\"");
    // The mark is a child and moves along with the character, so each further hit shifts it by the
    // child's offset again.
    self.SetPosition(mark->Position());
  }
  PlayRandom(gunhitclips);
  // A hit by something without a damageGiver still makes its sound but costs no health.
  auto* giver = col.gameObject ? col.gameObject->GetComponent<damageGiver>() : nullptr;
  if (!giver) return;
  if (GameObject* fx = giver->HitFx.Get()) {
    const glm::vec3 p = col.point;
    const glm::quat rot = LookRotation(glm::cross(self.Right(), p), p);
    // Only the new copy is destroyed, after half a second; the giver's HitFx object stays for
    // later hits.
    world().Destroy(world().Instantiate(*fx, p, rot), kHitFxLife);
  }
  hp -= giver->DamageToGive;
  UpdateBar();
}

// Tests health before damage like the Collision overload, but plays the "Bodyhit" animation and
// draws from clips instead of gunhitclips.
void HealthManager_AA::OnHit(Collider& col) {
  GameObject& self = gameObject();
  if (hp <= 0) {
    Die();
  } else {
    CharacterAnimator().SetTrigger("Bodyhit");
    if (self.tag == "Enemy") ShowBarForAWhile();
  }
  PlayRandom(clips);
  auto* giver = col.gameObject().GetComponent<damageGiver>();
  if (!giver) return;
  hp -= giver->DamageToGive;
  UpdateBar();
}

// Kills at once, whatever health was left.
void HealthManager_AA::OnHit() {
  hp = 0;
  Die();
}

// Damage comes first here, so the hit that brings hp to zero also calls Die: hp 10 and dmg 10 die
// in this call. A null fx means no effect.
void HealthManager_AA::OnHit(int dmg, const GameObject* fx, const glm::vec3& pos, const glm::quat& rot) {
  PlayRandom(clips);
  hp -= dmg;
  if (fx) world().Instantiate(*fx, pos, rot);
  if (hp <= 0) Die();
}

void HealthManager_AA::OnHit(int dmg) {
  PlayRandom(clips);
  hp -= dmg;
  if (hp <= 0) Die();
}

// Looks the bar up again, since the scheduled call also arrives for a character without one.
void HealthManager_AA::off_enemyhealthbar() {
  if (Image* bar = HealthBar.Get())
    if (GameObject* holder = bar->gameObject().Parent()) holder->SetActive(false);
}

void HealthManager_AA::offthis_obj() { gameObject().SetActive(false); }

void HealthManager_AA::ResetTook() { Took = false; }

// Took limits contact damage to one hit per second: matching contacts at 0, 0.5 and 1.2 s hit at 0
// and 1.2. The null test has to come before the tag is read.
void HealthManager_AA::OnContact(const Collision& collision) {
  if (Took || !collision.gameObject || collision.gameObject->tag != EnemyTag) return;
  OnHit(collision);
  Took = true;
  ScheduleCall(&HealthManager_AA::ResetTook, kTookLock);
}

}  // namespace cb
