#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TestComponents.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb::test {
namespace {

// A described base with a described subclass, a subclass that names itself
// without declaring its base, and a class that also carries an interface.
class Animal : public Component {
  CB_COMPONENT(Animal)
};
CB_DEFINE_COMPONENT(Animal)

class Dog : public Animal {
  CB_COMPONENT(Dog)
 public:
  static void Describe(ClassBuilder<Dog>& b) { b.Inherits<Animal>(); }
};
CB_DEFINE_COMPONENT(Dog)

class Stray : public Animal {
  CB_COMPONENT(Stray)
};
CB_DEFINE_COMPONENT(Stray)

class Barks {
 public:
  virtual ~Barks() = default;
};

class Seal : public Component, public Barks {
  CB_COMPONENT(Seal)
};
CB_DEFINE_COMPONENT(Seal)

// Runs what the test gives it when its object is switched off.
class OnSwitchOff : public Component {
  CB_COMPONENT(OnSwitchOff)
 public:
  std::function<void()> run;
  void OnDeactivated() override {
    if (run) run();
  }
};
CB_DEFINE_COMPONENT(OnSwitchOff)

// Whatever class a component is asked for as, the answer is the one RTTI gives,
// also the second time (answers are kept per class).
TEST(GetComponent, FindsWhatADynamicCastFinds) {
  World world;
  GameObject& o = world.CreateObject("O");
  Recorder& recorder = o.AddComponent<Recorder>();
  Stray& stray = o.AddComponent<Stray>();
  Dog& dog = o.AddComponent<Dog>();
  Seal& seal = o.AddComponent<Seal>();
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(o.GetComponent<Recorder>(), &recorder);
    EXPECT_EQ(o.GetComponent<Animal>(), &stray) << "a subclass without a declared base is still one";
    EXPECT_EQ(o.GetComponent<Dog>(), &dog);
    EXPECT_EQ(o.GetComponent<Stray>(), &stray);
    EXPECT_EQ(o.GetComponent<Barks>(), static_cast<Barks*>(&seal));
    EXPECT_EQ(o.GetComponent<Quiet>(), nullptr);
    EXPECT_EQ(o.GetComponents<Animal>(), (std::vector<Animal*>{&stray, &dog}));
    EXPECT_EQ(world.FindComponent<Dog>(), &dog);
    EXPECT_EQ(world.FindComponent<Seal>(), &seal);
  }
}

// /A (tag T) with children /A/B (T, inactive) and /A/C (T) holding /A/C/D (T);
// then /E (T) and /F named like A's child C.
class WorldFindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a = &Make("A", nullptr, "T");
    b = &Make("B", a, "T", false);
    c = &Make("C", a, "T");
    d = &Make("D", c, "T");
    e = &Make("E", nullptr, "T");
    f = &Make("C", nullptr, "Untagged");
  }
  GameObject& Make(const char* name, GameObject* parent, const char* tag, bool active = true) {
    GameObject& o = world.CreateObject(name, parent, active);
    o.tag = tag;
    return o;
  }
  World world;
  GameObject *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr, *f = nullptr;
};

TEST_F(WorldFindTest, LooksUpGoInSceneOrderAndSkipInactiveObjects) {
  EXPECT_EQ(world.AllObjects(), (std::vector<GameObject*>{a, b, c, d, e, f}));
  EXPECT_EQ(world.FindAllWithTag("T"), (std::vector<GameObject*>{a, c, d, e}));
  EXPECT_EQ(world.FindWithTag("T"), a);
  EXPECT_EQ(world.Find("C"), c) << "a child comes before a later root";
  a->tag = "Other";
  EXPECT_EQ(world.FindWithTag("T"), c);
  b->SetActive(true);
  EXPECT_EQ(world.FindWithTag("T"), b);
  a->SetActive(false);
  EXPECT_EQ(world.FindWithTag("T"), e);
  EXPECT_EQ(world.Find("C"), f);
  EXPECT_EQ(world.FindWithTag("Nothing"), nullptr);
}

// While A is being switched off, its own hooks run before its children are:
// the look-ups then still see C and D, as a walk of every object's flag does.
TEST_F(WorldFindTest, LooksUpInAHookOfASubtreeBeingSwitchedOffSeeItsChildrenStillOn) {
  std::vector<GameObject*> seen;
  a->AddComponent<OnSwitchOff>().run = [&] {
    seen = world.FindAllWithTag("T");
    seen.push_back(world.Find("D"));
  };
  a->SetActive(false);
  EXPECT_EQ(seen, (std::vector<GameObject*>{c, d, e, d}));
  EXPECT_EQ(world.FindAllWithTag("T"), (std::vector<GameObject*>{e}));
  EXPECT_EQ(world.Find("D"), nullptr);
}

}  // namespace
}  // namespace cb::test
