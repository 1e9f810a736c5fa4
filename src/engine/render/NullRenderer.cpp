#include "engine/render/NullRenderer.h"

#include <cassert>

#include "engine/core/Log.h"

namespace engine {
namespace {

class NullRenderer final : public Renderer {
 public:
  NullRenderer(int w, int h) : w_(w), h_(h) {}
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  bool Resize(int w, int h) override {
    if (w <= 0 || h <= 0) return false;
    w_ = w;
    h_ = h;
    return true;
  }
  TextureId CreateTexture(int w, int h, const uint8_t*, int) override {
    assert(w > 0 && h > 0);
    (void)w;
    (void)h;
    return next_++;
  }
  void DestroyTexture(TextureId) override {}
  void BeginFrame(Color) override {}
  void Draw(const DrawQuad&) override {}
  void SetClip(const Rect&) override {}
  void ClearClip() override {}
  void EndFrame() override {}
  bool SaveScreenshot(const std::string& path) override {
    Log::Warn("render: " + path + ": the null renderer has no pixels to save");
    return false;
  }
  bool IsNull() const override { return true; }

 private:
  int w_, h_;
  TextureId next_ = 1;
};

}  // namespace

std::unique_ptr<Renderer> CreateNullRenderer(int w, int h) {
  assert(w > 0 && h > 0);
  return std::make_unique<NullRenderer>(w, h);
}

}  // namespace engine
