/*
 * Turns two stored progress marks into lock icons, highlights and pressable buttons once, on the
 * first frame, and from then on reacts to button calls. A mode button writes the mode to the store
 * and swaps the level panels; a level button writes the level and starts a delayed scene change.
 * That last step reads the mode back from the store, so the mode has to be chosen before the
 * level. Modes and ModeLock are indexed by lockable slot 0 to 2, the level lists by level index.
 */
#include "menus/Menumangerkyn.h"

#include "core/ProgressKeys.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/ui/Button.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"

namespace cb {

CB_DEFINE_COMPONENT(Menumangerkyn)

void Menumangerkyn::Describe(ClassBuilder<Menumangerkyn>& b) {
  b.Field("LockM1", &Menumangerkyn::LockM1)
      .Field("Modes", &Menumangerkyn::Modes)
      .Field("Lockfirst", &Menumangerkyn::Lockfirst)
      .Field("LevelaPanel", &Menumangerkyn::LevelaPanel)
      .Field("ModeLock", &Menumangerkyn::ModeLock)
      .Field("Modehover", &Menumangerkyn::Modehover)
      .Field("levelHover", &Menumangerkyn::levelHover)
      .Field("levelHover2", &Menumangerkyn::levelHover2)
      .Field("loading", &Menumangerkyn::loading)
      .Field("mybtnclick", &Menumangerkyn::mybtnclick)
      .Field("myclip", &Menumangerkyn::myclip)
      .Field("mode_selection", &Menumangerkyn::mode_selection)
      .Field("level_selection", &Menumangerkyn::level_selection)
      .Field("level5text", &Menumangerkyn::level5text)
      .Field("level6text", &Menumangerkyn::level6text);
  b.Method("back", &Menumangerkyn::back)
      .Method("Mode", &Menumangerkyn::Mode)
      .Method("map", &Menumangerkyn::map)
      .Method("load_levelSelection", &Menumangerkyn::load_levelSelection)
      .Method("load_mapselection", &Menumangerkyn::load_mapselection)
      .Method("Mode_Selection", &Menumangerkyn::Mode_Selection)
      .Method("selectbtnMode", &Menumangerkyn::selectbtnMode)
      .Method("SelectLevelM1", &Menumangerkyn::SelectLevelM1)
      .Method("SelectLevelFirst", &Menumangerkyn::SelectLevelFirst)
      .Method("LoadScene", &Menumangerkyn::LoadScene);
}

void Menumangerkyn::Click() {
  AudioSource& source = Req(mybtnclick);
  // The source holds one clip at a time, so the clip is set before Play; otherwise the previous
  // one would sound.
  source.clip = myclip;
  source.Play();
}

void Menumangerkyn::HideAll(const std::vector<ObjectRef>& list) {
  for (std::size_t i = 0; i < list.size(); ++i) Req(list, i).SetActive(false);
}

// One index picks the highlight, the lock icon and the button, so the three lists must keep the
// same order.
void Menumangerkyn::UnlockMode(std::size_t index) {
  HideAll(Modehover);
  Req(Modehover, index).SetActive(true);
  Req(ModeLock, index).SetActive(false);
  ReqComponent<Button>(Modes, index).interactable = true;
}

void Menumangerkyn::HideLocksUpTo(const std::vector<ObjectRef>& locks, int mark) {
  // The mark itself is included: mark 3 hides icons 0 to 3, four in total. A negative mark hides
  // none, and a mark of 30 on a list of 20 stops after icon 19.
  for (int i = 0; i <= mark && i < static_cast<int>(locks.size()); ++i)
    Req(locks, static_cast<std::size_t>(i)).SetActive(false);
}

void Menumangerkyn::ShowIfInside(const std::vector<ObjectRef>& list, int index) {
  // An index outside the list is a normal case here, not an error: a progress mark can run past
  // the last level, and then no highlight is shown.
  if (index >= 0 && index < static_cast<int>(list.size())) Req(list, static_cast<std::size_t>(index)).SetActive(true);
}

void Menumangerkyn::OnFirstFrame() {
  ProgressStore& store = world().Store();
  const int lock1 = store.ReadInt(keys::kLock1);
  const int lock2 = store.ReadInt(keys::kLock2);
  // Each unlock clears every mode highlight first, so the highlight ends on the
  // highest lockable mode that is open.
  if (lock2 >= kFirstModeLock2) UnlockMode(0);
  // With lock1 = 12 and lock2 = 14, slot 0 opens first and slot 1 next, so highlight 1 stays lit;
  // slot 2 needs lock1 to reach 20.
  if (lock1 >= kSecondModeLock1) {
    UnlockMode(1);
    Req(level5text).SetActive(false);
    Req(level6text).SetActive(false);
  }
  if (lock1 >= kThirdModeLock1) UnlockMode(2);
  HideLocksUpTo(LockM1, lock1);
  HideLocksUpTo(Lockfirst, lock2);
  // Both lists are cleared before one entry of each is lit, so whatever the scene had switched on
  // cannot remain beside the current level.
  HideAll(levelHover);
  HideAll(levelHover2);
  ShowIfInside(levelHover, lock1);
  ShowIfInside(levelHover2, lock2);
}

void Menumangerkyn::back() { world().LoadScene(scenes::kCitySelectionkyn); }

void Menumangerkyn::Mode() {
  Req(mode_selection).SetActive(false);
  // Uses the same scheduled step as map, with no waiting time and without showing the loading
  // object.
  ScheduleCall(&Menumangerkyn::load_levelSelection, 0.0);
}

void Menumangerkyn::map() {
  Req(loading).SetActive(true);
  ScheduleCall(&Menumangerkyn::load_levelSelection, kMapDelay);
}

void Menumangerkyn::load_levelSelection() {
  // Hiding the loading object matters after map, which shows it for the 5 second delay; Mode does
  // not show it.
  Req(loading).SetActive(false);
  Req(level_selection).SetActive(true);
}

void Menumangerkyn::load_mapselection() { Req(loading).SetActive(false); }

void Menumangerkyn::Mode_Selection(int value) {
  Click();
  ProgressStore& store = world().Store();
  // The mode is stored before anything is shown, because selectbtnMode and LoadScene take it from
  // the store. An unknown value is stored too, and leaves the highlights and panels hidden.
  store.WriteInt(keys::kMyMode, value);
  HideAll(Modehover);
  HideAll(LevelaPanel);
  const int mode = store.ReadInt(keys::kMyMode);
  switch (mode) {
    case modes::kMode0:
    case modes::kMode2:
    case modes::kMode3:
    case modes::kMode4:
    case modes::kMode5:
      // The mode number is used directly as the index, so both lists need entries up to the
      // highest mode handled here.
      Req(LevelaPanel, static_cast<std::size_t>(mode)).SetActive(true);
      Req(Modehover, static_cast<std::size_t>(mode)).SetActive(true);
      break;
    case modes::kShootingRange:
      // The shooting range has no level choice: its panel stays hidden.
      Req(Modehover, static_cast<std::size_t>(mode)).SetActive(true);
      world().LoadScene(scenes::kShootingGame);
      break;
    default: break;  // an unknown mode shows nothing
  }
}

void Menumangerkyn::selectbtnMode() {
  Click();
  const int mode = world().Store().ReadInt(keys::kMyMode);
  // Only modes 0 to 3 bring their panel back; nothing is hidden.
  if (mode >= modes::kMode0 && mode <= modes::kMode3) Req(LevelaPanel, static_cast<std::size_t>(mode)).SetActive(true);
}

void Menumangerkyn::SelectLevelM1(int level) {
  Click();
  // The two campaigns write different keys, so picking a level here leaves the one stored by
  // SelectLevelFirst unchanged.
  world().Store().WriteInt(keys::kMyCurrentLevel, level);
  Req(loading).SetActive(true);
  StartSequence(LoadScene());
}

void Menumangerkyn::SelectLevelFirst(int levelfirst) {
  Click();
  world().Store().WriteInt(keys::kMyCurrentLevelFirst, levelfirst);
  Req(loading).SetActive(true);
  StartSequence(LoadScene());
}

Sequence Menumangerkyn::LoadScene() {
  co_await WaitSeconds{kLevelLoadDelay};
  // Read after the one second wait, so the mode stored at that moment decides. Modes 3 and 4 go to
  // the car selection; any other value, such as 0 or 5, goes to the player selection.
  const int mode = world().Store().ReadInt(keys::kMyMode);
  if (mode == modes::kMode3 || mode == modes::kMode4) world().LoadScene(scenes::kCarSelection1);
  else world().LoadScene(scenes::kPlayerSelection);
}

}  // namespace cb
