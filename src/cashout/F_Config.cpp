#include "cashout/F_Config.h"


#include "cashout/RedeemConfig.h"
#include "foundation/GameTools.h"
#include "ui/LanguageManager.h"

const std::vector<std::string> F_Config::names = {
    "Agus",     "Budi",      "Citra",    "Dewi",      "Eko",      "Fitri",   "Gilang",   "Hendra",  "Indah",
    "Joko",     "Kartika",   "Lestari",  "Made",      "Nanda",    "Oki",     "Putri",    "Rahmat",  "Sari",
    "Teguh",    "Umi",       "Wahyu",    "Yanti",     "Zaki",     "Ayu Lestari", "Bayu",  "Cahya",   "Dimas",
    "Endah",    "Fajar",     "Gita",     "Hadi",      "Intan",    "Jaya",    "Kurnia",   "Lukman",  "Mega",
    "Nur Aini", "Oktavia",   "Pratama",  "Rizky",     "Siti",     "Taufik",  "Utami",    "Vina",    "Wulan",
    "Yoga",     "Zahra",     "Ani Rahma", "Bambang",  "Cinta"};

const std::vector<std::string> F_Config::phones = {"Iphone12 pro",  "SamsungGalaxy Z Flip3", "SamsungGalaxy Z Fold3",
                                                   "vivo X60t Pro", "OPPOFind X3 Pro",       "XiaomiMIX 4"};

const std::vector<int> F_Config::redeems = {300, 1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000};

namespace {
// Only the first "{0}" is replaced; a text without one comes back unchanged.
std::string Fill(std::string text, const std::string& value) {
  const auto at = text.find("{0}");
  if (at != std::string::npos) text.replace(at, 3, value);
  return text;
}
std::string Text(const char* key) { return LanguageManager::Instance()->GetTextWithKey(key); }
}  // namespace

std::string F_Config::GetOneRedeemInfo() {
  // The first eight amounts (the last is never drawn), kept to those the player's own table offers.
  std::vector<int> offered;
  for (size_t i = 0; i + 1 < redeems.size(); ++i)
    for (const RedeemBean& b : RedeemConfig::GetConfig())
      if (b.in_amount == redeems[i]) {
        offered.push_back(redeems[i]);
        break;
      }
  const int amount = offered[GameTools::GetRandomByTween(0, static_cast<int>(offered.size()) - 1)];
  return Fill(Text(kRedeemNoticeKey), GameTools::FormatIndNum(amount));
}

std::string F_Config::GetOnePhoneRewardInfo() {
  const std::string& phone = phones[GameTools::GetRandomByTween(0, static_cast<int>(phones.size()) - 1)];
  return Fill(Text(kPhoneNoticeKey), phone);
}
