#include <gtest/gtest.h>

#include "platform/reflect/FieldTraits.h"

namespace cb {
namespace {

TEST(FieldOpsTest, OnlyVectorFieldsAreLists) {
  EXPECT_TRUE(FieldOpsFor<std::vector<ObjectRef>>().IsList());
  EXPECT_TRUE(FieldOpsFor<std::vector<int>>().IsList());
  // Shown as "a list of 3 numbers", but one value, not a list of entries.
  EXPECT_FALSE(FieldOpsFor<glm::vec3>().IsList());
  EXPECT_FALSE(FieldOpsFor<ObjectRef>().IsList());
  EXPECT_FALSE(FieldOpsFor<std::string>().IsList());
}

}  // namespace
}  // namespace cb
