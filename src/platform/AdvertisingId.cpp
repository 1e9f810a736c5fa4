#include "platform/AdvertisingId.h"

#include <openssl/evp.h>

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "platform/DeviceFacts.h"

namespace {

std::shared_ptr<AdvertisingIdService>& Installed() {
  // static: the service installed for the process (by the app or a test); Install replaces it
  static std::shared_ptr<AdvertisingIdService> s;
  return s;
}

// A hidden persistent object that delivers the stand-in's answers from its routines.
class AdvertisingIdHost : public engine::Component {
 public:
  // Creates the host on first use and keeps it across scene loads. Returns null when there is no
  // world to hold it.
  static AdvertisingIdHost* Get() {
    if (auto* h = instance.Get()) return h;
    if (!engine::World::Exists()) return nullptr;
    auto* go = engine::GameObject::Create("AdvertisingId");
    engine::World::Get().DontDestroyOnLoad(go);
    auto* h = go->AddComponent<AdvertisingIdHost>();
    instance = h;
    return h;
  }
  // The callback and id are taken by value because the coroutine outlives the call that started
  // it; references would dangle after the first wait.
  engine::Routine Answer(AdvertisingIdCallback done, std::string id, double delay) {
    co_await engine::NextFrame();  // never on the requesting frame
    if (delay > 0) co_await engine::RealSeconds(delay);
    done(id, true, "");
  }
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<AdvertisingIdHost> instance;
};

}  // namespace

void AdvertisingId::Request(AdvertisingIdCallback done) {
  // Runs on each request, so after Install(nullptr) the next one creates the desktop service
  // again.
  if (!Installed()) Installed() = std::make_shared<DesktopAdvertisingId>();
  Installed()->Request(std::move(done));
}

void AdvertisingId::Install(std::shared_ptr<AdvertisingIdService> service) { Installed() = std::move(service); }

std::string DesktopAdvertisingId::IdForThisDevice() {
  std::string input = "vostrel-advertising:" + DeviceFacts::Get().udid;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(input.data(), input.size(), md, &len, EVP_sha256(), nullptr);
  // These two lines set the UUID version (4) and variant bits: byte 6 0xa7 becomes 0x47, byte 8
  // 0xff becomes 0xbf. Only the first 16 of the 32 hash bytes are used.
  md[6] = (md[6] & 0x0f) | 0x40;
  md[8] = (md[8] & 0x3f) | 0x80;
  // 32 hex digits, 4 hyphens and the closing null.
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", md[0], md[1],
                md[2], md[3], md[4], md[5], md[6], md[7], md[8], md[9], md[10], md[11], md[12], md[13], md[14], md[15]);
  return out;
}

void DesktopAdvertisingId::Request(AdvertisingIdCallback done) {
  AdvertisingIdHost* host = AdvertisingIdHost::Get();
  // On this path `done` is never called, so a caller must not depend on an answer.
  if (!host) {
    engine::Log::Error("AdvertisingId: engine not running; request dropped");
    return;
  }
  double delay = engine::Settings::StandinDouble("advertising_id", "delay_seconds", 0.2);
  host->StartCoroutine(host->Answer(std::move(done), IdForThisDevice(), delay));
}
