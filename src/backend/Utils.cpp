/*
 * Builds the text values a backend request carries, from device facts, random characters, digests
 * and encoded bytes. The functions are independent, and only the device description is kept
 * between calls.
 */
#include "backend/Utils.h"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/random/Random.h"
#include "platform/DeviceFacts.h"

const std::string& Utils::GetDeviceInfo() {
  static const std::string info = [] {
    const DeviceFacts& f = DeviceFacts::Get();
    // The ordered variant keeps insertion order; plain nlohmann::json would sort the keys.
    nlohmann::ordered_json j;
    j["os"] = f.systemText;
    j["name"] = f.deviceName;
    j["model"] = f.deviceModel;
    // Host names and DMI texts are not always valid UTF-8; replace rather than fail.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }();
  return info;
}

std::string Utils::GetRandomString() {
  static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string out;
  // The upper bound 62 is exclusive, which keeps the array's terminating zero out of the result.
  for (int i = 0; i < 6; ++i) out += kAlphabet[engine::Random::Crypto().Range(0, 62)];
  return out;
}

std::string Utils::GetMD5Hash(std::string_view input) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(input.data(), input.size(), md, &len, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[md[i] >> 4];
    out += kHex[md[i] & 15];
  }
  return out;
}

std::string Utils::Base64Encode(std::string_view bytes) {
  // Four characters per started group of three, plus the terminating zero that EVP_EncodeBlock
  // writes: 5 bytes need 4 * 2 + 1 = 9.
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<char*>(out.data()), n > 0 ? static_cast<size_t>(n) : 0);
}
