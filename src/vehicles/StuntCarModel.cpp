/*
 * Applies the stored choice once, at creation, setting each model on or off whatever state the
 * scene gave it.
 */
#include "vehicles/StuntCarModel.h"

#include "core/ProgressKeys.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"

namespace cb {

CB_DEFINE_COMPONENT(StuntCarModel)

void StuntCarModel::Describe(ClassBuilder<StuntCarModel>& b) { b.Field("models", &StuntCarModel::models); }

void StuntCarModel::OnCreated() {
  int chosen = world().Store().ReadInt(keys::kCurrentStuntCar);
  // With 3 models, -1 and 3 both become 0; an empty list leaves the loop nothing to do.
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= models.size()) chosen = 0;
  for (std::size_t i = 0; i < models.size(); ++i) Req(models, i).SetActive(static_cast<int>(i) == chosen);
}

}  // namespace cb
