// FieldDigest: SHA-256 over a sequence of fields, each fed with its length first so that no two sequences
// of fields digest alike, read out as 64 lower-case hex digits. The hashing is OpenSSL's (EVP).
#pragma once
#include <string>
#include <string_view>

struct evp_md_ctx_st;

class FieldDigest {
 public:
  FieldDigest();
  ~FieldDigest();
  FieldDigest(const FieldDigest&) = delete;
  FieldDigest& operator=(const FieldDigest&) = delete;

  // Adds one field: its length (8 bytes, the machine's order), then its bytes.
  void Feed(std::string_view field);
  // The digest of every field fed so far. Ends the digest: nothing is fed after it.
  std::string Hex();

 private:
  evp_md_ctx_st* ctx_;
};
