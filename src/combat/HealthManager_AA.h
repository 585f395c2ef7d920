#pragma once
// A character's integer health in the fist fights (a fighter or the player's
// character): hit reactions, the optional health bar, hit sounds and death.
#include <string>
#include <vector>

#include <glm/fwd.hpp>

#include "platform/engine/animation/Animator.h"
#include "platform/engine/ui/Image.h"
#include "platform/runtime/Component.h"
#include "platform/scene/AssetNames.h"

namespace cb {

class HealthManager_AA : public Component {
  CB_COMPONENT(HealthManager_AA)
 public:
  Ref<Image> HealthBar;
  std::string EnemyTag;
  int HP = 0;
  int hp = 0;
  std::vector<AudioClip> clips;
  std::vector<AudioClip> gunhitclips;
  bool Took = false;

  void OnFirstFrame() override;
  void OnContact(const Collision& collision) override;

  void Die();
  // Collision hit: a solid collision (from OnContact or a hit box's bullet).
  void OnHit(const Collision& col);
  // Volume hit: a collider that entered a hit box.
  void OnHit(Collider& col);
  void OnHit();
  void OnHit(int dmg, const GameObject* fx, const glm::vec3& pos, const glm::quat& rot);
  void OnHit(int dmg);
  void off_enemyhealthbar();
  void offthis_obj();
  void ResetTook();

  static void Describe(ClassBuilder<HealthManager_AA>& b);

 private:
  void PlayRandom(const std::vector<AudioClip>& list);
  void ShowBarForAWhile();
  void UpdateBar();
  Animator& CharacterAnimator() const;
};

}  // namespace cb
