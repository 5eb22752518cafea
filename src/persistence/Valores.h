#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Ref.h"
#include "platform/reflect/Reflect.h"

namespace barn {

class CardShop;

// The player's lasting state: settings, purse, progress, difficulty, bought skins, pending shop
// notifications and the one-time social-network rewards. Saved as one JSON object whose members
// appear in the order they are declared here.
struct Valores {
  static constexpr size_t kSkinSlots = 50;
  static constexpr size_t kSocialSlots = 4;

  bool sfxActive = false;
  bool musicActive = false;  // stored and written back; nothing in the game reads it
  bool vibrationActive = false;
  bool shadowActive = false;  // false = battery saver: no shadows, 40 frames per second
  int32_t actualLevel = 0;
  int32_t actualCoins = 0;
  int32_t actualSkin = 0;
  int32_t dificuty = 0;  // 0 normal, 1 hard
  bool valorCoinsEqualPriceSkin = false;
  std::vector<bool> skinPurchase = std::vector<bool>(kSkinSlots, false);
  std::vector<bool> whatCardActiveInList = std::vector<bool>(kSkinSlots, false);
  // The shop cards whose notification is pending; rebuilt from whatCardActiveInList, never read
  // back from the file.
  std::vector<Ref<CardShop>> cardShopList;
  std::vector<bool> socialMidias = std::vector<bool>(kSocialSlots, false);

  // A new save: settings on, level 1, empty purse, normal mode, no reward paid, no card
  // pending. musicActive, actualSkin, skinPurchase and whatCardActiveInList stay as they are.
  void ZeroAll();
  void ZeroListCardShop();
  void ZeroArrayWhatCardActive();
  // Rebuilds cardShopList from whatCardActiveInList and the shop's cards (needs the HUD); with
  // no card pending the HUD's shop button drops its notification.
  void RecalculedList();

  // The JSON object of the save file, members in declaration order. A card is written as the
  // path of its scene object (null once the card is gone).
  nlohmann::ordered_json toJson() const;
  // A fresh record overwritten by every member present in `json`; absent members keep the fresh
  // values, unknown members are ignored, arrays take the file's length. Throws
  // std::runtime_error naming the member when the text is not an object or a member has the
  // wrong type.
  static Valores fromJson(const nlohmann::json& json);
};

// A record in content (a JsonLoad's starting values): the same members as the save file.
template <>
struct FieldTraits<Valores> {
  static void read(const JsonNode& v, FieldContext& c, Valores& out);
  static nlohmann::json write(const Valores& v);
};

}  // namespace barn
