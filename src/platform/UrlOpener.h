// UrlOpener: the platform's "open this link" (terms, privacy policy, store page, support mail).
//
// The settings screen and the rating dialog call Open. The desktop opener starts `xdg-open URL` as a
// child process with the URL as its one argument (no shell, so nothing in a link runs as a command);
// tests install RecordingUrlOpener. Only http, https and mailto links are opened; anything else is one
// log line and nothing opens. Main thread.
#pragma once
#include <memory>
#include <string>
#include <vector>

class UrlOpenerService {
 public:
  virtual ~UrlOpenerService() = default;
  // Hands `url` to the system; false when it could not be started.
  virtual bool Open(const std::string& url) = 0;
};

class UrlOpener {
 public:
  // Checks the scheme, then opens with the installed service (xdg-open when none was installed).
  static bool Open(const std::string& url);
  // Tests: replaces the service; nullptr restores xdg-open.
  static void Install(std::shared_ptr<UrlOpenerService> service);
  // http://, https:// or mailto: followed by at least one character, with no blank or control character.
  static bool Acceptable(const std::string& url);
};

class XdgUrlOpener : public UrlOpenerService {
 public:
  bool Open(const std::string& url) override;
};

class RecordingUrlOpener : public UrlOpenerService {
 public:
  bool Open(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};
