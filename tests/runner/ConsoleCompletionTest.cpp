/*
 * Checks what the console offers for a half-typed command line. Complete() works on a session with
 * the Menu scene loaded and answers with the candidates, the start and text of the word being
 * completed and whether a lone candidate finishes it. EditorMatches() then turns that answer into
 * the list for a line editor. The tables compare whole lists, so the order of the candidates
 * counts too.
 */
#include "runner/ConsoleCompletion.h"

#include <sstream>

#include <gtest/gtest.h>

#include "Probe.h"
#include "runner/Session.h"

namespace cb {
namespace {

using Words = std::vector<std::string>;

class ConsoleCompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionOptions options;
    options.scenes = test::RunnerFixtureScenes();
    session = std::make_unique<Session>(options, out);
    // The object paths and names in the tables are those of the Menu scene, so it is loaded before
    // any completion is asked for.
    session->Execute(*ParseCommand("scene Menu", 1));
  }
  Completion Complete(std::string_view line) { return ConsoleCompletion::Complete(*session, line); }

  // Declared before the session, which is given this stream, so that the session is destroyed
  // first.
  std::ostringstream out;
  std::unique_ptr<Session> session;
};

TEST_F(ConsoleCompletionTest, OffersWhatTheWordsPlaceTakes) {
  struct Case {
    std::string line;
    Words candidates;
  };
  // The words before the last one decide what is offered: after `expect` come conditions, after
  // `expect field` fields, and a condition may also follow `not` or `until`. An option such as
  // --any is passed over.
  const Case cases[] = {
      {"pres", {"press"}},
      {"wat", {"watch"}},
      {"press /Ca", {"/Canvas"}},
      {"press /Canvas/Pl", {"/Canvas/Play"}},
      {"press /Canvas/P", {"/Canvas/Panel", "/Canvas/Play"}},
      {"press /Canvas/L", {"/Canvas/Label", "\"/Canvas/Level 3 (locked)\""}},  // a name with blanks comes quoted
      {"press \"/Canvas/Level", {"\"/Canvas/Level 3 (locked)\""}},
      {"press \"/Canvas/Level 3 (", {"\"/Canvas/Level 3 (locked)\""}},
      {"press \"/Canvas/Pl", {"\"/Canvas/Play\""}},  // begun with a quote, closed with one
      {"press \"/Canvas/Pa", {"\"/Canvas/Panel"}},   // ... unless more names may follow inside it
      {"tree /Nowhere/", {}},
      {"press Pl", {"Play"}},  // bare names
      {"show Tw", {"Twin"}},   // two of that name, offered once
      {"call Probe.A", {"Probe.Add"}},
      {"tap Probe.Re", {"Probe.Reveal", "Probe.RevealLater"}},
      {"call /Manager Probe.Bu", {"Probe.Bump"}},
      {"watch Probe.cou", {"Probe.count"}},
      {"watch Probe.Ad", {"Probe.Adds"}},  // a class-wide value
      {"watch /Other Probe.lab", {"Probe.label"}},
      {"methods Prob", {"Probe"}},
      {"expect sho", {"shown"}},
      {"expect not hid", {"hidden"}},
      {"wait until not exi", {"exists"}},
      {"wait unt", {"until"}},
      {"expect field Probe.tar", {"Probe.target", "Probe.targets"}},
      {"expect field /Other Probe.pe", {"Probe.peer"}},
      {"expect scene Sec", {"Second"}},
      {"expect shown Lab", {"Label"}},
      {"expect store Lock", {"Lock1", "Lock2"}},
      {"set --any MyCurrentLevel_", {"MyCurrentLevel_First"}},
      {"scene Tu", {"Turntable"}},
      {"trace o", {"off", "on"}},
      {"buttons -", {"--all"}},
      {"input b", {"button"}},
      {"input pointer 1 2 h", {"held"}},
      {"help vol", {"volumes"}},
      {"tap @Probe.pee", {"@Probe.peer"}},
      {"press Play # a comm", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Complete(c.line).candidates, c.candidates) << c.line;
}

TEST_F(ConsoleCompletionTest, ALoneCandidateSaysWhetherTheWordIsFinished) {
  EXPECT_TRUE(Complete("press /Canvas/Pl").finished);   // a blank follows
  EXPECT_FALSE(Complete("press /Canvas/Pa").finished);  // it has children: a '/' may follow
  EXPECT_FALSE(Complete("call Prob").finished);         // "Probe." goes on
  // The dot is part of the candidate because `call` needs a method after the class; `methods Prob`
  // above gives plain `Probe`.
  EXPECT_EQ(Complete("call Prob").candidates, Words{"Probe."});
  // `press ` takes six characters, so the word starts at offset 6.
  EXPECT_EQ(Complete("press /Canvas/Le").start, 6u);
  EXPECT_EQ(Complete("press /Canvas/Le").word, "/Canvas/Le");
}

// The line editor splits words at blanks only, so that inside a quoted name with
// blanks it replaces just the end of the word.
TEST_F(ConsoleCompletionTest, TheEditorsMatchesReplaceItsOwnWord) {
  struct Case {
    std::string line;
    std::string editorWord;
    Words matches;
  };
  // With several candidates the first entry is their longest common start, followed by the
  // candidates: Panel and Play share /Canvas/P, and Probe.Reveal appears twice because it is both
  // the common start and a candidate. A lone candidate stands by itself. For the editor's word `3`
  // the match leaves out what was typed before the blank.
  const Case cases[] = {
      {"press /Canvas/Pl", "/Canvas/Pl", {"/Canvas/Play"}},
      {"press /Canvas/Le", "/Canvas/Le", {"\"/Canvas/Level 3 (locked)\""}},
      {"press \"/Canvas/Level 3", "3", {"3 (locked)\""}},
      {"press /Canvas/P", "/Canvas/P", {"/Canvas/P", "/Canvas/Panel", "/Canvas/Play"}},
      {"tap Probe.Re", "Probe.Re", {"Probe.Reveal", "Probe.Reveal", "Probe.RevealLater"}},
      {"press /Nowhere", "/Nowhere", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConsoleCompletion::EditorMatches(Complete(c.line), c.editorWord), c.matches) << c.line;
}

}  // namespace
}  // namespace cb
