/*
 * Covers the data assets and the preference writer: copying one skin record into another, reading
 * authored assets through AssetStore, filling a preset field by field through the type registry,
 * and invoking the writer's operations by name. The asset tests register the game's types first,
 * because content is read by way of the registry. The preference tests run on PersistenceTest's
 * engine with a data folder of its own, so a key reads 0 until its operation has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_registration.h"
#include "persistence/BancoDeDados.h"
#include "persistence/PersistenceTestSupport.h"
#include "persistence/SOLogoHoofrun.h"
#include "persistence/SOPlayer.h"
#include "persistence/TimeTransistorSO.h"
#include "platform/audio/AudioClip.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace barn {
namespace {

using testing_support::PersistenceTest;

// The asset fields are compared by address, so the copy must share the same mesh, clips and
// templates and not duplicate them. The four volume and pitch values all differ, which exposes a
// copy that mixes up two fields.
TEST(SOPlayerTest, GetValorsTakesEverythingButTheSkinNumberEmptyFieldsIncluded) {
  Mesh mesh;
  Material material, vfx;
  AudioClip shock, win;
  ObjectTemplate back{ObjectDescription{}};
  SOPlayer from;
  from.numberSkin = 4;
  from.myMesh = &mesh;
  from.myMaterial = &material;
  from.shockPlay = &shock;
  from.volShockPlayer = 0.25f;
  from.PitShockPlayer = 1.5f;
  from.sfxWin = &win;
  from.volSfxWin = 0.75f;
  from.PitSfxWin = 0.5f;
  from.myVfx = &vfx;
  from.gopsBack = &back;
  // Set against a filled field in the receiver, this shows that an empty field overwrites too. A
  // copy that skipped nulls would leave the old trail in place.
  from.gotrTrail = nullptr;

  ObjectTemplate oldTrail{ObjectDescription{}};
  SOPlayer current;
  current.numberSkin = 99;
  current.gotrTrail = &oldTrail;
  // Copies from the argument into the object it is called on; the receiver keeps 99 and does not
  // take 4.
  current.GetValors(from);
  EXPECT_EQ(current.numberSkin, 99);
  EXPECT_EQ(current.myMesh, &mesh);
  EXPECT_EQ(current.myMaterial, &material);
  EXPECT_EQ(current.shockPlay, &shock);
  EXPECT_FLOAT_EQ(current.volShockPlayer, 0.25f);
  EXPECT_FLOAT_EQ(current.PitShockPlayer, 1.5f);
  EXPECT_EQ(current.sfxWin, &win);
  EXPECT_FLOAT_EQ(current.volSfxWin, 0.75f);
  EXPECT_FLOAT_EQ(current.PitSfxWin, 0.5f);
  EXPECT_EQ(current.myVfx, &vfx);
  EXPECT_EQ(current.gopsBack, &back);
  EXPECT_EQ(current.gotrTrail, nullptr);
}

// The game's own data assets, as the content folder authors them.
class GameDataAssetTest : public ::testing::Test {
 protected:
  // Runs before each test on the one global registry, so registerAllTypes has to tolerate repeated
  // calls when tests share a process.
  void SetUp() override {
    Log::global().setEcho(false);
    registerAllTypes(TypeRegistry::global());
  }
  // A member of the fixture, so each test reads the content through a store of its own.
  AssetStore store{BARNSLIDE_CONTENT_DIR};
};

TEST_F(GameDataAssetTest, ResetAllValorsClearsTheFortyCoinsAndLeavesTheContinueMark) {
  auto& progress = store.get<SOLogoHoofrun>("assets/SOLogoHoofrun.json");
  // The lengths are part of the check: 8 + 12 + 20 makes the forty coins, and a reset has to keep
  // each list's length as well as clear its flags.
  ASSERT_EQ(progress.countCoinslv1, std::vector<bool>(8, false));
  ASSERT_EQ(progress.countCoinslv2, std::vector<bool>(12, false));
  ASSERT_EQ(progress.countCoinslv3, std::vector<bool>(20, false));
  // Equal addresses mean that a second request returns the same object, so a change made through
  // one reference is seen through the other.
  EXPECT_EQ(&store.get<SOLogoHoofrun>("assets/SOLogoHoofrun.json"), &progress) << "loaded once, shared";

  progress.countCoinslv1.assign(8, true);
  progress.countCoinslv2.assign(12, true);
  progress.countCoinslv3.assign(20, true);
  // These three are set before the reset so that the checks below can show it leaves them alone.
  progress.boolNextLevel = true;
  progress.lockedLevel = 2;
  progress.activeLogo = true;
  progress.ResetAllValors();
  EXPECT_EQ(progress.countCoinslv1, std::vector<bool>(8, false));
  EXPECT_EQ(progress.countCoinslv2, std::vector<bool>(12, false));
  EXPECT_EQ(progress.countCoinslv3, std::vector<bool>(20, false));
  EXPECT_TRUE(progress.boolNextLevel);
  EXPECT_EQ(progress.lockedLevel, 2);
  EXPECT_TRUE(progress.activeLogo);
}

TEST_F(GameDataAssetTest, EverySkinHasItsNumberAndSounds) {
  for (int n = 0; n < 3; ++n) {
    // The number in the file name and the numberSkin inside the file have to agree, for 0, 1 and
    // 2.
    auto& skin = store.get<SOPlayer>("assets/skins/Skin" + std::to_string(n) + ".json");
    EXPECT_EQ(skin.numberSkin, n);
    EXPECT_NE(skin.shockPlay, nullptr);
    EXPECT_NE(skin.sfxWin, nullptr);
  }
  EXPECT_NE(store.get<SOPlayer>("assets/SOPlayer.json").shockPlay, nullptr);
}

TEST(TimeTransistorSOTest, ReadsItsPresetFromContent) {
  registerAllTypes(TypeRegistry::global());
  const TypeInfo* type = TypeRegistry::global().find("TimeTransistorSO");
  ASSERT_NE(type, nullptr);
  ASSERT_TRUE(type->isAsset());
  auto asset = type->createAsset();
  // The cast to a reference throws if the registered name creates some other type. The preset
  // lives inside asset, which has to stay in scope for as long as preset is used.
  auto& preset = dynamic_cast<TimeTransistorSO&>(*asset);
  // The fields read here are plain values with no references to objects or assets, so a context
  // that resolves everything to null is enough.
  struct NoContext : FieldContext {
    SceneObject* resolveObject(const JsonNode&) override { return nullptr; }
    Asset* resolveAsset(const JsonNode&, const std::type_info&) override { return nullptr; }
  } context;
  // Looks the field up by its registered name and lets that field's own reader convert the JSON,
  // the array and the colour text included.
  auto read = [&](const char* field, const nlohmann::json& value) {
    type->field(field)->read(preset, JsonNode(value, JsonOrigin{}, field), context);
  };
  read("rotation", nlohmann::json::array({50, -30, 0}));
  read("intecity", 0.6);
  read("color", "#ff8040");
  read("strength", 0.3);
  EXPECT_FLOAT_EQ(preset.rotation.x, 50);
  EXPECT_FLOAT_EQ(preset.rotation.y, -30);
  EXPECT_FLOAT_EQ(preset.intecity, 0.6f);
  // The middle pair of the colour text is hex 80, which is 128, so green becomes 128 / 255, about
  // 0.502.
  EXPECT_FLOAT_EQ(preset.color.g, 128 / 255.f);
  EXPECT_FLOAT_EQ(preset.strength, 0.3f);
}

// The operation's name and the key it writes often differ: CountBlock writes Block, and
// DeathPlayerA writes CDeathA.
struct PreferenceCase {
  const char* operation;
  const char* key;
};

class PreferenceKeyTest : public PersistenceTest, public ::testing::WithParamInterface<PreferenceCase> {};

TEST_P(PreferenceKeyTest, EachOperationWritesItsKeyToTheLastingStore) {
  start();
  auto* writer = engine.find("Preferences")->getComponent<BancoDeDados>();
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(storage().getInt(GetParam().key), 0) << "never written reads 0";
  ASSERT_TRUE(writer->typeInfo()->invoke(*writer, GetParam().operation, OpArg{37}));
  EXPECT_EQ(storage().getInt(GetParam().key), 37);
  EXPECT_EQ(storage().preferences().size(), 1u) << "only its own key";
  // A second Storage on the same folder has to find the value on disk while the first is still
  // open, so the write cannot wait for a shutdown.
  Storage reopened(dataDir);
  EXPECT_EQ(reopened.getInt(GetParam().key), 37) << "survives a restart";
}

// The operation doubles as the test's name, so each one has to be unique and made of letters and
// digits only, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Keys, PreferenceKeyTest,
    ::testing::Values(PreferenceCase{"Coins", "Coins"}, PreferenceCase{"Levels", "Levels"},
                      PreferenceCase{"CountBlock", "Block"}, PreferenceCase{"AnimalChoseChiken", "BuyChiken"},
                      PreferenceCase{"AnimalChoseLittleChick", "BuyLittleChick"},
                      PreferenceCase{"AnimalChoseCow", "BuyCow"}, PreferenceCase{"ChoseSkinpig", "SkinPig"},
                      PreferenceCase{"ChoseSkinLittleChick", "SkinLittleChick"},
                      PreferenceCase{"ChoseSkinChick", "SkinChick"},
                      PreferenceCase{"ChoseSkinCow", "SkinCow"}, PreferenceCase{"DeathPlayerA", "CDeathA"},
                      PreferenceCase{"DeathPlayerB", "CDeathB"}, PreferenceCase{"DeathPlayerC", "CDeathC"}),
    [](const ::testing::TestParamInfo<PreferenceCase>& param) { return std::string(param.param.operation); });

}  // namespace
}  // namespace barn
