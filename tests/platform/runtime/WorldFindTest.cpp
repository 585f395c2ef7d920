#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TestComponents.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneData.h"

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

// Runs what the test gives it when its object is switched on or off.
class OnSwitch : public Component {
  CB_COMPONENT(OnSwitch)
 public:
  std::function<void()> on, off;
  void OnActivated() override {
    if (on) on();
  }
  void OnDeactivated() override {
    if (off) off();
  }
};
CB_DEFINE_COMPONENT(OnSwitch)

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
  a->AddComponent<OnSwitch>().off = [&] {
    seen = world.FindAllWithTag("T");
    seen.push_back(world.Find("D"));
  };
  a->SetActive(false);
  EXPECT_EQ(seen, (std::vector<GameObject*>{c, d, e, d}));
  EXPECT_EQ(world.FindAllWithTag("T"), (std::vector<GameObject*>{e}));
  EXPECT_EQ(world.Find("D"), nullptr);
}

// The look-ups by tag keep their answers between changes; whatever changes, each
// answer is the one a walk of the whole hierarchy gives at that moment.
//   /A P  { /A/B P (off), /A/C Q { /A/C/D P } }   /E P   /F Q (off) { /F/G P }
//   templates: $T P { $T/U P }
class TagLookupTest : public ::testing::Test {
 public:
  void SetUp() override {
    SceneData scene;
    auto add = [&](const char* name, const char* tag, int parent, bool active, bool inTemplate = false) {
      ObjectData& o = scene.objects.emplace_back();
      o.name = name;
      o.tag = tag;
      o.parent = parent;
      o.active = active;
      o.inTemplate = inTemplate;
    };
    add("A", "P", -1, true);
    add("B", "P", 0, false);
    add("C", "Q", 0, true);
    add("D", "P", 2, true);
    add("E", "P", -1, true);
    add("F", "Q", -1, false);
    add("G", "P", 5, true);
    add("T", "P", -1, true, true);
    add("U", "P", 7, true, true);
    world.BuildScene(scene);
  }
  GameObject& At(const char* path) {
    GameObject* o = world.FindPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // The walk of today's look-ups written out: scene order, passing over the
  // subtree of an inactive object, or reading every object's own flag while a
  // subtree is being switched off.
  static void Walk(const ObjectList& level, std::string_view tag, bool switchingOff, std::vector<GameObject*>& out) {
    for (GameObject* o : level) {
      if (!switchingOff && !o->ActiveInHierarchy()) continue;
      if (o->ActiveInHierarchy() && o->tag == tag) out.push_back(o);
      Walk(o->Children(), tag, switchingOff, out);
    }
  }
  void ExpectAsWalked(const std::string& when, bool switchingOff = false) {
    for (const char* tag : {"P", "Q", "Untagged", "None"}) {
      std::vector<GameObject*> walked;
      Walk(world.Roots(), tag, switchingOff, walked);
      GameObject* first = walked.empty() ? nullptr : walked.front();
      EXPECT_EQ(world.FindWithTag(tag), first) << tag << ", " << when;
      EXPECT_EQ(world.FindAllWithTag(tag), walked) << tag << ", " << when;
      EXPECT_EQ(world.FindWithTag(tag), first) << tag << " again, " << when;
    }
  }
  World world;
};

TEST_F(TagLookupTest, EveryAnswerIsTheWalksAfterEachChange) {
  using Step = std::function<void(TagLookupTest&)>;
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const glm::vec3 origin(0.0f);
  const glm::quat upright(1.0f, 0.0f, 0.0f, 0.0f);
  const std::vector<Case> cases = {
      {"tags changed on active objects",
       {[](TagLookupTest& t) { t.At("/A").tag = "Q"; }, [](TagLookupTest& t) { t.At("/E").tag = "P"; },
        [](TagLookupTest& t) { t.At("/A/C").tag = "P"; }}},
      {"a tag changed while off, then switched on",
       {[](TagLookupTest& t) { t.At("/A/B").tag = "Q"; }, [](TagLookupTest& t) { t.At("/A/B").SetActive(true); }}},
      {"a tag changed under an inactive parent, then the parent switched on",
       {[](TagLookupTest& t) { t.At("/F/G").tag = "Q"; }, [](TagLookupTest& t) { t.At("/F").SetActive(true); }}},
      {"switched off and on",
       {[](TagLookupTest& t) { t.At("/A").SetActive(false); }, [](TagLookupTest& t) { t.At("/A").SetActive(true); },
        [](TagLookupTest& t) { t.At("/A/C/D").SetActive(false); }}},
      {"moved, staying active, before and after the first",
       {[](TagLookupTest& t) { t.At("/A/C/D").SetParent(nullptr); }, [](TagLookupTest& t) { t.At("/A").tag = "Q"; },
        [](TagLookupTest& t) { t.At("/E").SetParent(&t.At("/A/C")); }}},
      {"moved under an inactive parent and back",
       {[](TagLookupTest& t) { t.At("/A/C").SetParent(&t.At("/F")); },
        [](TagLookupTest& t) { t.At("/F/C").SetParent(&t.At("/A")); }}},
      {"destroyed: found until the frame's end",
       {[](TagLookupTest& t) { t.world.Destroy(t.At("/A")); }, [](TagLookupTest& t) { t.world.Step(0.02); },
        [](TagLookupTest& t) { t.world.Destroy(t.At("/F")); }, [](TagLookupTest& t) { t.world.Step(0.02); }}},
      {"copies of a template and of objects",
       {[&](TagLookupTest& t) { t.world.Instantiate(*t.world.FindTemplate("T"), origin, upright); },
        [&](TagLookupTest& t) { t.world.Instantiate(*t.world.FindTemplate("T"), origin, upright, &t.At("/A")); },
        [&](TagLookupTest& t) { t.world.Instantiate(t.At("/E"), origin, upright, &t.At("/F")); },
        [&](TagLookupTest& t) { t.world.Instantiate(t.At("/F"), origin, upright, &t.At("/A/C")); }}},
      {"a template's tag changed, then copied",
       {[](TagLookupTest& t) { t.world.FindTemplate("T")->tag = "Q"; },
        [&](TagLookupTest& t) { t.world.Instantiate(*t.world.FindTemplate("T"), origin, upright, &t.At("/A/C")); }}},
      {"made by code",
       {[](TagLookupTest& t) { t.world.CreateObject("H", &t.At("/A")).tag = "P"; },
        [](TagLookupTest& t) { t.world.CreateObject("I", nullptr, false).tag = "Q"; },
        [](TagLookupTest& t) { t.At("/I").SetActive(true); }}},
      {"the scene replaced",
       {[](TagLookupTest& t) { t.world.BuildScene(SceneData{}); },
        [](TagLookupTest& t) { t.world.CreateObject("A").tag = "P"; }}},
      {"looked up while a subtree is switched on",
       {[](TagLookupTest& t) { t.At("/A").SetActive(false); },
        [](TagLookupTest& t) {
          t.At("/A").AddComponent<OnSwitch>().on = [&t] { t.ExpectAsWalked("in A's switch-on"); };
          t.At("/A/C/D").AddComponent<OnSwitch>().on = [&t] { t.ExpectAsWalked("in D's switch-on"); };
          t.At("/A").SetActive(true);
        }}},
      {"looked up and changed while a subtree is switched off", {[](TagLookupTest& t) {
         t.At("/A").AddComponent<OnSwitch>().off = [&t] { t.ExpectAsWalked("in A's switch-off", true); };
         t.At("/A/C/D").AddComponent<OnSwitch>().off = [&t] {
           t.ExpectAsWalked("in D's switch-off", true);
           t.At("/E").tag = "Q";
           t.At("/F").SetActive(true);
           t.ExpectAsWalked("after D's changes", true);
         };
         t.At("/A").SetActive(false);
       }}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();  // the scene built again
    ExpectAsWalked("before");
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      c.steps[i](*this);
      ExpectAsWalked("after step " + std::to_string(i + 1));
    }
    world.Step(0.02);
    ExpectAsWalked("after a frame");
  }
}

}  // namespace
}  // namespace cb::test
