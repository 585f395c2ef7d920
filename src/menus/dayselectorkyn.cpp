/*
 * Loads the start scene on back and the main menu scene on next, keeping no state and storing
 * nothing about the visit.
 */
#include "menus/dayselectorkyn.h"

#include "core/ProgressKeys.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(dayselectorkyn)

void dayselectorkyn::Describe(ClassBuilder<dayselectorkyn>& b) {
  b.Method("back", &dayselectorkyn::back).Method("next", &dayselectorkyn::next);
}

void dayselectorkyn::back() { world().LoadScene(scenes::kStartkyn); }

void dayselectorkyn::next() { world().LoadScene(scenes::kMainMenukyn); }

}  // namespace cb
