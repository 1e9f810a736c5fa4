/*
 * Builds a mailto link from plain text: Body joins the device fields, and Link percent-encodes
 * each part byte by byte through the shared Encode.
 */
#include "shell/SupportMail.h"

namespace {
bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}
std::string Encode(const std::string& text, bool keepAt) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // Unsigned bytes keep the table index within 0 to 15; a negative char from UTF-8 text would
  // index outside hex.
  for (unsigned char c : text) {
    if (Unreserved(c) || (keepAt && c == '@')) {
      out += static_cast<char>(c);
    } else {
      // High half first, then low: '&' is 0x26 and becomes %26.
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
}  // namespace

std::string SupportMail::EncodeComponent(const std::string& text) { return Encode(text, false); }

std::string SupportMail::Body(const std::string& device, const std::string& system, const std::string& id) {
  return "Device:" + device + "\r\nSystem:" + system + "\r\nID:" + id;
}

std::string SupportMail::Link(const std::string& address, const std::string& subject, const std::string& body) {
  return "mailto:" + Encode(address, true) + "?subject=" + EncodeComponent(subject) + "&body=" + EncodeComponent(body);
}
