#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/animation/AnimationSource.h"

namespace barn::animation_json {

// Small helpers shared by the clip and controller readers: each names the JSON field path
// ("tracks[2].keys[0].time") in its error.

std::string member(const std::string& where, std::string_view name);
std::string element(const std::string& where, size_t index);
std::string describeJson(const nlohmann::json& value);

void requireObject(const nlohmann::json& value, const std::string& where, const AnimationSource& source);
// Fails on any member not in `allowed`.
void allowOnly(const nlohmann::json& object, const std::string& where,
               std::initializer_list<std::string_view> allowed, const AnimationSource& source);
float readNumber(const nlohmann::json& value, const std::string& where, const AnimationSource& source);
bool readBool(const nlohmann::json& value, const std::string& where, const AnimationSource& source);
std::string readString(const nlohmann::json& value, const std::string& where, const AnimationSource& source);

}  // namespace barn::animation_json
