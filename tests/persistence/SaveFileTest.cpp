/*
 * Checks what ends up on disk and in memory when the save component starts, saves, deletes its
 * files or meets a damaged save. A test puts files into a fresh data folder, or leaves it empty,
 * then calls start(), which loads the scene and runs one frame, and compares the record in
 * `valores`, the raw file text and the log. Two files matter: test-save.json holds the record and
 * test-save.data is the marker that separates a first run from a later one. The log is global, so
 * a test that counts messages after a second step clears it in between. Expected file texts are
 * built by hand in the helpers below, so they do not depend on the code that writes the files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "persistence/DesabledLoad.h"
#include "persistence/PersistenceTestSupport.h"
#include "platform/reflect/TypeRegistry.h"
#include "shop/CardShop.h"
#include "shop/ShopSistem.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

using testing_support::PersistenceTest;

// The save file as the game lays it out: members in declaration order, four spaces of indent.
std::string layout(const std::vector<std::pair<std::string, std::string>>& members) {
  // Values go in verbatim, so a caller passes finished JSON text. The last member gets no comma,
  // and the file ends with a newline after the brace.
  std::string text = "{\n";
  for (size_t i = 0; i < members.size(); ++i)
    text +=
        "    \"" + members[i].first + "\": " + members[i].second + (i + 1 < members.size() ? ",\n" : "\n");
  return text + "}\n";
}

// The first bracket has no indent because layout() sets it right after the member name, while
// entries sit at eight spaces and the closing bracket at four. A count of 0 would still give a
// line break between the brackets, which is why the empty card list is passed as "[]" instead.
std::string flagArray(size_t count, bool value = false) {
  std::string text = "[\n";
  for (size_t i = 0; i < count; ++i)
    text += std::string("        ") + (value ? "true" : "false") + (i + 1 < count ? ",\n" : "\n");
  return text + "    ]";
}

// The exact MS-NRBF stream of the marker: one BinaryFormatterInPersist with firstBeginGame true.
std::string markerBytes() {
  std::string b;
  // Little-endian, lowest byte first: 2 becomes 02 00 00 00. The cast to unsigned comes before the
  // shift so that -1 gives four FF bytes.
  auto i32 = [&](int32_t v) {
    for (int k = 0; k < 4; ++k) b += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
  };
  // A string is its length followed by its bytes, so "firstBeginGame" starts with 0x0E for 14.
  // From 128 on the format needs a second length byte, which this helper does not produce.
  auto str = [&](const std::string& s) {
    b += static_cast<char>(s.size());  // every string here is shorter than 128 bytes
    b += s;
  };
  // Zero bytes are appended as single characters; appended as a string literal, a zero byte would
  // count as the terminator and add nothing.
  b += '\x00';  // stream header: root 1, header -1, version 1.0
  i32(1);
  i32(-1);
  i32(1);
  i32(0);
  b += '\x0C';  // library 2
  i32(2);
  str("Barnslide, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
  b += '\x05';  // class with members and types, object 1
  // This id has to match the root id 1 in the header, which is how a reader finds the top object.
  i32(1);
  str("BinaryFormatterInPersist");
  i32(1);
  str("firstBeginGame");
  b += '\x00';  // primitive
  b += '\x01';  // boolean
  // Refers back to the library record with id 2 above.
  i32(2);
  b += '\x01';  // true
  b += '\x0B';  // message end
  return b;
}

// Runs an operation by its name through the type information, with a default argument, so the
// tests also cover that the name is registered.
bool invoke(Component& component, const std::string& operation) {
  return component.typeInfo()->invoke(component, operation, OpArg{});
}

TEST_F(PersistenceTest, FirstStartWritesTheMarkerAndANewSaveInTheFileLayout) {
  JsonLoad& save = start();
  // The flag reads the other way round from its name: it is false on the run that finds no marker
  // and true once the marker was there at the start.
  EXPECT_FALSE(save.firstOpenApk);
  EXPECT_FALSE(save.blockStartLoad);
  EXPECT_EQ(read("test-save.data"), markerBytes());
  // musicActive and actualSkin come from the scene's starting values; the rest is a new save.
  EXPECT_EQ(read("test-save.json"), layout({{"sfxActive", "true"},
                                            {"musicActive", "true"},
                                            {"vibrationActive", "true"},
                                            {"shadowActive", "true"},
                                            {"actualLevel", "1"},
                                            {"actualCoins", "0"},
                                            {"actualSkin", "2"},
                                            {"dificuty", "0"},
                                            {"valorCoinsEqualPriceSkin", "false"},
                                            {"skinPurchase", flagArray(50)},
                                            {"whatCardActiveInList", flagArray(50)},
                                            {"cardShopList", "[]"},
                                            {"socialMidias", flagArray(4)}}));
  EXPECT_EQ(Log::global().count("Arquivo Não existe"), 1);
  EXPECT_EQ(Log::global().count("Estou salvando em: " + saveFile()), 1);
}

TEST_F(PersistenceTest, SecondStartReadsBackWhatTheLoadingScreenSaved) {
  JsonLoad& first = start();
  first.valores.musicActive = false;  // the scene's starting value says true
  first.valores.actualCoins = 345;
  first.valores.actualLevel = 7;
  first.valores.dificuty = 1;
  first.valores.shadowActive = false;
  first.valores.skinPurchase[9] = true;
  first.valores.socialMidias[2] = true;
  SceneObject* loading = engine.find("Loading");
  ASSERT_NE(loading, nullptr);
  ASSERT_TRUE(invoke(*loading->getComponent<DesabledLoad>(), "SaveGame"));
  const std::string written = read("test-save.json");
  // From here the log counts cover the second start alone.
  Log::global().clear();

  // This replaces the scene, so `first` must not be read through any more; below, just its address
  // is compared.
  JsonLoad& second = start();
  EXPECT_NE(&second, &first);
  EXPECT_TRUE(second.firstOpenApk);
  EXPECT_FALSE(second.valores.musicActive);
  EXPECT_EQ(second.valores.actualCoins, 345);
  EXPECT_EQ(second.valores.actualLevel, 7);
  EXPECT_EQ(second.valores.dificuty, 1);
  EXPECT_FALSE(second.valores.shadowActive);
  EXPECT_TRUE(second.valores.sfxActive);
  EXPECT_TRUE(second.valores.skinPurchase[9]);
  EXPECT_TRUE(second.valores.socialMidias[2]);
  // Not changed above: the 2 is the scene's starting value, which went through the file with the
  // rest.
  EXPECT_EQ(second.valores.actualSkin, 2);
  EXPECT_EQ(Log::global().count("Arquivo Não existe"), 0);
  EXPECT_EQ(Log::global().count("Estou salvando em: " + saveFile()), 1) << "the load logs the save's words";
  EXPECT_EQ(read("test-save.json"), written) << "loading does not rewrite the file";
}

TEST_F(PersistenceTest, ChangesNotSavedBeforeASceneChangeAreLost) {
  // The 50 lives in memory alone. The second start reads the file that the first start wrote,
  // where the coins are 0.
  start().valores.actualCoins = 50;
  EXPECT_EQ(start().valores.actualCoins, 0);
}

// Flag array length in the file before loading, and the length expected after the next save.
// `inFile` must be at least 1, since the test sets the first and the last entry.
struct ArrayLengthCase {
  size_t inFile;
  size_t written;
};

class SaveArrayLengthTest : public PersistenceTest, public ::testing::WithParamInterface<ArrayLengthCase> {};

// The growth is not a plain fill up to 50: 49 entries stay 49, while 48 become 50. Longer arrays
// are not cut, so 60 stay 60.
TEST_P(SaveArrayLengthTest, ShortFlagArraysAreGrownOnlyAt48EntriesOrFewer) {
  const ArrayLengthCase c = GetParam();
  nlohmann::json file = {{"actualCoins", 12}};
  file["skinPurchase"] = std::vector<bool>(c.inFile, false);
  file["whatCardActiveInList"] = std::vector<bool>(c.inFile, false);
  file["skinPurchase"][0] = true;
  file["whatCardActiveInList"][c.inFile - 1] = true;
  writeMarker();
  write("test-save.json", file.dump());

  JsonLoad& save = start();
  // Loading leaves the length alone; the growth shows up in the file once SaveDados has run.
  EXPECT_EQ(save.valores.skinPurchase.size(), c.inFile) << "arrays take the file's length";
  ASSERT_TRUE(save.SaveDados());
  auto saved = nlohmann::json::parse(read("test-save.json"));
  ASSERT_EQ(saved["skinPurchase"].size(), c.written);
  ASSERT_EQ(saved["whatCardActiveInList"].size(), c.written);
  EXPECT_TRUE(saved["skinPurchase"][0].get<bool>()) << "the entries it had survive";
  EXPECT_TRUE(saved["whatCardActiveInList"][c.inFile - 1].get<bool>());
  for (size_t i = c.inFile; i < c.written; ++i) EXPECT_FALSE(saved["skinPurchase"][i].get<bool>());
  EXPECT_EQ(saved["actualCoins"], 12);
}

INSTANTIATE_TEST_SUITE_P(Lengths, SaveArrayLengthTest,
                         ::testing::Values(ArrayLengthCase{49, 49}, ArrayLengthCase{48, 50},
                                           ArrayLengthCase{3, 50}, ArrayLengthCase{50, 50},
                                           ArrayLengthCase{60, 60}));

TEST_F(PersistenceTest, ReadingReplacesTheWholeRecordAndIgnoresCardsAndUnknownMembers) {
  writeMarker();
  write("test-save.json",
        R"({"actualCoins": 9, "cardShopList": [{"instanceID": 1234}, "Shop/Card 3"], "petName": "Dolly",
            "socialMidias": [true, true]})");
  JsonLoad& save = start();
  EXPECT_EQ(save.valores.actualCoins, 9);
  EXPECT_TRUE(save.valores.cardShopList.empty());
  // Two entries in the file give two in memory; this array is not filled up to the four of a new
  // save.
  EXPECT_EQ(save.valores.socialMidias, (std::vector<bool>{true, true}));
  // Absent members take a new record's values, not the scene's starting ones.
  EXPECT_FALSE(save.valores.musicActive);
  EXPECT_EQ(save.valores.actualSkin, 0);
  EXPECT_FALSE(save.valores.sfxActive);
  // A record filled from a partial file differs from the one a first start writes, which has
  // actualLevel 1 and sfxActive true.
  EXPECT_EQ(save.valores.actualLevel, 0);
  EXPECT_EQ(save.valores.skinPurchase.size(), 50u);
  EXPECT_EQ(Log::global().count("The save file has members this game does not read: \"petName\""), 1)
      << "a member whose name was damaged would otherwise vanish without a word";
}

// Both pointers are kept as they are, so the texts must outlive the tests; that is why the nested
// text is a constant at namespace scope. `name` becomes part of the test name and may hold just
// letters and digits. `text` ends at its first zero byte.
struct CorruptCase {
  const char* name;
  const char* text;
};

// Sixty thousand levels of arrays in one member: parsed in full it would be walked by recursion
// until the stack ran out, at every start.
const std::string kDeeplyNestedSave =
    "{\"actualCoins\": " + std::string(60000, '[') + std::string(60000, ']') + "}";

class CorruptSaveTest : public PersistenceTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptSaveTest, IsKeptAsideAndANewSaveBegins) {
  writeMarker();
  write("test-save.json", GetParam().text);

  JsonLoad& save = start();
  EXPECT_EQ(save.valores.actualLevel, 1);
  EXPECT_EQ(save.valores.actualCoins, 0);
  EXPECT_TRUE(save.valores.sfxActive);
  EXPECT_EQ(nlohmann::json::parse(read("test-save.json"))["actualLevel"], 1) << "a new save was written";

  // The end of the kept file's name is not fixed, so it is searched for by its prefix. Exactly one
  // match is expected.
  std::vector<std::filesystem::path> kept;
  for (auto& entry : std::filesystem::directory_iterator(dataDir))
    if (entry.path().filename().string().starts_with("test-save.json.corrupt-")) kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(read(kept[0].filename().string()), GetParam().text) << "the player's file is kept byte for byte";

  // One error in all, and it must name the kept file so that the player's data can be found again.
  int errors = 0;
  for (const auto& line : Log::global().lines())
    if (line.level == LogLevel::Error) {
      ++errors;
      EXPECT_NE(line.text.find(kept[0].filename().string()), std::string::npos) << line.text;
    }
  EXPECT_EQ(errors, 1);
}

// Several texts are valid JSON and fail on their values: 3000000000 is past the 2147483647 of a
// 32-bit int, 18446744073709551615 would turn into -1 as a signed 64-bit number, and 12.5 would
// lose its fraction. The 1 in the flag array is a number, not a boolean.
INSTANTIATE_TEST_SUITE_P(
    Files, CorruptSaveTest,
    ::testing::Values(CorruptCase{"Garbage", "\x01\x02 this is not a save \xff"},
                      CorruptCase{"TruncatedJson", "{\n    \"sfxActive\": true,\n    \"actualCo"},
                      CorruptCase{"WrongMemberType", R"({"actualCoins": "lots"})"},
                      CorruptCase{"WrongArrayEntry", R"({"skinPurchase": [true, 1]})"},
                      CorruptCase{"OutOfRangeNumber", R"({"actualLevel": 3000000000})"},
                      CorruptCase{"HugeUnsignedNumber", R"({"actualCoins": 18446744073709551615})"},
                      CorruptCase{"FractionalNumber", R"({"actualCoins": 12.5})"},
                      CorruptCase{"NotAnObject", "[true, false]"}, CorruptCase{"Empty", ""},
                      CorruptCase{"DeeplyNested", kDeeplyNestedSave.c_str()}),
    [](const ::testing::TestParamInfo<CorruptCase>& param) { return std::string(param.param.name); });

class InterruptedSaveTest : public PersistenceTest, public ::testing::WithParamInterface<WriteStep> {};

TEST_P(InterruptedSaveTest, LeavesThePreviousSaveIntactAndIsNotReportedAsDone) {
  JsonLoad& save = start();
  const std::string before = read("test-save.json");
  // Set after start(), so the first save succeeds and there is an earlier file to protect.
  // Matching on the name leaves writes of other files untouched.
  storage().setFaultInjector(
      [](WriteStep step, std::string_view name) { return step == GetParam() && name == "test-save.json"; });
  save.valores.actualCoins = 999;
  Log::global().clear();
  EXPECT_FALSE(save.SaveDados());
  EXPECT_EQ(read("test-save.json"), before);
  EXPECT_EQ(Log::global().count("Estou salvando em: " + saveFile()), 0);
  EXPECT_TRUE(Log::global().contains("could not be written"));
  storage().setFaultInjector(nullptr);
  // The 999 never reached the disk, so the next start finds the 0 of the first save.
  EXPECT_EQ(start().valores.actualCoins, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, InterruptedSaveTest,
                         ::testing::Values(WriteStep::CreateTemporary, WriteStep::Write, WriteStep::Sync,
                                           WriteStep::Rename));

TEST_F(PersistenceTest, DeleteArchivesRemovesBothFilesAndKeepsTheRecord) {
  JsonLoad& save = start();
  save.valores.actualCoins = 31;
  Log::global().clear();
  ASSERT_TRUE(invoke(save, "DeleteArchives"));
  EXPECT_FALSE(std::filesystem::exists(file("test-save.json")));
  EXPECT_FALSE(std::filesystem::exists(file("test-save.data")));
  EXPECT_EQ(save.valores.actualCoins, 31);
  EXPECT_EQ(Log::global().count("Você deletou o arquivo: " + saveFile()), 1);

  JsonLoad& next = start();
  // With the marker deleted the next start counts as a first run again, and the cleared log shows
  // its message once.
  EXPECT_EQ(Log::global().count("Arquivo Não existe"), 1);
  EXPECT_EQ(next.valores.actualCoins, 0);
  EXPECT_TRUE(std::filesystem::exists(file("test-save.json")));
}

TEST_F(PersistenceTest, ASaveFoundOnAFirstRunIsLoaded) {
  write("test-save.json", R"({"actualCoins": 42, "actualLevel": 3})");
  JsonLoad& save = start();
  EXPECT_FALSE(save.firstOpenApk);
  // The message is about the marker, not the save: it appears here although a save exists, and is
  // absent in the next test, where the save is missing and the marker is there.
  EXPECT_EQ(Log::global().count("Arquivo Não existe"), 1);
  EXPECT_EQ(save.valores.actualCoins, 42);
  EXPECT_EQ(save.valores.actualLevel, 3);
  EXPECT_EQ(read("test-save.data"), markerBytes());
  EXPECT_EQ(read("test-save.json"), R"({"actualCoins": 42, "actualLevel": 3})");
}

TEST_F(PersistenceTest, AMissingSaveWithTheMarkerPresentMakesANewSaveAndLeavesTheMarker) {
  // The marker counts by being present; its content is neither checked nor repaired.
  write("test-save.data", "any bytes at all");
  JsonLoad& save = start();
  EXPECT_TRUE(save.firstOpenApk);
  EXPECT_EQ(Log::global().count("Arquivo Não existe"), 0);
  EXPECT_EQ(read("test-save.data"), "any bytes at all");
  EXPECT_EQ(nlohmann::json::parse(read("test-save.json"))["actualLevel"], 1);
}

TEST_F(PersistenceTest, PendingCardNotificationFollowsTheFlagArray) {
  JsonLoad& save = start();
  // Set by hand to show that the call works the value out afresh from the flags: with none set it
  // falls back to false.
  save.valores.valorCoinsEqualPriceSkin = true;
  save.NotificationCardActiveBoolValorCoinsEquals();
  EXPECT_FALSE(save.valores.valorCoinsEqualPriceSkin);
  // The last of the 50 slots, so a scan that stopped early would miss it.
  save.valores.whatCardActiveInList[49] = true;
  save.NotificationCardActiveBoolValorCoinsEquals();
  EXPECT_TRUE(save.valores.valorCoinsEqualPriceSkin);
  // Clearing the flags also drops the pending notification, without another call to recompute it.
  save.valores.ZeroArrayWhatCardActive();
  EXPECT_FALSE(save.valores.valorCoinsEqualPriceSkin);
  EXPECT_EQ(save.valores.whatCardActiveInList, std::vector<bool>(50, false));
}

TEST_F(PersistenceTest, CardListStaysEmptyWithoutAHud) {
  JsonLoad& save = start();
  save.valores.whatCardActiveInList[0] = true;
  save.valores.RecalculedList();
  EXPECT_TRUE(save.valores.cardShopList.empty());
}

TEST_F(PersistenceTest, CardListTakesThePendingCardsOfTheShopInSkinOrder) {
  JsonLoad& save = start();
  Scene& scene = engine.activeScene();
  scene.createObject("HUD").addComponent<UIManager>();
  SceneObject& shopObject = scene.createObject("Shop");
  auto& shop = shopObject.addComponent<ShopSistem>();
  // A card's position in cardShop is its skin number, so flags 1 and 2 pick the second and third
  // cards. Flag 7 lies past the three cards and is skipped.
  for (int i = 0; i < 3; ++i)
    shop.cardShop.push_back(&shopObject.createChild("Card " + std::to_string(i)).addComponent<CardShop>());
  save.valores.whatCardActiveInList[1] = true;
  save.valores.whatCardActiveInList[2] = true;
  save.valores.whatCardActiveInList[7] = true;  // no card of skin 7 in this shop
  save.valores.RecalculedList();
  ASSERT_EQ(save.valores.cardShopList.size(), 2u);
  EXPECT_EQ(save.valores.cardShopList[0].get(), shop.cardShop[1].get());
  EXPECT_EQ(save.valores.cardShopList[1].get(), shop.cardShop[2].get());
  ASSERT_TRUE(save.SaveDados());
  // Cards are saved as their object's path in the scene. Reading a save ignores this member, so
  // the list has to be rebuilt after a load.
  EXPECT_EQ(nlohmann::json::parse(read("test-save.json"))["cardShopList"],
            nlohmann::json::array({"Shop/Card 1", "Shop/Card 2"}));
}

}  // namespace
}  // namespace barn
