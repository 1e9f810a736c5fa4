/*
 * Maps a placement to its text or its position by scanning one constant table from the front. Both
 * functions depend on that table alone: a value without a row gives "" from one and -1 from the
 * other, and a row inserted in the middle moves the ordinal of those after it.
 */
#include "ads/ADType.h"

#include <iterator>

namespace {
struct Entry {
  ADType type;
  const char* name;
};
// Declaration order: the placements as they were introduced (1008 came after 1004's twin), then the
// interstitial twins in id order.
constexpr Entry kTypes[] = {
    {ADType::Respawn, "Respawn"},
    {ADType::AddPower, "AddPower"},
    {ADType::WheelMul, "WheelMul"},
    {ADType::FLOATBOX_Token, "FLOATBOX_Token"},
    {ADType::FLOATBOX_Dollar, "FLOATBOX_Dollar"},
    {ADType::RedeemToken, "RedeemToken"},
    {ADType::RedeemAd, "RedeemAd"},
    {ADType::SpLevelAgain, "SpLevelAgain"},
    {ADType::OnlineReward, "OnlineReward"},
    {ADType::Sign, "Sign"},
    {ADType::GameRewardDouble, "GameRewardDouble"},
    {ADType::RespawnInter, "RespawnInter"},
    {ADType::AddPowerInter, "AddPowerInter"},
    {ADType::WheelMulInter, "WheelMulInter"},
    {ADType::FLOATBOX_Token_Inter, "FLOATBOX_Token_Inter"},
    {ADType::RedeemTokenInter, "RedeemTokenInter"},
    {ADType::RedeemAdInter, "RedeemAdInter"},
    {ADType::SpLevelAgainInter, "SpLevelAgainInter"},
    {ADType::FLOATBOX_Dollar_Inter, "FLOATBOX_Dollar_Inter"},
    {ADType::OnlineRewardInter, "OnlineRewardInter"},
    {ADType::SignInter, "SignInter"},
    {ADType::GameRewardDoubleInter, "GameRewardDoubleInter"},
    {ADType::Redeem_B_Inter, "Redeem_B_Inter"},
    {ADType::Level_B_Inter, "Level_B_Inter"},
};
}  // namespace

std::string ADTypeName(ADType t) {
  // Matches on the stored value because the ids leave gaps (1011 is followed by 2001) and cannot
  // index the table.
  for (const Entry& e : kTypes)
    if (e.type == t) return e.name;
  return "";
}

int ADTypeOrdinal(ADType t) {
  // The index is the ordinal, so it need not follow the ids: FLOATBOX_Dollar (1008) gives 4,
  // RedeemToken (1005) gives 5.
  for (size_t i = 0; i < std::size(kTypes); ++i)
    if (kTypes[i].type == t) return static_cast<int>(i);
  return -1;
}
