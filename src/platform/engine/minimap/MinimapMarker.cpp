/*
 * Defines the marker component; its shown test is inline in the header.
 */
#include "platform/engine/minimap/MinimapMarker.h"

#include "platform/reflect/ClassBuilder.h"

namespace cb {

CB_DEFINE_COMPONENT(MinimapMarker)

}  // namespace cb
