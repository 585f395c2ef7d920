/*
 * Feeds script lines to a Session one at a time and checks what comes back: the outcome with its
 * message, the state of the engine's World, and the text written to a stream. Each line goes
 * through ParseCommand and then Session::Execute, so a test covers parsing, the command and the
 * frames it runs together. State builds up within a test: a scene command comes first in most of
 * them, later lines meet the objects, time and records the earlier ones left, and so lines cannot
 * be reordered freely. Many expected numbers rest on the fixed step of 1/60 s per frame. Scenes
 * and their objects come from the shared runner fixtures, and a changed fixture name, wiring or
 * position shows up here as a changed message or count.
 */
#include "runner/Session.h"

#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/input/TouchInput.h"
#include "platform/engine/services/AdService.h"
#include "platform/engine/services/DeviceClock.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/ProgressStore.h"

namespace cb {
namespace {

using test::Probe;

// Gives a test a fresh session with its own in-memory store and output stream. The helpers take
// script text, so a test reads much like the script a user would write.
class SessionTest : public ::testing::Test {
 protected:
  // No scene is loaded here, so a test that needs objects must begin with a scene command. Tracing
  // stays off in these options.
  void SetUp() override {
    SessionOptions options;
    options.scenes = test::RunnerFixtureScenes();
    options.store = &store;
    options.file = "t.scn";
    session = std::make_unique<Session>(options, out);
  }
  Outcome Run(std::string_view line) { return session->Execute(*ParseCommand(line, ++lineNumber)); }
  // Uses EXPECT, not ASSERT: a failed command is reported with its line and message and the test
  // goes on to the next one.
  void Ok(std::string_view line) {
    const Outcome o = Run(line);
    EXPECT_TRUE(o.ok) << line << ": " << o.message;
  }
  // Fails, with a message that holds `part`.
  void Fails(std::string_view line, std::string_view part) {
    const Outcome o = Run(line);
    EXPECT_FALSE(o.ok) << line;
    // Matches a part of the message, so a test can pin the reason without repeating the whole
    // text. The line and the full message are printed on a mismatch.
    EXPECT_NE(o.message.find(part), std::string::npos) << line << " -> " << o.message;
  }
  World& world() { return session->GetWorld(); }
  // Looks the object up again on each call, because a scene load replaces the objects and a kept
  // reference would dangle. Needs a scene with a /Manager that carries a Probe, since neither
  // pointer is checked.
  Probe& manager() { return *world().FindPath("/Manager")->GetComponent<Probe>(); }

  MemoryProgressStore store;
  std::ostringstream out;
  // Declared after the store and the stream, and so destroyed before them: the session was handed
  // both and must not outlive them.
  std::unique_ptr<Session> session;
  // Counts on when a test replaces its session, so line numbers in the output follow the lines the
  // test has run, not the age of the session.
  int lineNumber = 0;
};

// A name takes one of three forms: a path from the root, a bare name searched through the scene,
// or @Class.field, which follows a reference held by the first component of that class.
TEST_F(SessionTest, NamesObjectsEveryWay) {
  Ok("scene Menu");
  struct Case {
    std::string name;
    std::string path;  // empty: an error holding `error`
    std::string error;
  };
  // The Probe's targets list has 3 entries and shows three outcomes: [1] refers to an object, [2]
  // exists but is empty, and [3] is past the end. An index on a plain field and a list without an
  // index are errors of their own, so the message can say which half of the name is wrong.
  const Case cases[] = {
      {"/Canvas/Play", "/Canvas/Play", ""},
      {"/Canvas/Level 3 (locked)", "/Canvas/Level 3 (locked)", ""},
      {"/Canvas/Panel/Close", "/Canvas/Panel/Close", ""},  // inactive objects have paths too
      {"Close", "/Canvas/Panel/Close", ""},                // a bare name, active or not
      {"Twin", "/Twin", ""},                               // the first in scene order
      {"@Probe", "/Manager", ""},
      {"@Probe.target", "/Canvas/Panel", ""},
      {"@Probe.targets[1]", "/Canvas/Level 3 (locked)", ""},
      {"@Probe.peer", "/Other", ""},  // a component reference names its object
      {"/Canvas/Nope", "", "/Canvas has no child named 'Nope' (there: \"Play\""},
      {"/Nope/Play", "", "has no root object named 'Nope'"},
      {"Nope", "", "no object named 'Nope' in scene \"Menu\""},
      {"@Probe.targets", "", "the field is a list; name an entry"},
      {"@Probe.target[0]", "", "the field is not a list"},
      {"@Probe.targets[2]", "", "is empty or its object is gone"},
      {"@Probe.targets[3]", "", "the list has 3 entries"},
      {"@Probe.missing", "", "is empty"},
      {"@Probe.count", "", "the field refers to no object"},
      {"@Button.onClick[0]", "/Manager", ""},  // a wired call names its target
  };
  for (const Case& c : cases) {
    std::string error;
    GameObject* o = session->Resolve(c.name, &error);
    if (c.path.empty()) {
      EXPECT_EQ(o, nullptr) << c.name;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << " -> " << error;
    } else {
      // ASSERT here, because the next line reads through the pointer and a null would crash the
      // run instead of failing the test.
      ASSERT_NE(o, nullptr) << c.name << " -> " << error;
      EXPECT_EQ(o->Path(), c.path) << c.name;
    }
  }
}

// The missing scene is reported ahead of the missing object, since without a scene no path could
// match.
TEST_F(SessionTest, NamingBeforeAnySceneSaysSo) {
  std::string error;
  EXPECT_EQ(session->Resolve("/Canvas", &error), nullptr);
  EXPECT_NE(error.find("no scene is loaded"), std::string::npos);
}

TEST_F(SessionTest, SceneLoadsAndRunsItsFirstFrame) {
  Ok("scene Menu");
  EXPECT_EQ(world().SceneName(), "Menu");
  // One frame has already run when the command returns; the frame counts in the other tests start
  // from this 1.
  EXPECT_EQ(world().FrameCount(), 1u);
  Fails("scene Nowhere",
        "no scene \"Nowhere\" in the build list (scenes: \"Menu\", \"Second\", \"Broken\", \"Arena\", \"Turntable\", "
        "\"Loop 2\")");
  const Outcome broken = Run("scene Broken");
  EXPECT_FALSE(broken.ok);
  EXPECT_TRUE(broken.fault);  // bad scene data, not a bad script
  EXPECT_NE(broken.message.find("Broken.yaml"), std::string::npos) << broken.message;
  // A failed load leaves the running scene in place, both for an unknown name and for a scene
  // whose data cannot be read.
  EXPECT_EQ(world().SceneName(), "Menu");
}

// Play is wired to Probe.Add with 2, so one press leaves count at 2. Next is wired to
// Probe.LoadNext, which brings in the scene Second before the press command returns.
TEST_F(SessionTest, PressRunsTheWiringAndTheFrame) {
  Ok("scene Menu");
  Ok("press /Canvas/Play");
  EXPECT_EQ(manager().count, 2);
  Ok("press Next");  // loads at the end of the frame the press ran in
  EXPECT_EQ(world().SceneName(), "Second");
}

// The next command meets the new scene as a player sees it drawn: created and past
// its first frame, which sets the board's count to 0 (a press before that frame
// would be undone by it).
TEST_F(SessionTest, ASceneLoadFinishesWithTheFirstFrameBeforeTheNextCommand) {
  // Three ways to arrive in a scene are tried in turn: a press that loads, a load requested from
  // outside any command, and a direct call. Each must leave the board ready for a press that
  // sticks.
  Ok("scene Menu");
  EXPECT_EQ(world().FrameCount(), 1u);  // a scene command: its first frame
  Ok("press Next");
  EXPECT_EQ(world().FrameCount(), 3u);  // the press's frame, then the new scene's first
  Ok("expect field /Board Probe.count 0");
  Ok("press /Board");
  Ok("expect field /Board Probe.count 1");

  Ok("scene Menu");
  // The request alone changes nothing until a frame runs. The wait below therefore spends one
  // frame that ends with the load and one more as the new scene's first, which makes before + 2.
  world().LoadScene("Second");  // as a hook would: at the end of the next frame
  const auto before = world().FrameCount();
  Ok("wait until scene Second 1");
  EXPECT_EQ(world().FrameCount(), before + 2);
  Ok("press /Board");
  Ok("expect field /Board Probe.count 1");

  Ok("scene Menu");
  Ok("call Probe.LoadNext");
  Ok("expect field /Board Probe.count 0");
  // Asks for no frames on purpose: if the first frame were still pending after the call, this is
  // where it would show.
  Ok("frames 0");
  Ok("expect field /Board Probe.count 0");  // no frame left owing: none runs

  // A scene that loads itself at every first frame is never drawn for long: the
  // command fails after a bound instead of running for ever.
  const auto start = world().FrameCount();
  Fails("scene \"Loop 2\"", "scene \"Loop 2\" loads a scene again at every first frame");
  // The bound is exact: 101 frames run before the command gives up, so a change to the limit must
  // change this number too.
  EXPECT_EQ(world().FrameCount(), start + 101);
}

// Read without the build list, the name's number is taken for the time limit; the
// play finds the name it splits.
TEST_F(SessionTest, AnUnquotedSceneNameWithANumberIsToldToBeQuotedAsItPlays) {
  Ok("scene Menu");
  // Parsed as the scene Loop with a limit of 2 seconds. Since no scene is called Loop but "Loop 2"
  // exists, the message offers the quoted form.
  Fails("wait until scene Loop 2", "a scene name with blanks is written in quotes: \"Loop 2\"");
  Fails("expect scene Loop", "no scene \"Loop\" in the build list (nearest: \"Loop 2\")");
  // Still the first frame of Menu: the wait was refused at once instead of running 2 seconds of
  // frames for a scene that cannot come.
  EXPECT_EQ(world().FrameCount(), 1u);
}

// The four refusals have different causes: an inactive parent, a Button that is not interactable,
// a Button that is disabled, and an object with no Button. The message must tell them apart,
// because the script's author has to fix something different in each case.
TEST_F(SessionTest, PressIsRefusedWhereAPlayerCouldNotPress) {
  Ok("scene Menu");
  Fails("press /Canvas/Panel/Close", "/Canvas/Panel/Close (hidden: /Canvas/Panel is inactive): a player cannot see it");
  Fails("press \"/Canvas/Level 3 (locked)\"", "its Button is not interactable");
  Fails("press /Canvas/Off", "its Button is disabled");
  Fails("press /Canvas/Label", "/Canvas/Label has no Button");
  EXPECT_EQ(manager().count, 0);
  EXPECT_EQ(world().FrameCount(), 1u);  // a refused press runs no frame
}

// A tap names the method and argument instead of the button, and presses a button wired to that
// call. Buttons that match but cannot be pressed are listed with their reason, so a locked level
// is not mistaken for missing wiring.
TEST_F(SessionTest, TapFindsTheButtonThatOffersTheAction) {
  Ok("scene Menu");
  Ok("tap Probe.Add 2");
  EXPECT_EQ(manager().count, 2);
  Fails("tap Probe.Add 3",
        "no button a player could press calls Probe.Add 3; buttons that would: "
        "/Canvas/Level 3 (locked): its Button is not interactable");
  // No button passes 9, so the message lists the arguments that buttons do pass, including those
  // of buttons that cannot be pressed now.
  Fails("tap Probe.Add 9", "buttons call it with: 2, 3, 4");
  Fails("tap Probe.Bump", "/Canvas/Panel/Close (hidden");
  // Reveal shows the panel that holds Close, and the same tap that was refused now works. Bump
  // adds 1 to the 2 from the first tap, giving 3.
  Ok("call Probe.Reveal");
  Ok("tap Probe.Bump");
  EXPECT_EQ(manager().count, 3);
}

// HealthManager_AA.OnHit has an overload without argument (a knockout) and one
// with the damage: the argument picks, for call and for tap alike.
TEST_F(SessionTest, CallAndTapReachTheOverloadTheArgumentPicks) {
  Ok("scene Arena");
  // A hit of 60 leaves hp at 40 and the jab's 30 leaves 10. The call without an argument then
  // takes hp to 0 whatever was left, which proves the other overload ran.
  Ok("call /Sparrer HealthManager_AA.OnHit 60");
  Ok("expect field /Sparrer HealthManager_AA.hp 40");
  Ok("expect field /Sparrer FightingPed_AA.dead false");
  Ok("tap HealthManager_AA.OnHit 30");  // the jab's button, not the knockout's
  Ok("expect field /Sparrer HealthManager_AA.hp 10");
  Ok("tap HealthManager_AA.OnHit");
  Ok("expect field /Sparrer HealthManager_AA.hp 0");
  Ok("expect field /Sparrer FightingPed_AA.dead true");
}

// A call skips the button and its checks, so no wiring or visibility is needed. With no object
// given it goes to the first component of the class; with one given, that object must carry the
// component.
TEST_F(SessionTest, CallReachesHandlersAPlayerCannotPress) {
  Ok("scene Menu");
  Ok("call Probe.Add 5");  // the first Probe in the scene
  EXPECT_EQ(manager().count, 5);
  // The object may be any name Resolve accepts: here the Probe's peer reference leads to /Other,
  // whose own count starts apart from the manager's.
  Ok("call @Probe.peer Probe.Add 1");
  EXPECT_EQ(world().FindPath("/Other")->GetComponent<Probe>()->count, 1);
  Fails("call /Canvas Probe.Bump", "/Canvas has no Probe component");
}

TEST_F(SessionTest, WaitRunsFramesOfVirtualTime) {
  Ok("scene Menu");
  Ok("wait 2");
  // 2 seconds at 60 frames a second are 120 frames, on top of the scene's first one. The 3 frames
  // below bring the count to 124.
  EXPECT_EQ(world().FrameCount(), 1u + 120u);
  EXPECT_NEAR(world().Time().unscaledTime, 1.0 / 60 + 2.0, 1e-9);
  Ok("frames 3");
  EXPECT_EQ(world().FrameCount(), 124u);
  // The call runs frame 125, already at time scale 0. Scaled time thus stays at 124/60 s, while
  // unscaled time reaches 125/60 s and then gains the full second of the wait.
  Ok("call Probe.Freeze");
  Ok("wait 1");  // real time goes on at time scale 0 (from the call's own frame), scaled time does not
  EXPECT_NEAR(world().Time().unscaledTime, 1.0 / 60 * 125 + 1.0, 1e-9);
  EXPECT_NEAR(world().Time().time, 1.0 / 60 * 124, 1e-9);
}

TEST_F(SessionTest, WaitUntilStopsOnTheFrameTheConditionFirstHolds) {
  Ok("scene Menu");
  // Taken before the call, because the delay counts from the time the call is made and the call
  // itself also runs a frame.
  const double asked = world().Time().time;
  Ok("call Probe.RevealLater");  // shows the panel 2 s of scaled time later
  Ok("wait until shown /Canvas/Panel 5");
  EXPECT_TRUE(world().FindPath("/Canvas/Panel")->ActiveInHierarchy());
  // The wait must end on the first frame at or past the 2 seconds, less than one frame late. The
  // 1e-9 absorbs the rounding of many added steps of 1/60.
  EXPECT_GE(world().Time().time + 1e-9, asked + 2.0);
  EXPECT_LT(world().Time().time, asked + 2.0 + 1.0 / 60);
  const auto frames = world().FrameCount();
  Ok("wait until shown /Canvas/Panel");  // holds already: no frame
  EXPECT_EQ(world().FrameCount(), frames);
  Fails("wait until hidden /Canvas/Panel 0.5", "not within 0.5 s: found /Canvas/Panel (shown)");
  // A limit of 0.5 s is spent in full when the condition never holds: 30 frames.
  EXPECT_EQ(world().FrameCount(), frames + 30);
  Fails("wait until shown /Canvas/Nope 0.1", "no object /Canvas/Nope");
}

TEST_F(SessionTest, ExpectationsReportWhatWasFound) {
  Ok("scene Menu");
  // These two lines set up the table: the store holds Lock2 = 4, and one press of Play leaves
  // count at 2 and Adds at 1. Adds goes up by one per call of Add, not by the amount added.
  Ok("set Lock2 4");
  Ok("press Play");
  struct Case {
    std::string line;
    bool holds;
    std::string found;  // a part of the message when it fails
  };
  // The cases only read, so one session serves the whole table and their order does not matter.
  // The line pairs worth noting are active against shown: Close has its own flag on, and is still
  // hidden because its parent is inactive.
  const Case cases[] = {
      {"expect scene Menu", true, ""},
      {"expect scene Second", false, "found scene \"Menu\""},
      {"expect store Lock2 4", true, ""},
      {"expect store Lock1 1", false, "found Lock1 = 0"},
      {"expect active /Canvas/Play", true, ""},
      {"expect inactive /Canvas/Panel", true, ""},
      {"expect active /Canvas/Panel/Close", true, ""},  // its own flag is on
      {"expect shown /Canvas/Panel/Close", false, "found /Canvas/Panel/Close (hidden: /Canvas/Panel is inactive)"},
      {"expect hidden Close", true, ""},
      {"expect not shown /Canvas/Play", false, "found /Canvas/Play (shown)"},
      {"expect exists /Canvas/Panel", true, ""},
      {"expect not exists /Canvas/Gone", true, ""},
      {"expect interactable Play", true, ""},
      {"expect interactable \"/Canvas/Level 3 (locked)\"", false, "not interactable"},
      {"expect interactable /Canvas/Label", false, "/Canvas/Label has no Button"},
      {"expect not interactable /Canvas/Label", false, "has no Button"},  // an error is never negated away
      {"expect timescale 1", true, ""},
      {"expect volume 0", false, "found volume 1"},
      {"expect field Probe.count 2", true, ""},
      {"expect field Probe.count 2.0", true, ""},
      {"expect field Probe.label other", false, "found Probe.label = probe"},
      {"expect field /Other Probe.label other", true, ""},
      {"expect field @Probe.peer Probe.label other", true, ""},
      {"expect field Probe.target /Canvas/Panel", true, ""},
      {"expect field Probe.Adds 1", true, ""},
      {"expect text /Canvas/Label \"x\"", false, "/Canvas/Label has no Text"},
      {"expect fill /Canvas/Label 1", false, "/Canvas/Label has no Image"},
      {"expect shown /Canvas/Nope", false, "no object /Canvas/Nope"},
  };
  for (const Case& c : cases) {
    const Outcome o = Run(c.line);
    EXPECT_EQ(o.ok, c.holds) << c.line << ": " << o.message;
    if (!c.holds) {
      EXPECT_NE(o.message.find(c.found), std::string::npos) << c.line << " -> " << o.message;
    }
  }
}

TEST_F(SessionTest, KeysListsEveryKeyOfTheGameWithItsValueAndAnyOtherKeyWritten) {
  Ok("scene Menu");
  Ok("set Lock2 7");
  // The --any switch lets a key be written that the game does not know; the listing then marks it
  // as such.
  Ok("set --any Odd 3");
  // Clears what earlier commands may have written, so the checks below see the listing alone.
  out.str("");
  Ok("keys");
  const std::string text = out.str();
  EXPECT_NE(text.find("Lock2                = 7      the prison unlock mark"), std::string::npos) << text;
  EXPECT_NE(text.find("StuntCar5"), std::string::npos) << text;
  EXPECT_NE(text.find("Odd = 3 (not a key of the game)"), std::string::npos) << text;
}

// Runs without a scene: the list comes from what is known of the class, not from objects.
TEST_F(SessionTest, MethodsListsWhatCallReachesWithTheArgumentKinds) {
  out.str("");
  Ok("methods Probe");
  // The blank after Add shows that something follows the name, the kind of its argument. Bump
  // takes none, so its line ends right after the name.
  EXPECT_NE(out.str().find("Probe.Add "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Probe.Bump\n"), std::string::npos) << out.str();
  // An unknown class is found while parsing, before anything runs, and so is a ScriptError and not
  // a failed Outcome.
  EXPECT_THROW(ParseCommand("methods Nope", 1), ScriptError);
}

// Places are compared within a tolerance and distances up to and including the limit: the guard is
// 10 from the crate, so 10 holds and 9.9 does not. An ordering comparison on a field that is no
// number is an error, not a plain false.
TEST_F(SessionTest, ComparisonsPlacesCountsFlagsAndAnimationStates) {
  Ok("scene Arena");
  // The animator is added by hand, so the parameter values below are known exactly and need no
  // animation data in the scene.
  Animator& animator = world().FindPath("/Crate")->AddComponent<Animator>();
  animator.SetFloat("Speed", 2.5f);
  animator.SetBool("Open", true);
  animator.SetInteger("Step", 3);
  struct Case {
    std::string line;
    bool holds;
    std::string found;  // part of the message when it does not hold
  };
  const Case cases[] = {
      {"expect field /Goal Probe.count < 1", true, ""},
      {"expect field /Goal Probe.count >= 0", true, ""},
      {"expect field /Goal Probe.count > 0", false, "found Probe.count = 0"},
      {"expect field /Goal Probe.count <= -1", false, "found Probe.count = 0"},
      {"expect field /Goal Probe.count between 0 2", true, ""},
      {"expect field /Goal Probe.count between 1 2", false, "Probe.count = 0"},
      {"expect field /Goal Probe.label < 2", false, "no number to compare"},
      {"expect field /Goal BoxCollider.center [0,1,0]", true, ""},
      {"expect field /Goal BoxCollider.center \"[ 0, 1.00001, 0 ]\"", true, ""},
      {"expect field /Goal BoxCollider.center [0,1]", false, "found BoxCollider.center = [0, 1, 0]"},
      {"expect near Guard /Crate 10", true, ""},
      {"expect near Guard /Crate 9.9", false, "/Enemies/Guard is 10 from /Crate"},
      {"expect near Guard /Nowhere 1", false, "no object /Nowhere"},
      {"expect position /Crate [0,0,30.05] 0.1", true, ""},
      {"expect position /Crate [0,0,31] 0.5", false, "found /Crate at [0, 0, 30]"},
      {"expect count Player 2", true, ""},
      {"expect count Enemy 0", false, "found 1 active object tagged \"Enemy\""},
      {"expect enabled /Goal BoxCollider", true, ""},
      {"expect disabled \"/Closed Goal\" BoxCollider", true, ""},
      {"expect enabled \"/Closed Goal\" BoxCollider", false, "BoxCollider on /Closed Goal disabled"},
      {"expect enabled /Crate Probe", false, "/Crate has no Probe"},
      {"expect param /Crate Speed 2.5", true, ""},
      {"expect param /Crate Step 3", true, ""},
      {"expect param /Crate Open true", true, ""},
      {"expect param /Crate Speed 1", false, "found Speed = 2.5"},
      {"expect state /Crate Idle", false, "found state"},
      {"expect state /Goal Idle", false, "/Goal has no Animator"},
  };
  for (const Case& c : cases) {
    const Outcome o = Run(c.line);
    EXPECT_EQ(o.ok, c.holds) << c.line << ": " << o.message;
    if (!c.holds) {
      EXPECT_NE(o.message.find(c.found), std::string::npos) << c.line << " -> " << o.message;
    }
  }
  // The last number is the time limit and the 5 belongs to the comparison; the condition holds
  // already.
  Ok("wait until field /Goal Probe.count < 5 1");
}

// Logs, links and sounds keep separate marks. An expectation looks at the events of its own kind
// since the previous one of that kind, and moves that mark on.
TEST_F(SessionTest, LogUrlAndSoundCountSinceTheLastExpectOfTheirKind) {
  Ok("scene Menu");
  Ok("call Probe.Add 1");
  Ok("call Probe.Add 2");
  Ok("call Probe.Link");
  Ok("call Probe.Click");
  Ok("expect log \"added 1\"");
  Fails("expect log \"added 2\"", "no log since the last expect log");  // the first expect took both lines
  Ok("call Probe.Add 7");
  Fails("expect log \"added 8\"", "only 1 since the last expect log: \"added 7\"");
  // Holds because the failed expectation above used up "added 7" all the same: a failure moves the
  // mark just as a success does.
  Ok("expect not log added");
  Ok("expect url privacy");
  Ok("expect not url privacy");
  Ok("expect sound click");
  Ok("call Probe.Click");
  // Sound names are compared whole, so "cli" does not match the click that was played.
  Fails("expect sound cli", "found only 1 since the last expect sound: \"click\"");
}

// The whole list of requests is compared, with entries parted by semicolons, so a missing, extra
// or swapped request fails. A negated expectation takes the requests too.
TEST_F(SessionTest, AdvertsAreExpectedExactlyAndInOrderSinceTheLastExpectAd) {
  Ok("scene Menu");
  Ok("expect ad none");
  AdService& ads = world().Service<AdService>();
  ads.ShowInterstitial();
  ads.ShowBanner("small", "bottom");
  Ok("expect not ad interstitial");  // not the whole list: and it takes both requests
  Fails("expect not ad none", "no advert requests since the last expect ad");
  ads.ShowInterstitial();
  ads.ShowBanner("small", "bottom");
  // The same two requests in the wrong order. The failure uses them up, so the next expectation
  // sees the hidden medium banner alone.
  Fails("expect ad \"banner small bottom; interstitial\"", "adverts \"interstitial; banner small bottom\"");
  ads.HideMediumBanner();
  Ok("expect ad \"hide medium banner\"");
  Ok("expect ad none");
}

// A fixed clock keeps runs repeatable, since a result cannot depend on the time of day. There are
// three settings: the built-in time when the option is left alone, a given time, and an empty
// option for the device's real clock.
TEST_F(SessionTest, TheClockIsFixedUnlessTheSessionAsksForTheRealLocalTime) {
  EXPECT_FALSE(world().Service<DeviceClock>().Real());
  EXPECT_EQ(world().Service<DeviceClock>().Now(), DeviceClock::kDefaultFixed);
  SessionOptions options;
  options.clock = LocalDateTime{2026, 12, 23, 15, 7, 0};
  std::ostringstream sink;
  Session fixed(options, sink);
  EXPECT_EQ(fixed.GetWorld().Service<DeviceClock>().Now(), (LocalDateTime{2026, 12, 23, 15, 7, 0}));
  options.clock = std::nullopt;
  Session real(options, sink);
  EXPECT_TRUE(real.GetWorld().Service<DeviceClock>().Real());
  EXPECT_FALSE(real.GetWorld().Service<DeviceClock>().am.empty());
}

// A broken piece of scene data reached during a command marks the Outcome as a fault, apart from
// an ordinary failed expectation. A caller can thus tell bad data from a script that found
// something unexpected.
TEST_F(SessionTest, AFaultFailsTheCommandThatRan) {
  Ok("scene Menu");
  const Outcome o = Run("call Probe.Break");
  EXPECT_FALSE(o.ok);
  EXPECT_TRUE(o.fault);
  EXPECT_NE(o.message.find("scene-data fault"), std::string::npos) << o.message;
  EXPECT_NE(o.message.find("\"missing\""), std::string::npos) << o.message;
  Ok("expect scene Menu");  // the game goes on, and the fault is not reported twice
}

// A long wait or session keeps what an expectation can still ask, not every event.
TEST_F(SessionTest, EndlessEventsKeepTheirAnswersAndABoundedRecord) {
  Ok("scene Menu");
  for (int i = 0; i < 2000; ++i) Run("call Probe.Click");
  Ok("call Probe.Add 1");
  // The count stays right at 2000 although the message quotes just the last few names. This
  // failure also moves the sound mark, so the later expectation needs the new click.
  Fails("expect sound bang", "found only 2000 since the last expect sound: \"click\", \"click\"");
  Ok("call Probe.Click");
  Ok("expect sound click");

  Run("call Probe.KeepBreaking");  // a fault on every frame from now on, this one's too
  // 10 seconds are 600 frames with one fault each. The message gives the full count, writes out
  // 100 of them and sums up the other 500, so its length stays bounded.
  const Outcome o = Run("wait 10");
  EXPECT_TRUE(o.fault);
  EXPECT_NE(o.message.find("600 scene-data faults: "), std::string::npos) << o.message.substr(0, 200);
  EXPECT_NE(o.message.find(" | ... (500 more)"), std::string::npos) << o.message.substr(o.message.size() - 200);
}

TEST_F(SessionTest, SetWritesTheStoreAndMoveCopiesThePlacement) {
  Ok("scene Menu");
  Ok("set MyMode 3");
  // Read from the store the test passed in, which shows that the set command writes through to it
  // and not to a private copy.
  EXPECT_EQ(store.ReadInt("MyMode"), 3);
  world().FindPath("/Other")->SetPosition({1, 2, 3});
  Ok("move /Manager /Other");
  EXPECT_EQ(world().FindPath("/Manager")->Position(), glm::vec3(1, 2, 3));
}

// Each command looks for what it needs before acting. For enter, the volume's own lack is reported
// whether or not an object to put inside it is named.
TEST_F(SessionTest, CommandsThatNeedTheGameSayWhatIsMissing) {
  Ok("scene Menu");
  Fails("kill /Other", "/Other is no enemy: no NpcDamage on it or below it");
  Fails("hurt 10", "no shown FPSPlayer in scene \"Menu\"");
  Fails("enter /Canvas", "/Canvas has no trigger collider");
  Fails("enter /Canvas /Other", "/Canvas has no trigger collider");
}

// A line with ">" echoes the command; one without it is an event the command caused. Time is
// stamped as it stands when the line is written: the load comes before the first frame, at 0, and
// the call comes after it, at 1/60 s, rounded to 0.017.
TEST_F(SessionTest, TraceLinesCarryTimeKindAndText) {
  session->SetTrace(true);
  Ok("scene Menu");
  Ok("call Probe.Reveal");
  const std::string text = out.str();
  EXPECT_NE(text.find("[   0.000s] > scene Menu\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[   0.000s] scene Menu\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[   0.017s] show /Canvas/Panel\n"), std::string::npos) << text;
}

TEST_F(SessionTest, JsonLinesAreEscaped) {
  SessionOptions options;
  options.scenes = test::RunnerFixtureScenes();
  options.format = OutputFormat::Jsonl;
  // The quotes in the file name would end the JSON string early if written as they are, so they
  // must come out with a backslash.
  options.file = "dir/a \"b\".scn";
  options.trace = true;
  session.reset();
  session = std::make_unique<Session>(options, out);
  Ok("scene Menu");
  Ok("call Probe.Add 1");
  const std::string text = out.str();
  EXPECT_NE(text.find(R"({"file":"dir/a \"b\".scn","line":2,"frame":1,"time":0.017,"kind":"log","text":"added 1"})"),
            std::string::npos)
      << text;
}

TEST_F(SessionTest, InspectionListsWhatAPlayerSees) {
  Ok("scene Menu");
  out.str("");
  Ok("buttons");
  // The plain listing holds just what a press would accept, in scene order: the locked level, the
  // disabled button and the one in the inactive panel are left out.
  EXPECT_EQ(out.str(),
            "/Canvas/Play: Probe.Add 2 on /Manager\n"
            "/Canvas/Next: Probe.LoadNext on /Manager\n");
  out.str("");
  Ok("tree /Canvas");
  // Inactive children are counted on their parent's line instead of listed; here that is the
  // panel. Depth is shown by indent.
  EXPECT_EQ(out.str(),
            "/Canvas  (+1 inactive)\n"
            "  Play  [Button]\n"
            "  Level 3 (locked)  [Button]\n"
            "  Off  [Button (disabled)]\n"
            "  Next  [Button]\n"
            "  Label\n");
  out.str("");
  Ok("show /Other");
  EXPECT_NE(out.str().find("  Probe\n    count = 0\n    label = other\n"), std::string::npos) << out.str();
  out.str("");
  // The set command writes nothing to the output, so the exact comparison below sees the store
  // listing alone.
  Ok("set Lock2 4");
  Ok("store");
  EXPECT_EQ(out.str(), "Lock2 = 4\n");
}

TEST_F(SessionTest, EnterPutsThePlayerIntoTheVolumeForTheNextPhysicsStep) {
  Ok("scene Arena");
  Ok("enter /Goal");
  // The player's collider (0.5 above its object) now sits at the trigger's centre.
  EXPECT_EQ(world().FindPath("/Player")->Position(), glm::vec3(10, 0.5f, 0));
  // The move alone does not count as an entry; frames must run before the trigger reports it, and
  // 0.1 s allows six.
  Ok("wait until field /Goal Probe.entered 1 0.1");
  Ok("enter Goal Crate");  // anyone with a collider
  EXPECT_EQ(world().FindPath("/Crate")->Position(), glm::vec3(10, 1, 0));
  Fails("enter /Goal /Ghost", "/Ghost (shown) has no enabled collider");
  Fails("enter \"/Closed Goal\"", "the trigger of /Closed Goal is switched off: its collider is disabled");
}

// The command accepts the enemy's root and finds the NpcDamage below it. It goes through the
// ordinary damage path instead of setting a flag, so the counters and the health bar react as they
// would to a shot.
TEST_F(SessionTest, KillRunsThePackagesDamageOperation) {
  Ok("scene Arena");
  Ok("kill /Enemies/Guard");  // the hit points sit on its model
  Ok("expect field /Enemies/Guard/Model NpcDamage.dead true");
  Ok("expect field /Enemies/Guard/Model NpcDamage.hitPoints 0");
  // through the game's hooks: counted, its bar put away
  Ok("expect field LevelManagerMasterFirst.KilledCounter 1");
  Ok("expect field LevelManagerMaster.KilledCounter 1");
  Ok("expect hidden /Enemies/Guard/Model/Health");
  // A second kill is refused, so a repeated line cannot raise the counters twice.
  Fails("kill Guard", "/Enemies/Guard/Model is already dead");
}

// A police fighter dies the fighter's way through the game's damage hooks, and is
// counted; a fighter the weapons do not reach, or one its own hits felled, is
// refused with the reason.
TEST_F(SessionTest, KillFellsAPoliceFighterThroughTheGamesHooks) {
  Ok("scene Arena");
  // This fighter carries both kinds of health, and both must end up dead: one drives its animation
  // and fighting, the other is what weapons and counters look at.
  Ok("kill Brawler");
  Ok("expect field /Brawler FightingPed_AA.dead true");
  Ok("expect field /Brawler NpcDamage.dead true");
  Ok("expect state /Brawler Dead");
  Ok("expect field LevelManagerMasterFirst.KilledCounter 1");
  Ok("expect field LevelManagerMaster.KilledCounter 1");
  Fails("kill Brawler", "/Brawler is already dead");
  Fails("kill Sparrer",
        "/Sparrer is a fist fighter without NpcDamage: the first-person weapons cannot reach it and no kill counter "
        "would see its death");
  // Loading the scene again brings the fighter back alive, so its second death can come about the
  // other way.
  Ok("scene Arena");
  Ok("call /Brawler HealthManager_AA.OnHit");  // felled by its own hits: dead to the fighters only
  Fails("kill Brawler", "/Brawler is already dead (FightingPed_AA.dead): its own hits felled it");
  Ok("expect field LevelManagerMasterFirst.KilledCounter 1");  // not counted again
}

TEST_F(SessionTest, SpawnPlacesACopyOfATemplateInTheRunningScene) {
  Ok("scene Arena");
  // Turned by a quarter so that a copy which ignored the rotation would be noticed: against an
  // unturned object the dot product below would be about 0.71 instead of 1.
  world().FindPath("/Goal")->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  Ok("spawn Recruit at /Goal");
  GameObject* copy = world().FindPath("/Recruit");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Position(), glm::vec3(10, 0, 0));
  EXPECT_NEAR(glm::dot(copy->Rotation(), world().FindPath("/Goal")->Rotation()), 1.0f, 1e-6f);
  Ok("expect field /Recruit Probe.count 5");  // its first frame has run
  Ok("kill /Recruit");
  Ok("expect field LevelManagerMasterFirst.KilledCounter 1");
  // The dollar sign also names a template, and a position may stand in place of an object. This
  // second copy has the same name as the first.
  Ok("spawn $Recruit at [1,2,3]");
  Ok("expect position Recruit [10,0,0] 0.001");  // the first of the name
  // The guard and two recruits make 3. The killed recruit still counts, since it stays active and
  // tagged after its death.
  Ok("expect count Enemy 3");
  // Four refusals with their own reasons: a misspelt template, an object that is no template, a
  // place that does not exist, and a scene without templates, where no near name can be offered.
  Fails("spawn Recrut at /Goal", "no template \"Recrut\" in scene \"Arena\" (nearest: \"Recruit\")");
  Fails("spawn Crate at /Goal", "/Crate is an object of the scene, not a template");
  Fails("spawn Recruit at /Nowhere", "no object /Nowhere");
  Ok("scene Menu");
  Fails("spawn Recruit at /Manager", "no template \"Recruit\" in scene \"Menu\" (it has no templates)");
}

// Driving and shooting say what the scene lacks for them (the prison playthroughs
// drive, aim and fire for real).
TEST_F(SessionTest, DriveAimAndFireNameWhatIsMissing) {
  Ok("scene Arena");
  Fails("drive Goal", "no shown car (CarController) in scene \"Arena\"");
  Fails("aim /Enemies/Guard", "no shown main camera in scene \"Arena\"");
  Fails("fire", "no shown weapon set in scene \"Arena\"");
  // A bad destination is named even though the scene also lacks a car.
  Fails("drive Nowhere", "Nowhere");
}

TEST_F(SessionTest, KillRefusesAnEnemyNotShown) {
  Ok("scene Arena");
  // Hides the guard through its parent: the guard's own flag stays on, so the check must look up
  // the whole chain. The message names the highest inactive object, the one to switch on.
  world().FindPath("/Enemies")->SetActive(false);
  Fails("kill /Enemies/Guard", "/Enemies/Guard/Model (hidden: /Enemies is inactive): a player could not shoot it");
  Ok("expect field /Enemies/Guard/Model NpcDamage.dead false");
}

// 30 points of damage leave 70. The next 100 are more than is left, which must end in death and
// not in an error.
TEST_F(SessionTest, HurtDamagesTheFirstPersonPlayer) {
  Ok("scene Arena");
  Ok("hurt 30");
  Ok("expect field FPSPlayer.health 70");
  Ok("hurt 100");
  Ok("expect field FPSPlayer.dead true");
}

// An input command only sets the state of the controls; the scene's components notice it when a
// frame runs. That is why frames follow each change before a field is checked.
TEST_F(SessionTest, InputReachesTheTouchControlsOnTheNextFrame) {
  Ok("scene Arena");
  Ok("input button Fire down");
  Ok("frames 1");
  Ok("expect field /Goal Probe.fired 1");
  // The probe counts the moment the button goes down. Two more frames with it held must leave
  // fired at 1.
  Ok("frames 2");  // held, not down again
  Ok("expect field /Goal Probe.fired 1");
  Ok("input button Fire up");
  Ok("input axis Horizontal 0.5");
  EXPECT_FLOAT_EQ(world().Service<TouchInput>().GetAxis("Horizontal"), 0.5f);
  Ok("frames 1");
  Ok("expect field /Goal Probe.steer 0.5");
  Ok("input pointer 100 200 down");
  // Moves the pointer while it stays pressed, which is how a script writes a drag: down, held at
  // new places, then up.
  Ok("input pointer 120 200 held");
  EXPECT_TRUE(world().Service<TouchInput>().PointerHeld());
  EXPECT_EQ(world().Service<TouchInput>().PointerPosition(), glm::vec2(120, 200));
  Ok("input pointer 120 200 up");
  EXPECT_FALSE(world().Service<TouchInput>().PointerHeld());
}

// What no component of the scene reads would change nothing: refused, with the
// names its input knows (scene data's among them). Letting go is never refused.
TEST_F(SessionTest, InputNamesTheSceneDoesNotReadAreRefused) {
  Ok("input button Fire down");  // before any scene: nothing to check against
  Ok("scene Turntable");
  Ok("input button Trigger down");
  Fails("input button Fire down",
        "nothing in scene \"Turntable\" reads the input button \"Fire\" (its input knows: \"Trigger\")");
  Ok("input button Fire up");
  Fails("input axis Horizontal 1",
        "nothing in scene \"Turntable\" reads the input axis \"Horizontal\" "
        "(its input knows: \"Mouse X\")");
  Ok("input axis Horizontal 0");
  Ok("scene Second");
  // The known names belong to the running scene: the axis accepted in Turntable's input is refused
  // here.
  Fails("input axis \"Mouse X\" 1", "(its input knows: \"Horizontal\")");
}

TEST_F(SessionTest, ABareNameThatMatchesNothingOffersTheNearest) {
  Ok("scene Menu");
  // The suggestion is a full path, ready to be used in the script, even though a bare name was
  // asked for.
  Fails("press Nxet", "no object named 'Nxet' in scene \"Menu\" (nearest: \"/Canvas/Next\")");
  Fails("press Twim", "(nearest: \"/Twin\")");  // the first object of the name
  Fails("press Zzzzzzzz", "no object named 'Zzzzzzzz' in scene \"Menu\"");
}

// The object is chosen when the pointer goes down and kept until it goes up. The probe counts one
// drag per frame: 2 frames give 2 and 3 more give 5, although the pointer has left the box by
// then.
TEST_F(SessionTest, AHeldPointerDragsWhatItWentDownOnUntilItGoesUp) {
  Ok("scene Turntable");
  // Order is enforced: held needs a pointer that is down, and down needs one that is up.
  Fails("input pointer 960 540 held", "the pointer is not down");
  Ok("input pointer 960 540 down");  // on the box
  Ok("input axis \"Mouse X\" 0.7");
  Ok("frames 2");
  Ok("expect field /Turntable PointerProbe.drags 2");
  Ok("expect field /Turntable PointerProbe.dragAxis 0.7");
  Fails("input pointer 960 540 down", "the pointer is down already");
  Ok("input pointer 10 20 held");  // moved off the box, still pressed: the drag goes on
  Ok("input axis \"Mouse X\" -2");
  Ok("frames 3");
  Ok("expect field /Turntable PointerProbe.drags 5");
  Ok("expect field /Turntable PointerProbe.dragX 10");
  Ok("expect field /Turntable PointerProbe.dragAxis -2");
  Ok("input pointer 10 20 up");
  Ok("frames 2");
  Ok("expect field /Turntable PointerProbe.drags 5");
  // Leaving the box does not end a drag, but starting beside it does not begin one, so the count
  // stays at 5.
  Ok("input pointer 10 20 down");  // beside the box: nothing to drag
  Ok("frames 2");
  Ok("expect field /Turntable PointerProbe.drags 5");
}

TEST_F(SessionTest, LabelsBarsAndCanvasesAreReadAsAPlayerSeesThem) {
  Ok("scene Arena");
  Ok("expect text /Canvas/Score \"Score: 3\"");
  Fails("expect text Score \"Score: 4\"", "found text \"Score: 3\"");
  Ok("expect fill Bar 0.2505");
  Fails("expect fill Bar 0.3", "found fill 0.25");
  // The canvas decides too: a button on a canvas that is switched off is not drawn and so cannot
  // be pressed.
  Fails("press /Hud/Pause", "its canvas /Hud is switched off");
}

// The reasons are the ones press would give, so the listing tells in advance how a press would
// end. Paths with blanks are written in quotes, in the form a command needs.
TEST_F(SessionTest, ButtonsAllSaysWhyEachButtonCannotBePressedAsPressDoes) {
  Ok("scene Menu");
  out.str("");
  Ok("buttons --all");
  EXPECT_EQ(out.str(),
            "/Canvas/Play: Probe.Add 2 on /Manager\n"
            "\"/Canvas/Level 3 (locked)\": Probe.Add 3 on /Manager  (cannot be pressed: its Button is not "
            "interactable)\n"
            "/Canvas/Off: Probe.Add 4 on /Manager  (cannot be pressed: its Button is disabled)\n"
            "/Canvas/Panel/Close: Probe.Bump on /Manager  (cannot be pressed: hidden: /Canvas/Panel is inactive)\n"
            "/Canvas/Next: Probe.LoadNext on /Manager\n");
  // A label names the button; a lock icon over it, or its canvas switched off, keeps it from a press.
  Ok("scene Arena");
  out.str("");
  Ok("buttons --all");
  EXPECT_EQ(out.str(),
            "/Canvas/Jab: HealthManager_AA.OnHit 30 on /Sparrer\n"
            "/Canvas/Knockout: HealthManager_AA.OnHit on /Sparrer\n"
            "/Hud/Pause: (no wiring)  (cannot be pressed: its canvas /Hud is switched off)\n"
            "\"/Board/Level 2\" \"LEVEL 2\": Probe.Bump on /Goal  (cannot be pressed: covered by /Board/Level "
            "2/Lock (a lock icon))\n");
  Fails("press \"/Board/Level 2\"", "covered by /Board/Level 2/Lock (a lock icon)");
  // With the lock icon gone nothing covers the button, and it moves into the plain listing. The
  // pause button stays out because its canvas is still off.
  world().FindPath("/Board/Level 2/Lock")->SetActive(false);
  out.str("");
  Ok("buttons");
  EXPECT_EQ(out.str(),
            "/Canvas/Jab: HealthManager_AA.OnHit 30 on /Sparrer\n"
            "/Canvas/Knockout: HealthManager_AA.OnHit on /Sparrer\n"
            "\"/Board/Level 2\" \"LEVEL 2\": Probe.Bump on /Goal\n");
  // The button's own flag is off now, which is worded differently from a hidden parent.
  world().FindPath("/Board/Level 2")->SetActive(false);
  out.str("");
  Ok("buttons --all");
  EXPECT_NE(out.str().find("(cannot be pressed: it is inactive)"), std::string::npos) << out.str();
}

TEST_F(SessionTest, VolumesInputsAndTreeShowWhatTheSceneHolds) {
  Ok("scene Arena");
  out.str("");
  Ok("volumes");
  // Each volume shows whether it can fire and which components would react, so a trigger that does
  // nothing is told from one that is switched off.
  EXPECT_EQ(out.str(),
            "/Goal: armed; Probe\n"
            "\"/Closed Goal\": off (its collider is disabled); nothing on it reacts\n");
  world().FindPath("/Goal")->SetActive(false);
  out.str("");
  Ok("volumes");
  EXPECT_NE(out.str().find("/Goal: off (inactive); Probe\n"), std::string::npos) << out.str();

  // The goal's probe reads the "Fire" button every frame, the arena's player the axis.
  world().FindPath("/Goal")->SetActive(true);
  out.str("");
  Ok("inputs");  // nothing has touched the controls: looking does not make them
  EXPECT_EQ(out.str(), "(no input set or read yet)\npointer up at 0 0\n");
  // Asks with FindService, which can answer null. Service returns a reference and could not show
  // that the controls do not exist yet.
  EXPECT_EQ(world().FindService<TouchInput>(), nullptr);
  Ok("input axis Horizontal 0.5");
  Ok("frames 1");
  out.str("");
  Ok("inputs");
  EXPECT_EQ(out.str(),
            "button Fire up (read by the game, never set)\n"
            "axis Horizontal = 0.5\n"
            "pointer up at 0 0\n");
  Ok("input button Fire down");
  Ok("input pointer 10 20 down");
  out.str("");
  Ok("inputs");
  EXPECT_NE(out.str().find("button Fire down\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("pointer down at 10 20\n"), std::string::npos) << out.str();
  // Fire is still held down from before the load, but no component of this scene reads it, and the
  // list says so.
  Ok("scene Turntable");  // what the new scene reads starts afresh; what was set holds
  out.str("");
  Ok("inputs");
  EXPECT_NE(out.str().find("button Fire down (set; the game did not read it)\n"), std::string::npos) << out.str();

  Ok("scene Arena");
  out.str("");
  Ok("tree /Canvas");
  EXPECT_EQ(out.str(),
            "/Canvas  [Canvas]\n"
            "  Score  [Text]  \"Score: 3\"\n"
            "  Bar  [Image]\n"
            "  Jab  [Button]\n"
            "  Knockout  [Button]\n");
}

// A watch prints the value when it is set and then a line when a frame leaves it changed. A watch
// of an object outlives the object: it reports that it is gone and picks up again when the same
// path exists once more.
TEST_F(SessionTest, AWatchPrintsEachChangeOfTheFieldOnceAFrame) {
  Ok("scene Menu");
  Ok("watch /Manager Probe.count");
  Ok("watch Probe.Adds");  // a class-wide value
  Ok("watch /Other Probe.label");
  Ok("press Play");
  Ok("call Probe.Add 0");  // no change, no line
  Fails("watch /Manager Probe.count", "already watching /Manager Probe.count");
  Fails("watch /Canvas Probe.count", "/Canvas has no Probe component");
  EXPECT_THROW(ParseCommand("watch @Probe.peer Nope.count", 1), ScriptError);
  EXPECT_THROW(ParseCommand("watch /Other Probe.Adds", 1), ScriptError);  // a class-wide value has no object
  Ok("unwatch /Manager Probe.count");
  // Count rises to 4 here, but its watch has been taken off, so the frame prints a line for Adds
  // alone.
  Ok("press Play");
  Fails("unwatch /Manager Probe.count", "no watch of /Manager Probe.count");
  Ok("press Next");  // the object goes with its scene ...
  Ok("scene Menu");  // ... and comes back with it
  Ok("watch off");
  Ok("press Play");
  std::vector<std::string> lines;
  std::istringstream text(out.str());
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // Frames give the times: watches start at frame 1 (0.017), Play is frame 2, Add 0 frame 3, the
  // second Play frame 4 and Next frame 5, where /Other goes. Frame 6 is Second's first and prints
  // nothing; frame 7 is Menu's first, and /Other is back at 0.117. No line resets Adds, so that
  // value lives on across scenes. The refused commands and the last press add no line either.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[   0.017s] watch /Manager Probe.count = 0",
                       "[   0.017s] watch Probe.Adds = 0",
                       "[   0.017s] watch /Other Probe.label = other",
                       "[   0.033s] watch /Manager Probe.count = 2 (was 0)",
                       "[   0.033s] watch Probe.Adds = 1 (was 0)",
                       "[   0.050s] watch Probe.Adds = 2 (was 1)",
                       "[   0.067s] watch Probe.Adds = 3 (was 2)",
                       "[   0.083s] watch /Other Probe.label: gone",
                       "[   0.117s] watch /Other Probe.label = other (was gone)",
                   }));
}

TEST_F(SessionTest, WatchLinesAreRecordsInJsonLinesAndFollowTheTraceFilter) {
  SessionOptions options;
  options.scenes = test::RunnerFixtureScenes();
  options.format = OutputFormat::Jsonl;
  options.trace = true;
  // Names the one kind of record to be written. The watch still runs, but its records are of
  // another kind.
  options.traceKinds = {"store"};
  session.reset();
  session = std::make_unique<Session>(options, out);
  Ok("scene Menu");
  Ok("watch /Manager Probe.count");
  Ok("press Play");
  EXPECT_EQ(out.str().find("\"watch\""), std::string::npos) << out.str();  // the filter leaves them out
  options.traceKinds = {"watch"};
  session.reset();
  // Emptied between the two sessions, since both write to the same stream.
  out.str("");
  session = std::make_unique<Session>(options, out);
  Ok("scene Menu");
  Ok("watch /Manager Probe.count");
  Ok("press Play");
  // The raw strings need a delimiter of their own because the text holds a closing bracket
  // followed by a quote, which would end a plain raw string. Values are written as JSON numbers,
  // not as quoted text.
  EXPECT_NE(out.str().find(R"j("kind":"watch","text":"/Manager Probe.count = 2 (was 0)","object":"/Manager",)j"
                           R"j("field":"Probe.count","value":2,"previous":0})j"),
            std::string::npos)
      << out.str();
}

// A tap counts as a press of the button it found, and a button's wired call counts as a call of
// the method, so LoadNext appears although no line calls it by name.
TEST_F(SessionTest, CoverageGathersScenesButtonsOfferedAndPressedAndMethodsCalled) {
  SessionOptions options;
  options.scenes = test::RunnerFixtureScenes();
  options.coverage = true;
  session.reset();
  session = std::make_unique<Session>(options, out);
  Ok("scene Menu");
  Ok("tap Probe.Add 2");
  Ok("call Probe.Reveal");  // shows the panel and its button
  Ok("press Next");
  const Coverage& c = *session->GetCoverage();
  EXPECT_EQ(c.scenes, (std::map<std::string, std::size_t>{{"Menu", 1}, {"Second", 1}}));
  // Offered gathers the buttons a player could have pressed at some time in the scene. Close joins
  // once the panel is shown, while the locked and the disabled button stay out; the gap between
  // this set and the next is what a script left untried.
  EXPECT_EQ(c.offered.at("Menu"), (std::set<std::string>{"/Canvas/Next", "/Canvas/Panel/Close", "/Canvas/Play"}));
  EXPECT_EQ(c.pressed.at("Menu"), (std::set<std::string>{"/Canvas/Next", "/Canvas/Play"}));
  EXPECT_EQ(c.calls.at("Probe"), (std::map<std::string, std::size_t>{{"Add", 1}, {"LoadNext", 1}, {"Reveal", 1}}));
  EXPECT_TRUE(c.classes.count("Probe"));
  // A null pointer is the sign that coverage is off, so callers must test it before use.
  EXPECT_EQ(Session(SessionOptions{}, out).GetCoverage(), nullptr);  // only when asked for
}

}  // namespace
}  // namespace cb
