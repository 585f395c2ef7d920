#pragma once
// The mode and level menu: shows which modes and levels the progress keys have
// unlocked, stores the chosen mode and level, and loads the screen that comes next
// for that mode (a selection screen, or the shooting range at once in mode 1).
#include <vector>

#include "platform/engine/audio/AudioSource.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"
#include "platform/scene/AssetNames.h"

namespace cb {

class Menumangerkyn : public Component {
  CB_COMPONENT(Menumangerkyn)
 public:
  std::vector<ObjectRef> LockM1;       // second-campaign level lock icons, by level index
  std::vector<ObjectRef> Modes;        // the three lockable mode buttons (objects carrying a Button)
  std::vector<ObjectRef> Lockfirst;    // prison-campaign level lock icons, by level index
  std::vector<ObjectRef> LevelaPanel;  // level panels, by mode number 0..5
  std::vector<ObjectRef> ModeLock;     // lock icons of the lockable mode buttons
  std::vector<ObjectRef> Modehover;    // mode button highlights, by mode number
  std::vector<ObjectRef> levelHover;   // second-campaign level highlights
  std::vector<ObjectRef> levelHover2;  // prison-campaign level highlights
  ObjectRef loading;
  Ref<AudioSource> mybtnclick;
  AudioClip myclip;
  ObjectRef mode_selection;
  ObjectRef level_selection;
  ObjectRef level5text;  // hint texts, hidden once the second campaign reaches index 10
  ObjectRef level6text;

  void OnFirstFrame() override;

  void back();
  void Mode();
  void map();
  void load_levelSelection();
  void load_mapselection();
  void Mode_Selection(int value);
  void selectbtnMode();
  void SelectLevelM1(int level);
  void SelectLevelFirst(int levelfirst);
  Sequence LoadScene();

  // Progress marks that open the lockable modes.
  static constexpr int kFirstModeLock2 = 14;
  static constexpr int kSecondModeLock1 = 10;
  static constexpr int kThirdModeLock1 = 20;
  static constexpr double kMapDelay = 5.0;
  static constexpr double kLevelLoadDelay = 1.0;

  static void Describe(ClassBuilder<Menumangerkyn>& b);

 private:
  void Click();
  void HideAll(const std::vector<ObjectRef>& list);
  // Unlocks lockable mode `index`: only its highlight shown, lock hidden, button pressable.
  void UnlockMode(std::size_t index);
  // Hides the lock icons 0..mark, stopping at the end of the list.
  void HideLocksUpTo(const std::vector<ObjectRef>& locks, int mark);
  void ShowIfInside(const std::vector<ObjectRef>& list, int index);
};

}  // namespace cb
