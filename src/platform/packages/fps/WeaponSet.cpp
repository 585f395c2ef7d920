/*
 * Tracks which weapon is in hand by its index in the weapon list. Hold makes every change of
 * weapon and shows only that one's object; the first-weapon setting, direct selection and stepping
 * to the next weapon all end there. Firing goes to the weapon in hand, either by a direct call or
 * from the touch button checked each frame.
 */
#include "platform/packages/fps/WeaponSet.h"

#include "platform/engine/input/TouchInput.h"
#include "platform/engine/view/Camera.h"
#include "platform/packages/fps/Weapon.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(WeaponSet)

void WeaponSet::Describe(ClassBuilder<WeaponSet>& b) {
  b.Field("firstWeapon", &WeaponSet::firstWeapon)
      .Field("ownFirstWeapon", &WeaponSet::ownFirstWeapon)
      .Field("weapons", &WeaponSet::weapons)
      .Field("fireButton", &WeaponSet::fireButton);
  b.Method("SelectWeapon", &WeaponSet::SelectWeapon)
      .Method("NextWeapon", &WeaponSet::NextWeapon)
      .Method("Fire", &WeaponSet::Fire);
}

// Null for an index outside the list, an empty slot or an object without a Weapon, so callers need
// only one check.
Weapon* WeaponSet::WeaponAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= weapons.size()) return nullptr;
  GameObject* object = weapons[static_cast<std::size_t>(index)].Get();
  return object ? object->GetComponent<Weapon>() : nullptr;
}

Weapon* WeaponSet::CurrentWeapon() const { return WeaponAt(current_); }

void WeaponSet::ApplyFirstWeapon() {
  // Marked first so that bad scene data is reported once, not every frame.
  appliedFirst_ = firstWeapon;
  if (firstWeapon < 0) FailField(&firstWeapon, "is negative");
  Weapon& weapon = ReqComponent<Weapon>(weapons, static_cast<std::size_t>(firstWeapon));
  if (ownFirstWeapon) weapon.owned = true;  // the weapon the player starts with is the player's
  // Taken in hand even if it is not owned, unlike in SelectWeapon.
  Hold(firstWeapon);
}

void WeaponSet::OnFrame() {
  // Compares with the last applied setting, not with the weapon in hand, so a switch by the player
  // is not undone.
  if (firstWeapon != appliedFirst_) ApplyFirstWeapon();
  if (!fireButton.empty() && world().Service<TouchInput>().GetButtonDown(fireButton)) Fire();
}

void WeaponSet::Hold(int index) {
  current_ = index;
  for (std::size_t i = 0; i < weapons.size(); ++i)
    if (GameObject* object = weapons[i].Get()) object->SetActive(static_cast<int>(i) == index);
}

void WeaponSet::SelectWeapon(int index) {
  Weapon* weapon = WeaponAt(index);
  if (!weapon || !weapon->owned) return;
  Hold(index);
}

void WeaponSet::NextWeapon() {
  const int n = static_cast<int>(weapons.size());
  for (int step = 1; step <= n; ++step) {
    // With 3 weapons and index 2 in hand, the steps try 0, 1 and then 2 itself; with none in hand
    // the search starts at 0. An empty list never enters the loop, so n is not 0 here.
    const int index = ((current_ < 0 ? -1 : current_) + step) % n;
    if (Weapon* weapon = WeaponAt(index); weapon && weapon->owned) {
      Hold(index);
      return;
    }
  }
}

void WeaponSet::Fire() {
  Weapon* weapon = CurrentWeapon();
  if (!weapon) return;
  // Used for aiming only when the world has no main camera.
  const GameObject* from = &gameObject();
  if (Camera* camera = Camera::Main(world())) from = &camera->gameObject();
  weapon->Fire(from->Position(), from->Forward());
}

}  // namespace cb
