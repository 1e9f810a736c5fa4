// The backend's side of the request signature: recomputes what a well-behaved client signs.
//
// Kept apart from the game's code on purpose: the reference backend checks the game against a second,
// independent reading of the rule (sorted names, form-style escaping, lower-cased, MD5, upper-case hex).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace admin {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Splits an application/x-www-form-urlencoded body into fields, in the order they came.
Fields ParseForm(const std::string& body);
// The form as the backend accepts it: every name made of letters, digits and underscore and given once,
// no value with a NUL byte or invalid UTF-8. Otherwise nullopt and `why` (one short line). Such a name
// rule keeps the signed text unambiguous: "af_id=abc" as a name would sign like a field af_id.
std::optional<Fields> ParseFormStrict(const std::string& body, std::string* why);
// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool ValidUtf8(std::string_view s);
// Percent-decoding with "+" as a space; malformed escapes stay as written.
std::string FormDecode(const std::string& s);
// The escaping the signature is computed over.
std::string SignEscape(const std::string& s);
// The names that are signed (every field but signature and app_key), in signing order.
std::vector<std::string> SignedNames(const Fields& fields);
// The expected signature of `fields` for this key and secret.
std::string ExpectedSignature(const Fields& fields, const std::string& appKey, const std::string& secret);
// True when the fields carry app_key == appKey and a signature equal to the expected one.
bool SignatureOk(const Fields& fields, const std::string& appKey, const std::string& secret);

}  // namespace admin
