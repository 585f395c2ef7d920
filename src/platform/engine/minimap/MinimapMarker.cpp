#include "platform/engine/minimap/MinimapMarker.h"

namespace cb {

CB_DEFINE_COMPONENT(MinimapMarker)

}  // namespace cb
