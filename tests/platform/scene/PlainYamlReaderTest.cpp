/*
 * Holds a narrow YAML reader to the general ones: where it takes a text, its tree must equal
 * theirs, and where it cannot, it must decline with an empty optional. One test walks the scene
 * folders on disk, a parameterised one runs short texts that carry the expected outcome, and the
 * last pins the nesting limit. Moving a text from one table to the other records a change in what
 * the reader covers.
 */
#include "platform/scene/PlainYamlReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scene/SceneFileError.h"
#include "platform/scene/SceneParser.h"

namespace cb::test {
namespace {

// Binary mode keeps carriage returns and bytes beyond ASCII as they are on disk, since both decide
// whether the plain reader declines. A file that cannot be opened comes back as an empty string,
// not as an error.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The cast matters where char is signed: the byte 0xC3 would then be -61 and not reach 0x80.
bool Ascii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Every scene file reads the same with the plain reader as with the general ones;
// the frozen copies kept for the benchmarks are all within its reach but for text
// beyond ASCII, so that a reader that starts to decline them is seen here.
TEST(PlainYamlReader, ReadsEverySceneFileAsTheGeneralReadersDo) {
  int read = 0;
  for (const char* folder : {"scenes", "bench/scenes"}) {
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(CELLBREAK_SOURCE_DIR) + "/" + folder)) {
      if (entry.path().extension() != ".yaml") continue;
      const std::string text = ReadText(entry.path());
      const std::optional<SceneValue> plain = ReadPlainYaml(text, SceneLimits().maxDepth);
      if (plain) {
        ++read;
        EXPECT_TRUE(*plain == ReadYamlWithGeneralReaders(text, entry.path().string())) << entry.path();
      } else {
        // A decline fails the test just for an ASCII file under bench/scenes; a file under scenes
        // may use YAML that the plain reader leaves to the others.
        EXPECT_FALSE(std::string_view(folder) == "bench/scenes" && Ascii(text)) << "declined: " << entry.path();
      }
    }
  }
  // Without a floor the test would pass even if the reader declined every file under scenes and
  // the other folder were empty.
  EXPECT_GT(read, 100);
}

struct Reading {
  const char* name;
  std::string text;
  bool read;  // by the plain reader; otherwise declined
};

void PrintTo(const Reading& c, std::ostream* os) { *os << c.name; }

class PlainYamlReadings : public ::testing::TestWithParam<Reading> {};
// Makes the case name the end of the test's name, so names must be unique within one instantiation
// and free of blanks and punctuation.
std::string NameOf(const ::testing::TestParamInfo<Reading>& info) { return info.param.name; }

// Read: the same tree and marks as the general readers give. Declined: those
// readers take the text, and give their reading or their message.
TEST_P(PlainYamlReadings, ReadAsTheGeneralReadersDoOrDecline) {
  const Reading& c = GetParam();
  const std::optional<SceneValue> plain = ReadPlainYaml(c.text, SceneLimits().maxDepth);
  // Reading a text that should be declined fails too, so a reader that learns more has to have its
  // cases moved.
  ASSERT_EQ(plain.has_value(), c.read);
  if (plain) {
    EXPECT_TRUE(*plain == ReadYamlWithGeneralReaders(c.text, "t.yaml"));
  }
}

// Several texts lie near the edge of what is taken: x#2 keeps its hash because no blank stands
// before it, the doubled quote in 'it''s' stands for one, and nul is text while null is not.
INSTANTIATE_TEST_SUITE_P(
    Read, PlainYamlReadings,
    ::testing::Values(
        Reading{"Empty", "", true}, Reading{"OnlyComments", "# a\n  # b\n\n", true},
        Reading{"NestedBlocks",
                "objects:\n  - name: A   # a comment\n    position: [0, 1, -2.5]\n    children:\n"
                "      - name: B\n        components: [{class: Text, text: \"Hi, you\"}]\n  - name: C\n",
                true},
        Reading{"IndentlessSequence", "a:\n- x\n- y: 1\n  z: 2\nb: 3\n", true},
        Reading{"LeftOutValuesAtTheNextToken", "a:\n  # note\nb: 1\nc:\n  - \n  -\n  - d\ne: [x]\n", true},
        Reading{"ValueOnTheNextLine", "a:\n  text\nb:\n  [1, 2]\n", true},
        Reading{"FlowOverLines", "a: [{x: 1},  # first\n     {x: 2}\n   ]\nb: {c: d,\n  e: f}\n", true},
        Reading{"Quoted", "'a b': 'it''s'\n\"c\": \"x # y: z, [w]\"\nd: ['', \"\"]\n", true},
        Reading{"PlainText", "a: Panel (1)\nb: x#2 y\nc : -7\nd: -.5\ne: it's a, b]\nRecorder#2: {count: 1}\n", true},
        Reading{"Nulls", "a: ~\nb: null\nc: [Null, NULL]\nd: nul\n", true},
        Reading{"QuestionMarksQuotedOrInComments", "a: \"who?\"  # why?\n", true},
        Reading{"RootSequenceAndFlow", "- a\n-\n  - b\n- {c: d}\n", true}, Reading{"RootFlow", "[a, b]  # c\n", true},
        Reading{"DeeperRoot", "  a: 1\n  b:\n    c: 2\n", true},
        Reading{"ManyKeys",
                [] {
                  std::string text;
                  // Forty different keys, the counterpart of DuplicateKeyInALargeMap: a map must
                  // not be declined for its size.
                  for (int i = 0; i < 40; ++i) text += "k" + std::to_string(i) + ": " + std::to_string(i) + "\n";
                  return text;
                }(),
                true}),
    NameOf);

// The byte order mark is a literal of its own because a hex escape runs on over hex digits and
// would swallow the a after it. The anchor and the block scalar are valid YAML, so a decline does
// not mean that the text is wrong.
INSTANTIATE_TEST_SUITE_P(
    Declined, PlainYamlReadings,
    ::testing::Values(
        Reading{"Tab", "a:\tb\n", false}, Reading{"CarriageReturn", "a: b\r\n", false},
        Reading{"BeyondAscii", "a: \xc3\xa9\n", false},
        Reading{"ByteOrderMark",
                "\xEF\xBB\xBF"
                "a: b\n",
                false},
        Reading{"Anchor", "a: &x b\n", false}, Reading{"Alias", "a: *x\n", false}, Reading{"Tag", "a: !t b\n", false},
        Reading{"BlockScalar", "a: |\n  b\n", false}, Reading{"Escape", "a: \"b\\n\"\n", false},
        Reading{"PlainOverLines", "a: b\n  c\n", false}, Reading{"QuotedOverLines", "a: 'b\n  c'\n", false},
        Reading{"DuplicateKey", "a: 1\nb: 2\na: 3\n", false},
        Reading{"DuplicateKeyInALargeMap",
                [] {
                  std::string text;
                  // i % 39 runs from 0 to 38 and gives 0 again at i = 39, so the last line repeats
                  // k0, the key furthest from it.
                  for (int i = 0; i < 40; ++i) text += "k" + std::to_string(i % 39) + ": 1\n";
                  return text;
                }(),
                false},
        Reading{"DuplicateFlowKey", "a: {b: 1, b: 2}\n", false}, Reading{"QuestionMark", "a: who?\n", false},
        Reading{"ExplicitKey", "? a\n: b\n", false}, Reading{"LeftOutAtTheEnd", "a: 1\nb:\n", false},
        Reading{"DocumentStart", "---\na: 1\n", false}, Reading{"DocumentEnd", "a: 1\n...\n", false},
        Reading{"Directive", "%YAML 1.1\n---\na: 1\n", false}, Reading{"ColonInText", "a: b:c\n", false},
        Reading{"TwoValues", "a: b: c\n", false}, Reading{"SequenceOnTheKeyLine", "a: - b\n", false},
        Reading{"CompactNestedSequence", "- - a\n", false}, Reading{"EmptyFlowEntry", "a: [b, , c]\n", false},
        Reading{"TrailingComma", "a: [b, c, ]\n", false}, Reading{"PairInFlowSequence", "a: [b: c]\n", false},
        Reading{"FlowValueLeftOut", "a: {b: }\n", false}, Reading{"FlowKeyLeftOut", "a: {b}\n", false},
        Reading{"UnclosedFlow", "a: [b, c\n", false}, Reading{"FlowLineNotDeeper", "a: [b,\nc]\n", false},
        Reading{"NullKey", "~: a\n", false}, Reading{"FlowKey", "[a]: b\n", false},
        Reading{"BadIndent", "a:\n    b: 1\n  c: 2\n", false}, Reading{"KeyAfterSequence", "- a\nb: 1\n", false},
        Reading{"CommentWithoutBlank", "a: 'b'#c\n", false}, Reading{"TwoRoots", "[a]\n[b]\n", false}),
    NameOf);

// Collections nested deeper than the limit are left to the general readers, which refuse them.
TEST(PlainYamlReader, DeclinesNestingDeeperThanTheLimit) {
  // The root map counts: the maps holding a, b and c make three collections, exactly the limit,
  // and the one holding d in the next text is the fourth.
  EXPECT_TRUE(ReadPlainYaml("a: {b: {c: 1}}\n", 3).has_value());
  EXPECT_FALSE(ReadPlainYaml("a: {b: {c: {d: 1}}}\n", 3).has_value());
  SceneLimits limits;
  limits.maxDepth = 3;
  EXPECT_THROW(ReadYamlWithGeneralReaders("a: {b: {c: {d: 1}}}\n", "t.yaml", limits), SceneFileError);
}

}  // namespace
}  // namespace cb::test
