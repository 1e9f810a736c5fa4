// The economy report's records and the report built from them.
//
// A run (or one shard of it) writes DIR/records.jsonl: a "run" line (what the run is: its options, the
// build, the content, the settings and the tier tables; and which shard K of N this is), then for each of
// its players in id order a "player" line, one "day" line per day played and one "cashout" line per
// confirmed cash-out, and an "end" line. Merge reads any set of such folders, checks that they are the
// shards of one run, each once and all of them, and streams the players in id order into the summary and
// the CSV files: the report is the same whichever way the players were split.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace economy {

constexpr const char* kRecordsFile = "records.jsonl";

// Reads the shards' records in `dirs` and writes OUT/economy.json, OUT/economy.html, OUT/player_days.csv
// and OUT/cashouts.csv. False with one line in `error` when the folders are not the complete shards of
// one run. `failed` is the number of players left out of the figures.
bool Merge(const std::vector<std::string>& dirs, const std::string& out, int& failed, std::string& error);

}  // namespace economy
