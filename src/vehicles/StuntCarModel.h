#pragma once
// Shows, on the stunt car of the stunt-car mode, the model of the car chosen in the
// garage ("CurrentStuntCar"), hiding the others; a stored index the list does not
// hold shows the first model, as the garage does.
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

namespace cb {

class StuntCarModel : public Component {
  CB_COMPONENT(StuntCarModel)
 public:
  std::vector<ObjectRef> models;  // indexed like the garage's cars

  void OnCreated() override;

  static void Describe(ClassBuilder<StuntCarModel>& b);
};

}  // namespace cb
