/*
 * Keeps the player's save record: resets it, turns it into JSON and back, and rebuilds the list of
 * shop cards with a pending notification. The flags in whatCardActiveInList are the source and
 * cardShopList is derived from them, so RecalculedList has to run after the flags change or a
 * record is loaded. Reading goes through small helpers that leave a field alone when its member is
 * absent and throw when its type is wrong. FieldTraits uses the same two conversions for records
 * in content, so both kinds of record follow the same rules.
 */
#include "persistence/Valores.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/serialization/JsonReader.h"
#include "shop/CardShop.h"
#include "shop/ShopSistem.h"
#include "ui/UIManager.h"

namespace barn {

void Valores::ZeroAll() {
  sfxActive = true;
  vibrationActive = true;
  shadowActive = true;
  valorCoinsEqualPriceSkin = false;
  // Drops the card references only; flags still set in whatCardActiveInList bring the cards back
  // at the next RecalculedList.
  ZeroListCardShop();
  actualLevel = 1;
  actualCoins = 0;
  dificuty = 0;
  // Cleared in place, so the vector keeps whatever length it was loaded with.
  for (size_t i = 0; i < socialMidias.size(); ++i) socialMidias[i] = false;
}

void Valores::ZeroListCardShop() {
  cardShopList.clear();
}

// cardShopList is not touched here and still holds the old cards until it is cleared or rebuilt.
void Valores::ZeroArrayWhatCardActive() {
  for (size_t i = 0; i < whatCardActiveInList.size(); ++i) whatCardActiveInList[i] = false;
  valorCoinsEqualPriceSkin = false;
}

void Valores::RecalculedList() {
  // Emptied first so that repeated calls do not add a card twice; without a HUD the list stays
  // empty.
  ZeroListCardShop();
  UIManager* hud = UIManager::instance.get();
  if (!hud) return;
  // The shop's cards are ordered by skin number: card i belongs to skin i.
  if (ShopSistem* shop = ShopSistem::instance.get()) {
    const auto& cards = shop->cardShop;
    // Stops at the shorter of the two lists, since the flags usually outnumber the cards. With
    // flags 2 and 5 set and 12 cards, indices 0 to 11 are checked and cards[2] and cards[5] are
    // added.
    for (size_t i = 0; i < whatCardActiveInList.size() && i < cards.size(); ++i)
      if (whatCardActiveInList[i]) cardShopList.push_back(cards[i]);
  }
  if (cardShopList.empty()) {
    if (Animator* shopButton = hud->animShopButton.get()) {
      shopButton->setBool("ShopNot", false);
      shopButton->play("LevelComecoFase");
    }
  }
}

namespace {

nlohmann::ordered_json flags(const std::vector<bool>& values) {
  // Made an array explicitly: with no values it is written as [], where a default JSON value would
  // be null.
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (bool value : values) array.push_back(value);
  return array;
}

[[noreturn]] void wrongMember(const std::string& name, const char* expected, const nlohmann::json& value) {
  throw std::runtime_error("member \"" + name + "\": expected " + expected + ", found " + quoteJson(value));
}

// An absent member keeps the value already in `out`; a member that is present but null counts as
// the wrong type and throws.
void readBool(const nlohmann::json& json, const std::string& name, bool& out) {
  auto it = json.find(name);
  if (it == json.end()) return;
  if (!it->is_boolean()) wrongMember(name, "true or false", *it);
  out = it->get<bool>();
}

void readInt(const nlohmann::json& json, const std::string& name, int32_t& out) {
  auto it = json.find(name);
  if (it == json.end()) return;
  // A number with a fraction part is refused even when it is whole: 3 is accepted, 3.0 is not.
  if (!it->is_number_integer()) wrongMember(name, "a whole number", *it);
  // Numbers above the signed 64-bit range arrive unsigned; reading them signed would wrap.
  const bool inRange = it->is_number_unsigned()
                           ? it->get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                           : it->get<int64_t>() >= INT32_MIN && it->get<int64_t>() <= INT32_MAX;
  if (!inRange) wrongMember(name, "a 32-bit whole number", *it);
  out = static_cast<int32_t>(it->get<int64_t>());
}

// Fills a separate vector and moves it into `out` at the end, so a bad item leaves `out` as it
// was. The length is the file's: an array of 3 gives 3 flags, not the default number, so code that
// indexes the result must check its size.
void readFlags(const nlohmann::json& json, const std::string& name, std::vector<bool>& out) {
  auto it = json.find(name);
  if (it == json.end()) return;
  if (!it->is_array()) wrongMember(name, "an array of true/false", *it);
  std::vector<bool> values;
  values.reserve(it->size());
  for (size_t i = 0; i < it->size(); ++i) {
    const auto& item = (*it)[i];
    if (!item.is_boolean()) wrongMember(name + "[" + std::to_string(i) + "]", "true or false", item);
    values.push_back(item.get<bool>());
  }
  out = std::move(values);
}

}  // namespace

nlohmann::ordered_json Valores::toJson() const {
  // ordered_json keeps the order of insertion, so the order of these assignments is the order in
  // the file; plain nlohmann::json would sort the names.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["sfxActive"] = sfxActive;
  json["musicActive"] = musicActive;
  json["vibrationActive"] = vibrationActive;
  json["shadowActive"] = shadowActive;
  json["actualLevel"] = actualLevel;
  json["actualCoins"] = actualCoins;
  json["actualSkin"] = actualSkin;
  json["dificuty"] = dificuty;
  json["valorCoinsEqualPriceSkin"] = valorCoinsEqualPriceSkin;
  json["skinPurchase"] = flags(skinPurchase);
  json["whatCardActiveInList"] = flags(whatCardActiveInList);
  nlohmann::ordered_json cards = nlohmann::ordered_json::array();
  for (const auto& card : cardShopList)
    cards.push_back(card ? nlohmann::ordered_json(card->object().path()) : nullptr);
  json["cardShopList"] = std::move(cards);
  json["socialMidias"] = flags(socialMidias);
  return json;
}

Valores Valores::fromJson(const nlohmann::json& json) {
  if (!json.is_object())
    throw std::runtime_error("expected a JSON object, found " + std::string(json.type_name()));
  // Filled locally and returned only when every member has been read, so a throw hands the caller
  // no half-read record.
  Valores record;
  readBool(json, "sfxActive", record.sfxActive);
  readBool(json, "musicActive", record.musicActive);
  readBool(json, "vibrationActive", record.vibrationActive);
  readBool(json, "shadowActive", record.shadowActive);
  readInt(json, "actualLevel", record.actualLevel);
  readInt(json, "actualCoins", record.actualCoins);
  readInt(json, "actualSkin", record.actualSkin);
  readInt(json, "dificuty", record.dificuty);
  readBool(json, "valorCoinsEqualPriceSkin", record.valorCoinsEqualPriceSkin);
  readFlags(json, "skinPurchase", record.skinPurchase);
  readFlags(json, "whatCardActiveInList", record.whatCardActiveInList);
  // cardShopList is rebuilt from whatCardActiveInList before use: whatever the file holds there
  // is not read.
  readFlags(json, "socialMidias", record.socialMidias);
  // Members the game does not know stay allowed (the format may grow), but a name damaged by
  // one byte would lose its value silently: say which ones were passed over.
  static constexpr const char* kKnown[] = {"sfxActive",
                                           "musicActive",
                                           "vibrationActive",
                                           "shadowActive",
                                           "actualLevel",
                                           "actualCoins",
                                           "actualSkin",
                                           "dificuty",
                                           "valorCoinsEqualPriceSkin",
                                           "skinPurchase",
                                           "whatCardActiveInList",
                                           "cardShopList",
                                           "socialMidias"};
  std::string unknown;
  // cardShopList is in the known names although it is not read, because toJson writes it and each
  // normal save would otherwise be reported.
  for (const auto& [name, value] : json.items())
    if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown))
      unknown += (unknown.empty() ? "\"" : ", \"") + name + "\"";
  if (!unknown.empty()) log().warning("The save file has members this game does not read: " + unknown);
  return record;
}

void FieldTraits<Valores>::read(const JsonNode& v, FieldContext&, Valores& out) {
  try {
    // Replaces the whole record: members absent from the content get the fresh defaults, not what
    // `out` held before. On a throw the assignment does not happen.
    out = Valores::fromJson(v.json());
  } catch (const std::runtime_error& e) {
    v.fail(e.what());
  }
}

nlohmann::json FieldTraits<Valores>::write(const Valores& v) {
  // The two JSON types differ in how they store members, so the record crosses over as text; the
  // declaration order is lost on the way.
  return nlohmann::json::parse(v.toJson().dump());
}

}  // namespace barn
