// Content: scenes and templates built from JSON, and the registry of component types.
//
// A scene is content/scenes/NAME.json: {"objects":[node, ...]}. A template is content/templates/NAME.json:
// one node. A node:
//   {"name":"Knife", "tag":"Knife", "layer":0, "active":true,
//    "transform":{"pos":[x,y], "rot":deg, "scale":[sx,sy], "z":z}      -- world/UI-free objects
//    "rect":{"anchorMin":[..], "anchorMax":[..], "pivot":[..], "size":[w,h], "pos":[x,y], "rot":deg, "scale":[..]}
//    "components":[{"type":"SpriteRenderer", ...fields}],
//    "children":[node, ...]}
// or an instance of a template: {"template":"Heart", "name":..., "transform"/"rect":..., "active":..., "children":[...]}.
// Component fields are read by the type's Configure with ContentContext; references are data:
//   {"path":"Canvas/Top/lblStage"}  absolute from the scene roots
//   {"path":"./Bg/btn"}             relative to the component's own object
//   {"path":"~/Bg/btn"}             relative to the root object of the file being loaded
//   {"template":"Knife"}  {"sprite":"knife"}  {"clip":"wood_hit"}   (a bare string works for the last three)
// A content error (unknown type, wrong field type, missing path/template/sprite) stops the load with one
// line "FILE: OBJECT/PATH: field: what"; nothing half-built is left behind.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/JsonTypes.h"

namespace engine {

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ContentContext {
 public:
  using json = nlohmann::json;

  // Reads j[field] into out when present; keeps out's default when absent; a wrong type is a content error.
  template <class T>
  void Read(const json& j, const char* field, T& out) {
    auto it = j.find(field);
    if (it == j.end() || it->is_null()) return;
    try {
      out = it->template get<T>();
    } catch (const std::exception&) {
      Fail(field, "expected " + TypeHint<T>() + ", got " + it->dump());
    }
  }
  // A required field: absent is a content error.
  template <class T>
  void Require(const json& j, const char* field, T& out) {
    if (!j.contains(field)) Fail(field, "missing");
    Read(j, field, out);
  }
  // {"path":...} -> the object, bound after the whole tree is built.
  void BindObject(const json& j, const char* field, Ref<GameObject>& out);
  // {"path":...} -> a component of type T on that object.
  template <class T>
  void BindComponent(const json& j, const char* field, Ref<T>& out) {
    auto it = j.find(field);
    if (it == j.end() || it->is_null()) return;
    std::string path = PathOf(*it, field);
    std::string f = field;
    Defer(path, f, [&out, f, this](GameObject* go) {
      T* c = go->GetComponent<T>();
      if (!c) Fail(f, "object '" + go->name() + "' has no component of the expected type");
      out = c;
    });
  }
  template <class T>
  void BindComponents(const json& j, const char* field, std::vector<Ref<T>>& out) {
    auto it = j.find(field);
    if (it == j.end() || it->is_null()) return;
    if (!it->is_array()) Fail(field, "expected a list of references");
    out.assign(it->size(), Ref<T>());
    for (size_t i = 0; i < it->size(); ++i) {
      std::string f = std::string(field) + "[" + std::to_string(i) + "]";
      std::string path = PathOf((*it)[i], f.c_str());
      Defer(path, f, [&out, i, f, this](GameObject* go) {
        T* c = go->GetComponent<T>();
        if (!c) Fail(f, "object '" + go->name() + "' has no component of the expected type");
        out[i] = c;
      });
    }
  }
  // Template, sprite and clip names, checked to exist.
  void ReadTemplate(const json& j, const char* field, std::string& out);
  void ReadTemplates(const json& j, const char* field, std::vector<std::string>& out);
  void ReadSprite(const json& j, const char* field, std::string& out);
  void ReadSprites(const json& j, const char* field, std::vector<std::string>& out);
  void ReadClip(const json& j, const char* field, std::string& out);
  void ReadClips(const json& j, const char* field, std::vector<std::string>& out);

  [[noreturn]] void Fail(const std::string& field, const std::string& what) const;
  GameObject* Self() const { return self_; }
  const std::string& File() const { return file_; }

  // ---- loader internals ----
  ContentContext(std::string file, GameObject* fileRoot) : file_(std::move(file)), fileRoot_(fileRoot) {}
  void SetSelf(GameObject* self, std::string path) { self_ = self; selfPath_ = std::move(path); }
  void SetFileRoot(GameObject* r) { fileRoot_ = r; }
  void SetFile(std::string f) { file_ = std::move(f); }
  GameObject* FileRoot() const { return fileRoot_; }
  void ResolveAll();

 private:
  struct Pending {
    std::string file;
    GameObject* fileRoot;
    GameObject* self;
    std::string selfPath;
    std::string path;
    std::string field;
    std::function<void(GameObject*)> bind;
  };
  std::string PathOf(const json& ref, const char* field) const;
  void Defer(const std::string& path, const std::string& field, std::function<void(GameObject*)> bind);
  std::string NameRef(const json& v, const char* key, const char* field) const;
  template <class T>
  static std::string TypeHint() {
    if constexpr (std::is_same_v<T, bool>) return "a boolean";
    else if constexpr (std::is_arithmetic_v<T>) return "a number";
    else if constexpr (std::is_same_v<T, std::string>) return "a string";
    else return "a value of the field's type";
  }

  std::string file_;
  GameObject* fileRoot_ = nullptr;
  GameObject* self_ = nullptr;
  std::string selfPath_;
  std::vector<Pending> pending_;
};

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  // Registers a type under its content name. Types read their fields in Configure (a Component virtual).
  static void Register(const std::string& name, Factory f);
  static std::unique_ptr<Component> Create(const std::string& name);
  static bool Has(const std::string& name);
};

// Registers T under `Name` at static-initialisation time (the libraries are linked whole).
#define VOSTREL_COMPONENT(T, Name)                                                          \
  static const bool vostrel_registered_##T = [] {                                           \
    ::engine::ComponentRegistry::Register(Name, [] { return std::make_unique<T>(); });      \
    return true;                                                                            \
  }()

// Scenes the code loads by name (not named by any content file): registered where they are loaded, so the
// start-up content check can tell a scene file that went missing.
class RequiredScenes {
 public:
  static bool Add(const std::string& name);
  static std::vector<std::string> All();
};
#define VOSTREL_REQUIRES_SCENE(Id, Name) \
  static const bool vostrel_requires_scene_##Id = ::engine::RequiredScenes::Add(Name)

class Content {
 public:
  // The content root (defaults to the build's content dir; `--content DIR` may override).
  static void SetRoot(const std::string& dir);
  static const std::string& Root();
  static std::string Path(const std::string& relative) { return Root() + "/" + relative; }
  // A file seen once is remembered until ClearCache or SetRoot.
  static bool Exists(const std::string& relative);
  // Parsed JSON of a content file, cached. Throws ContentError naming the file when unreadable.
  static const nlohmann::json& Json(const std::string& relative);
  static void ClearCache();
  // Clip names are checked by the audio module once it has loaded its tables (none set: any name passes).
  static void SetClipChecker(std::function<bool(const std::string&)> has);
  static bool HasClip(const std::string& name);

  // Builds a template under `parent` (null: scene root). Throws ContentError on bad content.
  static GameObject* InstantiateOrThrow(const std::string& templateName, Transform* parent);
  // Same, but logs the error line and returns null.
  static GameObject* Instantiate(const std::string& templateName, Transform* parent = nullptr);
  // Builds every object of a scene file under `root`. Throws ContentError.
  static void BuildScene(const std::string& sceneName, Transform* root);
  // Builds a scene or template into a detached holder and throws the result away: every field, reference,
  // template, sprite and clip name is checked and no component wakes (no Awake, no OnEnable). The start-up
  // content check calls these for every file. Throw ContentError. A World must exist.
  static void CheckScene(const std::string& sceneName);
  static void CheckTemplate(const std::string& templateName);
  // Builds one node (JSON) under parent: used by both of the above and by tests with inline fixtures.
  static GameObject* BuildNode(const nlohmann::json& node, Transform* parent, const std::string& file);
};

// Code-side Instantiate: a copy of a template by name (logs and returns null on a content error).
inline GameObject* Instantiate(const std::string& templateName, Transform* parent = nullptr) {
  return Content::Instantiate(templateName, parent);
}

}  // namespace engine
