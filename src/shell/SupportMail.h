// SupportMail: the pre-filled support e-mail link of the settings screen's contact button.
//
// The subject and the body (device model, system, attribution id) are percent-encoded as URI
// components, so a device name with "&", "?", "#" or "=" stays inside the body instead of adding or
// cutting fields of the link. Pure functions; tests call them directly.
#pragma once
#include <string>

class SupportMail {
 public:
  // Every byte outside the URI unreserved set (letters, digits, "-", ".", "_", "~") as %XX.
  static std::string EncodeComponent(const std::string& text);
  // "Device:" + device + "\r\nSystem:" + system + "\r\nID:" + id.
  static std::string Body(const std::string& device, const std::string& system, const std::string& id);
  // "mailto:" + address + "?subject=" + encoded subject + "&body=" + encoded body. The address is
  // encoded too except its "@".
  static std::string Link(const std::string& address, const std::string& subject, const std::string& body);
};
