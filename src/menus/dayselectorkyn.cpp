#include "menus/dayselectorkyn.h"

#include "core/ProgressKeys.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(dayselectorkyn)

void dayselectorkyn::back() { world().LoadScene(scenes::kStartkyn); }

void dayselectorkyn::next() { world().LoadScene(scenes::kMainMenukyn); }

}  // namespace cb
