// FieldDigest: SHA-256 of the fields with their lengths, as hex. The expected figures are SHA-256 of the
// fields each preceded by its length as 8 little-endian bytes, worked out apart from the game.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "foundation/FieldDigest.h"

namespace {
std::string DigestOf(std::initializer_list<std::string> fields) {
  FieldDigest d;
  for (const std::string& f : fields) d.Feed(f);
  return d.Hex();
}
}  // namespace

TEST(FieldDigest, IsSha256OfEachFieldAfterItsLengthAndSplitsNeverCollide) {
  EXPECT_EQ(DigestOf({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(DigestOf({"abc"}), "ce91dc5eec0139adf091900d225971d6ad246a845bad791b5693a9d0d55dd391");
  // The same bytes cut into other fields digest otherwise.
  EXPECT_EQ(DigestOf({"ab", "c"}), "43ee655579de01ca739b3f95c1c2d3f46d353b2c0df818064ea594506cdb2617");
  EXPECT_EQ(DigestOf({"a", "bc"}), "9a8acca1b6c6c0befd3fbc756aed625da998c998f7252e738c4ef061906b9b21");
  // A field may hold any byte, a NUL too.
  EXPECT_NE(DigestOf({std::string("a\0b", 3)}), DigestOf({"ab"}));
}
