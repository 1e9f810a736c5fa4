// LocalDataTool: the typed layer over the preference store (engine::PlayerPrefs).
//
// It fixes how composite values are spread over plain keys, so every feature that persists something
// reads back what another wrote:
//   bool          the text "True"/"False" under key + "Bool"
//   int/float/string   the value under key itself
//   arrays        element i under key + "IntArray"/"FloatArray"/"StringArray" + i, the count under the
//                 suffix alone; elements are written first, the count last. A shorter array leaves the
//                 old higher elements in the store; the count keeps them from being read. A count
//                 past the stored elements (a damaged store) reads as the default, with one log line.
//   Vector2/3, Quaternion   one float per component under key + "Vector2X", ... "QuaternionW"
// Nothing is cached and nothing is flushed here. Reads are safe from any thread (the store locks);
// the game writes on the main thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

class LocalDataTool {
 public:
  // Any feature: a flag. Reads false when absent or when the stored text is not a boolean
  // (either letter case and surrounding blanks are accepted: " TRUE " is true, "1" is false).
  static void SetBool(const std::string& key, bool value);
  static bool GetBool(const std::string& key);

  // Any feature: a 32-bit integer; GetInt returns `dft` when the key is absent.
  static void SetInt(const std::string& key, int32_t value);
  static int32_t GetInt(const std::string& key, int32_t dft = 0);

  // Any feature: a 32-bit float; absent reads 0.
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key);

  // Any feature: a string; absent reads "".
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key);

  // Integer array; a missing or zero count reads as an empty array.
  static void SetIntArray(const std::string& key, const std::vector<int32_t>& values);
  static std::vector<int32_t> GetIntArray(const std::string& key);
  // Float array; a missing or zero count reads as {0}.
  static void SetFloatArray(const std::string& key, const std::vector<float>& values);
  static std::vector<float> GetFloatArray(const std::string& key);
  // String array; a missing or zero count reads as {""}.
  static void SetStringArray(const std::string& key, const std::vector<std::string>& values);
  static std::vector<std::string> GetStringArray(const std::string& key);

  // Vectors and quaternions; absent components read 0 (a quaternion reads all four components 0).
  static void SetVector2(const std::string& key, engine::Vec2 v);
  static engine::Vec2 GetVector2(const std::string& key);
  static void SetVector3(const std::string& key, engine::Vec3 v);
  static engine::Vec3 GetVector3(const std::string& key);
  static void SetQuaternion(const std::string& key, engine::Quat q);
  static engine::Quat GetQuaternion(const std::string& key);

  // The boolean text rule on its own (also used where a boolean arrives as text).
  static bool ParseBool(const std::string& text, bool* out);
};
