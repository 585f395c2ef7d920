#pragma once
// The first-person player's weapons: the one in hand is shown, the others hidden.
// The first-weapon index picks the weapon in hand, at the first frame and again
// whenever it is changed; the player may switch among the owned ones.
#include <climits>
#include <string>
#include <vector>

#include "platform/runtime/Component.h"

namespace cb {

class Weapon;

class WeaponSet : public Component {
  CB_COMPONENT(WeaponSet)
 public:
  int firstWeapon = 0;
  // Whether the weapon taken in hand first becomes owned too (the package's way);
  // a game that sets owned weapons itself switches it off.
  bool ownFirstWeapon = true;
  std::vector<ObjectRef> weapons;    // objects carrying a Weapon
  std::string fireButton = "Fire1";  // touch-controls button that fires the weapon in hand

  void OnFirstFrame() override { ApplyFirstWeapon(); }
  void OnFrame() override;

  // Takes the weapon at this index in hand when it is owned.
  void SelectWeapon(int index);
  // The next owned weapon after the one in hand, wrapping around.
  void NextWeapon();
  // Fires the weapon in hand from the main camera (or this object) straight ahead.
  void Fire();

  int CurrentIndex() const { return current_; }
  Weapon* CurrentWeapon() const;

  static void Describe(ClassBuilder<WeaponSet>& b);

 private:
  void ApplyFirstWeapon();
  void Hold(int index);
  Weapon* WeaponAt(int index) const;
  int current_ = -1;
  int appliedFirst_ = INT_MIN;
};

}  // namespace cb
