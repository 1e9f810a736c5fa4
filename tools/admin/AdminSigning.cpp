/*
 * Turns form-encoded bodies into ordered name/value fields and checks the MD5 signature they
 * carry. A body goes through ParseForm, or through ParseFormStrict where malformed input must be
 * refused with a reason, and the decoded fields then go to SignatureOk, which recomputes the
 * signature with ExpectedSignature and compares. Fields must be passed on decoded, since signing
 * applies its own escaping. The functions share no state.
 */
#include "admin/AdminSigning.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>

namespace admin {

// Decodes in a single pass, so "%2541" becomes "%41" and not "A". A percent sign without two hex
// digits after it is kept as it stands: "100%" comes back unchanged.
std::string FormDecode(const std::string& s) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Splits before decoding, so an escaped & or = stays inside its name or value. Only the first =
// separates: "a=b=c" gives a with "b=c". A piece without = gets an empty value, empty pieces are
// dropped, and repeated names are kept in order.
Fields ParseForm(const std::string& body) {
  Fields out;
  size_t pos = 0;
  // pos may equal the size after a trailing &; that round yields an empty piece. The last round
  // sets pos to size + 1, which ends the loop.
  while (pos <= body.size()) {
    size_t amp = body.find('&', pos);
    if (amp == std::string::npos) amp = body.size();
    std::string pair = body.substr(pos, amp - pos);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      if (eq == std::string::npos)
        out.emplace_back(FormDecode(pair), "");
      else
        out.emplace_back(FormDecode(pair.substr(0, eq)), FormDecode(pair.substr(eq + 1)));
    }
    pos = amp + 1;
  }
  return out;
}

bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Refuses code points written in more bytes than they need, surrogates, and values above
    // 0x10FFFF. E0 80 80, for example, decodes to 0, below the 0x800 where three bytes begin.
    // Two-byte forms need no such test because their lead byte starts at C2, which already means
    // 0x80 or more.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

// Stops at the first fault, returning nullopt and filling why if it is given; on success why is
// left untouched. Names are compared after decoding, so "a%62" and "ab" count as the same field.
// The messages quote a name only once its characters have passed.
std::optional<Fields> ParseFormStrict(const std::string& body, std::string* why) {
  auto refuse = [why](const std::string& w) -> std::optional<Fields> {
    if (why) *why = w;
    return std::nullopt;
  };
  Fields fields = ParseForm(body);
  std::set<std::string> seen;
  for (const auto& [name, value] : fields) {
    if (name.empty()) return refuse("a field without a name");
    for (unsigned char c : name)
      if (!(std::isalnum(c) && c < 128) && c != '_') return refuse("a field name outside letters, digits and underscore");
    if (!seen.insert(name).second) return refuse("field " + name + " given twice");
    if (value.find('\0') != std::string::npos) return refuse("field " + name + " holds a NUL byte");
    if (!ValidUtf8(value)) return refuse("field " + name + " is not UTF-8");
  }
  return fields;
}

std::string SignEscape(const std::string& s) {
  // Everything outside letters, digits and - _ . ~ ( ) * is escaped, with lower-case hex.
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    bool keep = std::isalnum(c) || std::strchr("-_.~()*", c) != nullptr;
    // strchr also matches the terminating zero of its list, so without this line a NUL byte would
    // be kept instead of becoming %00.
    if (c == 0) keep = false;
    if (c == ' ') {
      out += "%20";
    } else if (keep && c < 128) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Picks and orders names by the same rule as ExpectedSignature, so the two must change together.
std::vector<std::string> SignedNames(const Fields& fields) {
  std::vector<std::string> names;
  for (auto& [k, v] : fields)
    if (k != "signature" && k != "app_key") names.push_back(k);
  std::stable_sort(names.begin(), names.end());
  return names;
}

// Fields b=2, a="x y" and an empty c give "a=x%20y&b=2&c&app_key=" followed by the key and the
// secret; an empty value loses its = as well. The whole text, key and secret included, is
// lower-cased before hashing, and the digest is returned as upper-case hex.
std::string ExpectedSignature(const Fields& fields, const std::string& appKey, const std::string& secret) {
  Fields signedFields;
  for (auto& kv : fields)
    if (kv.first != "signature" && kv.first != "app_key") signedFields.push_back(kv);
  std::stable_sort(signedFields.begin(), signedFields.end(),
                   [](auto& a, auto& b) { return a.first < b.first; });
  std::string text;
  for (auto& [k, v] : signedFields) {
    text += k;
    std::string e = SignEscape(v);
    if (!e.empty()) text += "=" + e;
    text += "&";
  }
  text += "app_key=" + appKey + secret;
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), md, &len, EVP_md5(), nullptr);
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[md[i] >> 4];
    out += kHex[md[i] & 15];
  }
  return out;
}

// If signature or app_key is repeated, the last one counts. A missing field or a different key
// fails before anything is hashed, and the comparison is case-sensitive, so a signature in
// lower-case hex does not match.
bool SignatureOk(const Fields& fields, const std::string& appKey, const std::string& secret) {
  const std::string* sig = nullptr;
  const std::string* key = nullptr;
  for (auto& [k, v] : fields) {
    if (k == "signature") sig = &v;
    if (k == "app_key") key = &v;
  }
  if (!sig || !key || *key != appKey) return false;
  return *sig == ExpectedSignature(fields, appKey, secret);
}

}  // namespace admin
