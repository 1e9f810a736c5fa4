// Utils: the small helpers of the backend client — device description, nonce, MD5, Base64.
#pragma once
#include <string>
#include <string_view>

class Utils {
 public:
  // AdminService's device report: {"os":…,"name":…,"model":…} as compact JSON, keys in that order;
  // built on first use from the platform's device facts and kept for the process.
  static const std::string& GetDeviceInfo();
  // AdminService's `nonce`: 6 characters, each drawn uniformly from 0-9A-Za-z by the CSPRNG, so two
  // requests built in the same instant still differ.
  static std::string GetRandomString();
  // The request signature: MD5 of the UTF-8 bytes of `input` as 32 lower-case hex digits (OpenSSL EVP).
  static std::string GetMD5Hash(std::string_view input);
  // `device_info`: standard Base64 alphabet with padding, no line breaks.
  static std::string Base64Encode(std::string_view bytes);
};
