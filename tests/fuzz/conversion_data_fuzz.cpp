// libFuzzer target: any conversion report text from the attribution SDK is read without a crash or
// sanitizer report; a text that is not a JSON object leaves every field at its default.
#include <cstddef>
#include <cstdint>
#include <string>

#include "native/AppsFlyerTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ConversionData c;
  const bool ok = ConversionData::Parse(text, c);
  if (!ok && (c.is_first_launch || !c.install_time.empty() || !c.af_status.empty() || !c.media_source.empty()))
    __builtin_trap();
  // Reading twice gives the same fields.
  ConversionData again;
  if (ConversionData::Parse(text, again) != ok || again.af_status != c.af_status || again.media_source != c.media_source ||
      again.install_time != c.install_time || again.is_first_launch != c.is_first_launch)
    __builtin_trap();
  return 0;
}
