#pragma once
// The quickest reading of a scene file: a reader of our own for the plain YAML
// that scene files are written in (block and flow collections, one-line plain and
// quoted scalars, comments), in one pass over the text. It reads exactly as the
// general readers do or declines: anything else (tags, anchors, block scalars,
// escapes, text over lines, other characters than printable ASCII) and every
// fault give nullopt, and the general readers take the text, with their messages.
#include <optional>
#include <string_view>

#include "platform/scene/SceneValue.h"

namespace cb {

// `maxDepth`: the collections that may be open at once (deeper text is declined).
// `arena`: where the collections are kept (null: the heap); it must outlive the tree.
std::optional<SceneValue> ReadPlainYaml(std::string_view text, int maxDepth, SceneArena* arena = nullptr);

}  // namespace cb
