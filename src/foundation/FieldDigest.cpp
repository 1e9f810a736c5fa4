#include "foundation/FieldDigest.h"

#include <openssl/evp.h>

#include <cstdint>

FieldDigest::FieldDigest() : ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr); }

FieldDigest::~FieldDigest() { EVP_MD_CTX_free(ctx_); }

void FieldDigest::Feed(std::string_view field) {
  const uint64_t n = field.size();
  EVP_DigestUpdate(ctx_, &n, sizeof n);
  EVP_DigestUpdate(ctx_, field.data(), field.size());
}

std::string FieldDigest::Hex() {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx_, md, &len);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < len; ++i) hex += {kHex[md[i] >> 4], kHex[md[i] & 15]};
  return hex;
}
