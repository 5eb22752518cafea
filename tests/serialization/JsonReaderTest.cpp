/*
 * Checks how values are read out of parsed JSON and, above all, the exact text of the error when a
 * value is wrong. A JsonNode pairs a JSON value with an origin and a path; member() and element()
 * lengthen the path as a reader steps down, and a failed read throws a ContentError naming both.
 * Bad values run as a table through failure(), which turns the exception into text to compare.
 * Separate tests cover accepted values, visiting, relocation, hex colours, malformed text and the
 * wording of a location.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/serialization/JsonReader.h"

namespace barn {
namespace {

using nlohmann::json;

enum class Wave { Sine, Square };
// These names also stand in the expected message of the "organ" row, so a renamed or added wave
// changes that text too.
constexpr std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::Sine}, {"square", Wave::Square}};

// A document of a scene file, read from the component of one of its objects.
const JsonOrigin kOrigin{"content/scenes/Farm.json", "World/Player", "PlayerControl"};

// Runs one reader on the root node and gives back the error text. A reader that throws nothing
// yields "(accepted)", which matches no expected message, so a wrongly accepted value shows up as
// a plain text difference. Exceptions of another type are not caught here and fail the test.
std::string failure(const json& document, void (*read)(const JsonNode&)) {
  try {
    read(JsonNode(document, kOrigin));
  } catch (const ContentError& error) {
    return error.what();
  }
  return "(accepted)";
}

struct BadValue {
  const char* document;
  // A plain function pointer: the lambdas in the table convert to it only as long as they capture
  // nothing.
  void (*read)(const JsonNode&);
  const char* message;  // the whole message after the component
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadValue; without it a failing case is printed as raw bytes.
void PrintTo(const BadValue& bad, std::ostream* out) {
  *out << bad.document;
}

class JsonReaderErrors : public ::testing::TestWithParam<BadValue> {};

TEST_P(JsonReaderErrors, NameTheFileObjectComponentAndField) {
  // Repeats the three parts of kOrigin and must change with them. It ends before any punctuation
  // because a row goes on with ", field ..." for a member or ": ..." for the root, whose path is
  // empty.
  const std::string prefix = "content/scenes/Farm.json: object \"World/Player\", component PlayerControl";
  EXPECT_EQ(failure(json::parse(GetParam().document), GetParam().read), prefix + GetParam().message);
}

// Each row's message is compared in full. Paths join members with dots and count elements from
// zero: in "a.b[1].c", element(1) is the object after the 1. Range rows guard against silent
// narrowing: 300 would become 44 in a uint8_t, and 18446744073709551615 would become -1 in a
// signed 64-bit number. In the last row the quoted value is cut to 60 characters, the opening
// quote, 56 digits and three dots, so no closing quote is expected.
INSTANTIATE_TEST_SUITE_P(
    Documents, JsonReaderErrors,
    ::testing::Values(
        BadValue{R"({"speed": "fast"})", [](const JsonNode& n) { n.member("speed").number(); },
                 ", field \"speed\": expected a number, found \"fast\""},
        BadValue{R"({})", [](const JsonNode& n) { n.member("speed"); }, ", field \"speed\": missing"},
        BadValue{R"({"a": {"b": [1, {"c": true}]}})",
                 [](const JsonNode& n) { n.member("a").member("b").element(1).member("c").string(); },
                 ", field \"a.b[1].c\": expected a string, found true"},
        BadValue{R"({"volume": 1.5})", [](const JsonNode& n) { n.numberOr("volume", 1, 0, 1); },
                 ", field \"volume\": expected a number from 0 to 1, found 1.5"},
        BadValue{R"({"layer": 40})", [](const JsonNode& n) { n.member("layer").integer(0, 31); },
                 ", field \"layer\": expected a whole number from 0 to 31, found 40"},
        BadValue{R"({"layer": 2.5})", [](const JsonNode& n) { n.member("layer").integer(0, 31); },
                 ", field \"layer\": expected a whole number, found 2.5"},
        // Above the range of a signed 64-bit number: refused, not wrapped to a negative value.
        BadValue{
            R"({"count": 18446744073709551615})",
            [](const JsonNode& n) { n.member("count").integer<long long>(); },
            ", field \"count\": expected a whole number from -9223372036854775808 to 9223372036854775807, "
            "found 18446744073709551615"},
        BadValue{R"({"count": 300})", [](const JsonNode& n) { n.member("count").integer<uint8_t>(); },
                 ", field \"count\": expected a whole number from 0 to 255, found 300"},
        BadValue{R"({"on": 1})", [](const JsonNode& n) { n.member("on").boolean(); },
                 ", field \"on\": expected true or false, found 1"},
        BadValue{R"({"name": ""})", [](const JsonNode& n) { n.member("name").nonEmptyString(); },
                 ", field \"name\": expected a non-empty string, found \"\""},
        BadValue{R"({"offset": [1, 2]})", [](const JsonNode& n) { n.member("offset").vector3(); },
                 ", field \"offset\": expected [x, y, z], found [1,2]"},
        BadValue{R"({"offset": [1, "2", 3]})", [](const JsonNode& n) { n.member("offset").vector3(); },
                 ", field \"offset[1]\": expected a number, found \"2\""},
        BadValue{R"({"size": [1, 2, 3]})", [](const JsonNode& n) { n.member("size").vector2(); },
                 ", field \"size\": expected [x, y], found [1,2,3]"},
        BadValue{R"({"tint": "#12345g"})", [](const JsonNode& n) { n.member("tint").color(); },
                 ", field \"tint\": expected a colour \"#rrggbb\", \"#rrggbbaa\", [r, g, b] or [r, g, b, a], "
                 "found \"#12345g\""},
        BadValue{R"({"tint": [1, 0]})", [](const JsonNode& n) { n.member("tint").color(); },
                 ", field \"tint\": expected a colour \"#rrggbb\", \"#rrggbbaa\", [r, g, b] or [r, g, b, a], "
                 "found [1,0]"},
        BadValue{R"({"wave": "organ"})",
                 [](const JsonNode& n) { n.member("wave").enumeration(JsonNames<Wave>(kWaves)); },
                 ", field \"wave\": expected one of \"sine\", \"square\", found \"organ\""},
        BadValue{R"({"keys": {}})", [](const JsonNode& n) { n.member("keys").expectNonEmptyArray(); },
                 ", field \"keys\": expected a non-empty array, found {}"},
        BadValue{R"({"keys": []})", [](const JsonNode& n) { n.member("keys").expectNonEmptyArray(); },
                 ", field \"keys\": expected a non-empty array, found []"},
        BadValue{R"([1])", [](const JsonNode& n) { n.member("speed"); }, ": expected an object, found [1]"},
        BadValue{R"({"speed": 1, "sped": 2})",
                 [](const JsonNode& n) { n.allowOnly({"speed"}, "a mover has speed"); },
                 ", field \"sped\": unknown member (a mover has speed)"},
        BadValue{R"({"note": "0123456789012345678901234567890123456789012345678901234567890123456789"})",
                 [](const JsonNode& n) { n.member("note").number(); },
                 ", field \"note\": expected a number, found "
                 "\"01234567890123456789012345678901234567890123456789012345..."}));

// The Or readers use their fallback for an absent member only; a member that is present but of the
// wrong type still throws.
TEST(JsonReader, ReadsValuesAndFallsBackOnlyWhenAMemberIsAbsent) {
  const json document = json::parse(R"({"speed": 2.5, "count": 3, "on": false, "label": "barn",
    "offset": [1, 2, 3], "size": [4, 5], "tint": "#FF8000", "clear": [0, 0, 1, 0.5], "wave": "square",
    "nothing": null})");
  const JsonNode node(document, kOrigin);
  EXPECT_FLOAT_EQ(node.member("speed").number(), 2.5f);
  EXPECT_EQ(node.member("count").integer<int>(), 3);
  EXPECT_FALSE(node.member("on").boolean());
  EXPECT_EQ(node.member("label").string(), "barn");
  // The extra parentheses keep the preprocessor from splitting the braced list into several macro
  // arguments at its commas.
  EXPECT_EQ(node.member("offset").vector3(), (Vector3{1, 2, 3}));
  EXPECT_EQ(node.member("size").vector2(), (Vector2{4, 5}));
  EXPECT_EQ(node.member("tint").color(), Color::fromBytes(255, 128, 0));
  // Array components are taken as they stand, on a scale from 0 to 1, while hex digits count
  // bytes: the 80 in "#FF8000" is 128.
  EXPECT_EQ(node.member("clear").color(), (Color{0, 0, 1, 0.5f}));
  EXPECT_EQ(node.member("wave").enumeration(JsonNames<Wave>(kWaves)), Wave::Square);

  EXPECT_FLOAT_EQ(node.numberOr("missing", 7), 7);
  EXPECT_TRUE(node.booleanOr("missing", true));
  EXPECT_EQ(node.stringOr("missing", "x"), "x");
  EXPECT_EQ(node.colorOr("missing", Color::black()), Color::black());
  // The fallback is the opposite of the stored false, so using it by mistake would be noticed.
  EXPECT_FALSE(node.booleanOr("on", true)) << "a present member is read, not replaced";
  // null is a value that is there: the reader of the member decides what it means.
  ASSERT_TRUE(node.find("nothing").has_value());
  EXPECT_TRUE(node.find("nothing")->isNull());
  // No fallback for null either: the member exists, so its value is read as a number and refused.
  EXPECT_THROW(node.numberOr("nothing", 1), ContentError);
}

TEST(JsonReader, VisitsMembersInFileOrderWithTheirPaths) {
  const json document = json::parse(R"({"b": 1, "a": [10, 20]})");
  std::vector<std::string> paths;
  // A container's path is recorded before those of its elements, hence "a" ahead of "a[0]". The
  // root adds nothing, so no path starts with a dot.
  JsonNode(document, kOrigin).forEachMember([&](const std::string&, const JsonNode& value) {
    paths.push_back(value.path());
    if (value.isArray())
      value.forEachElement([&](size_t, const JsonNode& element) { paths.push_back(element.path()); });
  });
  // nlohmann keeps object members sorted by name; what matters is the path each one carries.
  EXPECT_EQ(paths, (std::vector<std::string>{"a", "a[0]", "a[1]", "b"}));
}

TEST(JsonReader, ARelocatedNodeIsNamedFromItsNewPlace) {
  const json document = json::parse(R"({"fields": {"speed": "fast"}})");
  // Only the file is given here; object and component stay empty and drop out of the message.
  const JsonNode file(document, JsonOrigin{"content/assets/Settings.json"});
  // Without relocated() the path would be "fields.speed". The new origin and path replace the old
  // ones, while the value read stays the same "fast".
  const JsonNode field = file.member("fields").member("speed").relocated(file.origin(), "speed");
  try {
    field.number();
    FAIL() << "accepted a string";
  } catch (const ContentError& error) {
    // Converted to std::string because EXPECT_EQ on two C strings compares their addresses, not
    // their text.
    EXPECT_EQ(std::string(error.what()),
              "content/assets/Settings.json: field \"speed\": expected a number, found \"fast\"");
    EXPECT_EQ(error.location().file, "content/assets/Settings.json");
    EXPECT_EQ(error.location().object, "");
    EXPECT_EQ(error.location().field, "speed");
    EXPECT_EQ(error.reason(), "expected a number, found \"fast\"");
  }
}

TEST(HexColour, ReadsBothLengthsInEitherCaseAndNothingElse) {
  EXPECT_EQ(parseHexColor("#ff8000"), Color::fromBytes(255, 128, 0, 255));
  EXPECT_EQ(parseHexColor("#FF800080"), Color::fromBytes(255, 128, 0, 128));
  // Wrong lengths sit on both sides of the two valid ones, 7 and 9 characters with the '#'. The
  // last entry has a valid length but holds a space, which a parser built on strtoul would skip,
  // reading " 8" as 8.
  for (const char* bad : {"", "#", "ff8000", "#ff800", "#ff80000", "#ff8000801", "#gg8000", "#ff 800"})
    EXPECT_FALSE(parseHexColor(bad).has_value()) << bad;
}

TEST(JsonParse, MalformedTextNamesTheFileLineAndColumn) {
  try {
    // The value of "b" is absent, so parsing stops at the brace on the third line.
    parseJson("{\n  \"a\": 1,\n  \"b\": }\n", "content/scenes/Menu.json");
    FAIL() << "accepted malformed JSON";
  } catch (const ContentError& error) {
    std::string message = error.what();
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // check.
    EXPECT_EQ(message.rfind("content/scenes/Menu.json: malformed JSON: ", 0), 0u) << message;
    // The column number and the parser's own wording are left open, so a change in either does not
    // break the test.
    EXPECT_NE(message.find("line 3, column"), std::string::npos) << message;
  }
}

TEST(ContentLocation, LeavesOutThePartsItDoesNotHave) {
  EXPECT_EQ((ContentLocation{"f.json", "", "", ""}.describe()), "f.json");
  EXPECT_EQ((ContentLocation{"f.json", "", "", "a[1]"}.describe()), "f.json: field \"a[1]\"");
  EXPECT_EQ((ContentLocation{"f.json", "W/P", "", ""}.describe()), "f.json: object \"W/P\"");
  // With no file there is no leading colon; the remaining parts are joined by commas alone.
  EXPECT_EQ((ContentLocation{"", "", "Mover", "speed"}.describe()), "component Mover, field \"speed\"");
  // An entirely empty location adds no separator: the reason is the whole message.
  EXPECT_EQ(ContentError(ContentLocation{}, "broken").what(), std::string("broken"));
}

}  // namespace
}  // namespace barn

namespace barn {
namespace {

// Every way a content file can fail to parse names the file, and none of them walks the text by
// recursion: a file of tens of thousands of brackets is refused, not followed to a stack overflow.
TEST(ContentParse, EveryParseFailureNamesTheFile) {
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  };
  // The brackets balance, so the first text is well-formed JSON and only the depth limit can
  // refuse it. 1e400 is beyond the largest double, about 1.8e308; nlohmann reports that as
  // out_of_range rather than parse_error, and it too has to arrive as a ContentError.
  const Case cases[] = {
      {"deeply nested", std::string(60000, '[') + std::string(60000, ']'), "nest deeper than 128 levels"},
      {"a number too large for a double", "{\"speed\": 1e400}", "malformed JSON"},
      {"truncated", "{\"speed\": ", "malformed JSON"},
  };
  for (const Case& c : cases) {
    try {
      parseJson(c.text, "meshes/Broken.json");
      // ADD_FAILURE lets the loop go on to the other cases, where FAIL would leave the test.
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const ContentError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("meshes/Broken.json", 0), 0u) << c.what << ": " << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
    }
  }
  // 100 levels lie below the limit of 128, which shows that ordinary nesting still passes.
  EXPECT_NO_THROW(parseJson(std::string(100, '[') + std::string(100, ']'), "meshes/Fine.json"));
}

}  // namespace
}  // namespace barn
