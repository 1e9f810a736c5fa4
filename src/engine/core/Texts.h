// Texts: the player-facing words and number style of the running game, for code below the text table.
//
// The text table lives in the game's UI layer; engine and platform screens (the stand-in video, the
// desktop cash-out screen) still show words and figures. The game installs one lookup when its table
// loads and sets the number style of its language; code here asks by key. With nothing installed (plain
// unit tests, tools) a lookup gives `fallback` and numbers use the Indonesian style: "." between
// thousands, "," before decimals. Main thread only, like the table itself.
#pragma once
#include <functional>
#include <string>

namespace engine {

class Texts {
 public:
  using Lookup = std::function<std::string(const std::string& key)>;  // "" when the key has no text

  // The game, when its table is ready (an empty lookup removes it).
  static void Install(Lookup lookup);
  // The text of `key` in the current language; `fallback` when no lookup is installed or it has none.
  static std::string Get(const std::string& key, const std::string& fallback);
  // Replaces "{0}", "{1}", ... with the arguments in order.
  static std::string Fill(std::string text, std::initializer_list<std::string> args);

  // The separators every figure a player sees uses: Indonesian "." / ",", English "," / ".".
  static void SetNumberStyle(char thousands, char decimal);
  static char ThousandsSeparator() { return thousands_; }
  static char DecimalSeparator() { return decimal_; }

 private:
  // One game per process shows one language; the UI layer owns what goes in here.
  static inline Lookup lookup_;
  static inline char thousands_ = '.';
  static inline char decimal_ = ',';
};

}  // namespace engine
