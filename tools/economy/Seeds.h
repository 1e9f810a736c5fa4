// The economy report's session seeds: one per (run seed, player, day, session), never the same for two.
//
// The four numbers are packed into one 64-bit word (each in its own bits, so two different tuples give two
// different words) and the word goes through a bijective mixer (the splitmix64 finaliser: xor-shifts and
// odd multiplications, each invertible), so two different tuples never share a seed and neighbouring
// tuples get unrelated ones. The ranges are the options' own: the packing refuses anything outside them.
#pragma once
#include <cstdint>

namespace economy {

constexpr uint64_t kMaxRunSeed = (1ULL << 32) - 1;  // --seed
constexpr int kMaxPlayers = (1 << 17) - 1;          // player index within a group: 0..131071
constexpr int kMaxDays = (1 << 12) - 1;             // day index: 0..4095
constexpr int kMaxSessions = (1 << 3);              // session index: 0..7

constexpr uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// False when a number is out of its range (then `out` is untouched).
constexpr bool SessionSeed(uint64_t runSeed, int player, int day, int session, uint64_t& out) {
  if (runSeed > kMaxRunSeed || player < 0 || player > kMaxPlayers || day < 0 || day > kMaxDays || session < 0 ||
      session >= kMaxSessions)
    return false;
  const uint64_t packed = runSeed << 32 | static_cast<uint64_t>(player) << 15 | static_cast<uint64_t>(day) << 3 |
                          static_cast<uint64_t>(session);
  out = Mix(packed);
  return true;
}

}  // namespace economy
