// LocalTool: language refresh of one UI element.
#include "ui/LocalTool.h"

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "ui/LanguageManager.h"

VOSTREL_COMPONENT(LocalTool, "LocalTool");

namespace {
// Variants are looked up by the sprite's own name, without the folder a previous swap put in front, so a
// second refresh finds the same variant again.
std::string BaseName(const std::string& sprite) {
  const auto slash = sprite.rfind('/');
  return slash == std::string::npos ? sprite : sprite.substr(slash + 1);
}
}  // namespace

void LocalTool::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "text_Target", text_Target);
  ctx.Read(j, "text_key", text_key);
  ctx.BindComponent(j, "image_Target", image_Target);
  ctx.Read(j, "image_path", image_path);
  ctx.BindComponent(j, "render_Target", render_Target);
  ctx.Read(j, "render_path", render_path);
  ctx.Read(j, "bNativeSize", bNativeSize);
  ctx.Read(j, "mulGameObject", mulGameObject);
}

void LocalTool::Awake() {
  // A label carrying its own tool needs no reference to itself.
  if (!text_Target) text_Target = GetComponent<engine::UIText>();
}

std::string LocalTool::SpriteImagePath(const std::string& path, const std::string& name) const {
  LanguageManager* lm = LanguageManager::Instance();
  return lm ? lm->GetLanguageSpr(defaultThemePath, path, BaseName(name)) : "";
}

void LocalTool::Refresh() {
  LanguageManager* lm = LanguageManager::Instance();
  if (!lm) return;  // shutting down

  if (engine::UIImage* img = image_Target.Get(); img && !img->sprite().empty()) {
    const std::string v = SpriteImagePath(image_path, img->sprite());
    if (!v.empty()) {
      img->SetSprite(v);
      if (bNativeSize) img->SetNativeSize();
    }
  } else if (engine::SpriteRenderer* sr = render_Target.Get(); sr && !sr->sprite().empty()) {
    const std::string v = SpriteImagePath(render_path, sr->sprite());
    if (!v.empty()) sr->SetSprite(v);
  }

  if (!text_key.empty())
    if (engine::UIText* t = text_Target.Get()) t->text = lm->GetTextWithKey(text_key);

  if (mulGameObject) {
    const std::string lang = lm->GetLanguage();
    for (engine::Transform* child : transform()->children()) child->gameObject()->SetActive(child->gameObject()->name() == lang);
  }
}

void LocalTool::OnEnable() {
  Refresh();
  if (image_path.empty() || image_path.back() != '/') image_path += "/";
}

void LocalTool::Start() {
  LanguageManager* lm = LanguageManager::Instance();
  if (!lm || registered_) return;
  engine::Ref<LocalTool> self(this);
  lm->Register(this, [self] {
    LocalTool* t = self.Get();
    if (t && t->gameObject()->activeInHierarchy()) t->Refresh();
  });
  registered_ = true;
}

void LocalTool::OnDestroy() {
  // Only a manager that still exists: going away must not create one.
  if (registered_)
    if (LanguageManager* lm = LanguageManager::mInstance.Get()) lm->Unregister(this);
}
