// LocalTool: fills a UI element from the text table and swaps its art for the current language.
//
// Placed on labels and images in scenes and templates. Each time it becomes active, and on a language
// change while active, it refreshes its element, in this order:
//   1. art: the image's sprite (else the world sprite's) is replaced by its language variant, when one
//      exists under content/art/Language/ (LanguageManager::GetLanguageSpr); with bNativeSize the image
//      takes the new sprite's own size;
//   2. text: text_Target shows the table text of text_key;
//   3. objects: with mulGameObject, only the child named after the language ("EN" / "IND") is shown.
// image_path gets a trailing "/" after the first refresh. Main thread only.
//
// Content: {"type":"LocalTool", "text_key":"string_play", "text_Target":{"path":"./Label"},
//           "image_Target":{"path":"./Icon"}, "image_path":"btn/", "render_Target":{...}, "render_path":"",
//           "bNativeSize":true, "mulGameObject":false}
// text_Target defaults to the Text on the tool's own object when the content names none.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class UIText;
class UIImage;
class SpriteRenderer;
}  // namespace engine

class LocalTool : public engine::Component {
 public:
  static constexpr const char* defaultThemePath = "Language";  // root folder of the language variants

  engine::Ref<engine::UIText> text_Target;
  std::string text_key;
  engine::Ref<engine::UIImage> image_Target;
  std::string image_path;
  engine::Ref<engine::SpriteRenderer> render_Target;
  std::string render_path;
  bool bNativeSize = true;
  bool mulGameObject = false;

  // The variant art of sprite `name` under the sub-path `path`, without applying it ("" when none).
  std::string SpriteImagePath(const std::string& path, const std::string& name) const;
  // Redoes the element for the current language (the lifecycle calls it; tests may too).
  void Refresh();

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool registered_ = false;
};
