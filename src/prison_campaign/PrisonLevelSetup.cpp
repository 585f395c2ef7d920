/*
 * Builds the table of level rows once and hands out references to them. OnFoot, InCar and Monster
 * fill in what a kind of level has in common, and BuildTable then adjusts single rows.
 */
#include "prison_campaign/PrisonLevelSetup.h"

#include <array>

#include "core/ProgressKeys.h"

namespace cb {

namespace {

using Setup = PrisonLevelSetup;
using Outfit = Setup::Outfit;
using Body = Setup::Body;
using Ack = Setup::Acknowledge;

// acknowledge keeps its PlayerView default, which is the only path that reads crosshair.
Setup OnFoot(Outfit outfit, int firstWeapon, int owned, bool crosshair, int demo = -1) {
  Setup s;
  s.outfit = outfit;
  s.showFirstPerson = true;
  s.firstWeapon = firstWeapon;
  s.ownedWeapon = owned;
  s.crosshair = crosshair;
  s.demo = demo;
  return s;
}

// startsInCar stays false, so the car comes out at the acknowledgement and not at creation.
Setup InCar(Outfit outfit, int firstWeapon, int owned, int demo, int carPosition) {
  Setup s;
  s.outfit = outfit;
  s.firstWeapon = firstWeapon;
  s.ownedWeapon = owned;
  s.demo = demo;
  s.acknowledge = Ack::Car;
  s.carPosition = carPosition;
  return s;
}

Setup Monster(int firstWeapon, int owned, bool crosshair) {
  Setup s = OnFoot(Outfit::Keep, firstWeapon, owned, crosshair);
  s.body = Body::Monster;
  return s;
}

std::array<Setup, levels::kPrisonLevels> BuildTable() {
  std::array<Setup, levels::kPrisonLevels> t{};

  // Level 0 starts in the car; its weapon is set at the first frame instead.
  t[0].outfit = Outfit::Simple;
  t[0].startsInCar = true;
  t[0].disableControls = true;
  t[0].acknowledge = Ack::DriveOn;

  t[1] = OnFoot(Outfit::Simple, 4, 1, true, 0);
  t[2] = OnFoot(Outfit::Simple, 0, -1, false, 1);
  t[2].hideGate = true;
  for (int level : {3, 4, 5}) t[level] = OnFoot(Outfit::Prison, 1, 0, false);

  t[6].disableControls = true;
  t[6].acknowledge = Ack::HideControls;

  // Demo numbers do not follow level order: level 7 shows entry 7, level 9 entry 2.
  t[7] = OnFoot(Outfit::Prison, 4, 1, true, 7);
  t[8] = OnFoot(Outfit::Prison, 4, 1, true);
  t[9] = OnFoot(Outfit::Prison, 4, 1, true, 2);
  t[10] = OnFoot(Outfit::Prison, 1, 0, true, 3);
  // Reads as: clothes and weapons untouched, demo 4, car at position 0.
  t[11] = InCar(Outfit::Keep, -1, -1, 4, 0);
  t[12] = InCar(Outfit::Keep, -1, -1, 5, 1);
  t[13] = InCar(Outfit::Simple, 1, 0, -1, 2);
  t[14] = InCar(Outfit::Simple, 4, -1, 6, 3);
  t[15] = OnFoot(Outfit::Simple, 0, -1, false);
  t[16] = OnFoot(Outfit::Keep, 1, 0, false);
  t[16].body = Body::Girl;
  for (int level : {17, 18, 19}) t[level] = OnFoot(Outfit::Keep, -1, -1, false);
  t[20] = Monster(1, 0, false);
  for (int level = 21; level <= 25; ++level) {
    t[level] = Monster(1, 0, false);
    t[level].showMagicStick = true;
  }
  for (int level = 26; level <= 28; ++level) t[level] = Monster(4, 1, true);
  t[29] = Monster(4, 1, false);
  for (int level = 30; level <= 34; ++level) t[level] = Monster(4, 1, true);
  return t;
}

}  // namespace

const PrisonLevelSetup& PrisonLevelSetupFor(std::int32_t level) {
  // Built on the first call and kept until the program ends, so callers may hold the returned
  // reference.
  static const std::array<Setup, levels::kPrisonLevels> table = BuildTable();
  static const Setup untouched{};
  // Both ends are checked before the cast, since a negative level would otherwise become a huge
  // index.
  if (level < 0 || level >= levels::kPrisonLevels) return untouched;
  return table[static_cast<std::size_t>(level)];
}

}  // namespace cb
