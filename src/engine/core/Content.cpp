#include "engine/core/Content.h"

#include <algorithm>

#include <mutex>

#include <filesystem>
#include <fstream>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

using json = nlohmann::json;

// ---------------------------------------------------------------- registry

namespace {
std::unordered_map<std::string, ComponentRegistry::Factory>& Factories() {
  static std::unordered_map<std::string, ComponentRegistry::Factory> f;
  return f;
}
std::string& RootDir() {
#ifdef VOSTREL_CONTENT_DIR
  static std::string r = VOSTREL_CONTENT_DIR;
#else
  static std::string r = "content";
#endif
  return r;
}
std::unordered_map<std::string, json>& Cache() {
  static std::unordered_map<std::string, json> c;
  return c;
}
// Files already seen to exist: a template or sprite is checked at every instantiation, and asking the
// file system each time cost more than building the object. Cleared with the JSON cache.
std::unordered_set<std::string>& KnownFiles() {
  static std::unordered_set<std::string> k;
  return k;
}
struct PreparedNode;
// Templates as prepared for instantiation, by file; cleared with the JSON cache (they point into it).
std::unordered_map<std::string, std::shared_ptr<const PreparedNode>>& PreparedTemplates() {
  static std::unordered_map<std::string, std::shared_ptr<const PreparedNode>> p;
  return p;
}
std::function<bool(const std::string&)>& ClipChecker() {
  static std::function<bool(const std::string&)> f;
  return f;
}
}  // namespace

void ComponentRegistry::Register(const std::string& name, Factory f) { Factories()[name] = std::move(f); }
bool ComponentRegistry::Has(const std::string& name) { return Factories().count(name) != 0; }
std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) {
  auto it = Factories().find(name);
  if (it == Factories().end()) return nullptr;
  auto c = it->second();
  c->SetTypeName(name);
  return c;
}

// ---------------------------------------------------------------- context

void ContentContext::Fail(const std::string& field, const std::string& what) const {
  // For file scenes/Main.json, object Canvas/Top and field size, the message begins "content:
  // scenes/Main.json: Canvas/Top: size: ".
  std::string where = selfPath_.empty() ? std::string("(root)") : selfPath_;
  throw ContentError("content: " + file_ + ": " + where + ": " + field + ": " + what);
}

std::string ContentContext::PathOf(const json& ref, const char* field) const {
  if (ref.is_string()) return ref.get<std::string>();
  if (ref.is_object() && ref.contains("path") && ref["path"].is_string()) return ref["path"].get<std::string>();
  Fail(field, "expected {\"path\": \"...\"}, got " + ref.dump());
}

void ContentContext::Defer(const std::string& path, const std::string& field,
                           std::function<void(GameObject*)> bind) {
  // File, root and object are copied now because the context will have moved on to other nodes
  // when ResolveAll runs. BindObject's callback refers to the field it fills, so that field must
  // stay at its address until then.
  pending_.push_back({file_, fileRoot_, self_, selfPath_, path, field, std::move(bind)});
}

void ContentContext::BindObject(const json& j, const char* field, Ref<GameObject>& out) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) return;
  Defer(PathOf(*it, field), field, [&out](GameObject* go) { out = go; });
}

// Runs once the tree is complete, so a reference may point forward to an object built after its
// holder. Bind callbacks must not queue further references, because pending_ is being iterated.
void ContentContext::ResolveAll() {
  for (auto& p : pending_) {
    // Errors name the file and object that hold the reference.
    file_ = p.file;
    selfPath_ = p.selfPath;
    self_ = p.self;
    GameObject* target = nullptr;
    // Searching backwards from position 0 makes this a prefix test. For "./Bg/btn", "Bg/btn" is
    // then looked up from the object that holds the reference.
    if (p.path.rfind("./", 0) == 0) {
      target = p.self->Find(p.path.substr(2));
    } else if (p.path == ".") {
      target = p.self;
    } else if (p.path.rfind("~/", 0) == 0) {
      target = p.fileRoot ? p.fileRoot->Find(p.path.substr(2)) : nullptr;
    } else if (p.path == "~") {
      target = p.fileRoot;
    } else {
      // Absolute: the tree being built (its roots sit under a holder), then the live scene.
      GameObject* top = p.fileRoot;
      // Climbs until the parent is the topmost transform. For a template root Panel in
      // holder/Canvas/Panel, top moves from Panel to Canvas and stops there, because the holder
      // has no parent.
      while (top && top->transform()->parent() && top->transform()->parent()->parent())
        top = top->transform()->parent()->gameObject();
      if (top && top->transform()->parent()) {
        Transform* holder = top->transform()->parent();
        if (Transform* t = holder->Find(p.path)) target = t == holder ? nullptr : t->gameObject();
      }
      if (!target) target = World::Get().FindPath(p.path);
    }
    if (!target) Fail(p.field, "no object at path '" + p.path + "'");
    p.bind(target);
  }
  pending_.clear();
}

std::string ContentContext::NameRef(const json& v, const char* key, const char* field) const {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_object() && v.contains(key) && v[key].is_string()) return v[key].get<std::string>();
  Fail(field, std::string("expected {\"") + key + "\": \"...\"}, got " + v.dump());
}

void ContentContext::ReadTemplate(const json& j, const char* field, std::string& out) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) return;
  std::string n = NameRef(*it, "template", field);
  if (!Content::Exists("templates/" + n + ".json")) Fail(field, "no template '" + n + "'");
  out = n;
}

void ContentContext::ReadTemplates(const json& j, const char* field, std::vector<std::string>& out) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_array()) Fail(field, "expected a list of templates");
  out.clear();
  for (size_t i = 0; i < it->size(); ++i) {
    std::string f = std::string(field) + "[" + std::to_string(i) + "]";
    std::string n = NameRef((*it)[i], "template", f.c_str());
    if (!Content::Exists("templates/" + n + ".json")) Fail(f, "no template '" + n + "'");
    out.push_back(n);
  }
}

void ContentContext::ReadSprite(const json& j, const char* field, std::string& out) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) return;
  std::string n = NameRef(*it, "sprite", field);
  // An empty name skips the lookup and is stored, so content can clear a default sprite; template
  // names have no such exemption.
  if (!n.empty() && !Content::Exists("art/" + n + ".svg")) Fail(field, "no sprite '" + n + "' (art/" + n + ".svg)");
  out = n;
}

void ContentContext::ReadSprites(const json& j, const char* field, std::vector<std::string>& out) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_array()) Fail(field, "expected a list of sprites");
  out.clear();
  for (size_t i = 0; i < it->size(); ++i) {
    std::string f = std::string(field) + "[" + std::to_string(i) + "]";
    std::string n = NameRef((*it)[i], "sprite", f.c_str());
    if (!n.empty() && !Content::Exists("art/" + n + ".svg")) Fail(f, "no sprite '" + n + "'");
    out.push_back(n);
  }
}

void ContentContext::ReadClip(const json& j, const char* field, std::string& out) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) return;
  std::string n = NameRef(*it, "clip", field);
  if (!n.empty() && !Content::HasClip(n)) Fail(field, "no sound clip '" + n + "'");
  out = n;
}

void ContentContext::ReadClips(const json& j, const char* field, std::vector<std::string>& out) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_array()) Fail(field, "expected a list of clips");
  out.clear();
  for (size_t i = 0; i < it->size(); ++i) {
    std::string f = std::string(field) + "[" + std::to_string(i) + "]";
    std::string n = NameRef((*it)[i], "clip", f.c_str());
    if (!n.empty() && !Content::HasClip(n)) Fail(f, "no sound clip '" + n + "'");
    out.push_back(n);
  }
}

// ---------------------------------------------------------------- files

void Content::SetRoot(const std::string& dir) {
  RootDir() = dir;
  ClearCache();
}
const std::string& Content::Root() { return RootDir(); }
bool Content::Exists(const std::string& relative) {
  if (KnownFiles().contains(relative)) return true;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(Path(relative), ec)) return false;
  KnownFiles().insert(relative);
  return true;
}
void Content::ClearCache() {
  PreparedTemplates().clear();
  Cache().clear();
  KnownFiles().clear();
}
void Content::SetClipChecker(std::function<bool(const std::string&)> has) { ClipChecker() = std::move(has); }
bool Content::HasClip(const std::string& name) { return !ClipChecker() || ClipChecker()(name); }

const json& Content::Json(const std::string& relative) {
  auto it = Cache().find(relative);
  if (it != Cache().end()) return it->second;
  std::ifstream in(Path(relative));
  if (!in) throw ContentError("content: " + relative + ": cannot be read");
  // With exceptions turned off, parse reports bad input as a discarded value, which becomes a
  // ContentError naming the file. Failures are not cached, so the next call reads the file again.
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded()) throw ContentError("content: " + relative + ": not valid JSON");
  return Cache().emplace(relative, std::move(j)).first->second;
}

// ---------------------------------------------------------------- building

namespace {

// Read leaves a value alone when its key is absent, so a template instance overrides just the keys
// it gives and keeps the template's other values.
void ApplyTransform(const json& t, Transform* tr, ContentContext& ctx) {
  ctx.Read(t, "pos", tr->localPosition);
  ctx.Read(t, "rot", tr->localRotation);
  ctx.Read(t, "scale", tr->localScale);
  ctx.Read(t, "z", tr->localZ);
}

void ApplyRect(const json& r, RectTransform* rt, ContentContext& ctx) {
  auto readInput = [&](const char* key, RectInput& field) {
    Vec2 v = field;
    ctx.Read(r, key, v);
    field = v;
  };
  readInput("anchorMin", rt->anchorMin);
  readInput("anchorMax", rt->anchorMax);
  if (r.contains("anchor")) {  // shorthand: both anchors at one point
    Vec2 a;
    ctx.Read(r, "anchor", a);
    rt->anchorMin = rt->anchorMax = a;
  }
  readInput("pivot", rt->pivot);
  readInput("size", rt->sizeDelta);
  ctx.Read(r, "pos", rt->anchoredPosition);
  ctx.Read(r, "rot", rt->localRotation);
  ctx.Read(r, "scale", rt->localScale);
}

void ApplyCommon(const json& node, GameObject* go, ContentContext& ctx) {
  std::string s;
  if (node.contains("name")) {
    ctx.Read(node, "name", s);
    go->SetName(s);
  }
  if (node.contains("tag")) {
    ctx.Read(node, "tag", s);
    go->SetTag(s);
  }
  int layer = go->layer();
  ctx.Read(node, "layer", layer);
  go->SetLayer(layer);
}

}  // namespace

// Builds `node` under `parent`; objects stay in building state (no lifecycle) until the caller runs it.
static GameObject* BuildNodeImpl(const json& node, Transform* parent, ContentContext& ctx,
                                 const std::string& parentPath, int depth);

// Builds the template, then lays the instance's name, tag, layer, transform, rect and active flag
// over it and adds the instance's children after the template's own. A components list on the
// instance node is not read.
static GameObject* BuildTemplateInstance(const json& node, Transform* parent, ContentContext& ctx,
                                         const std::string& parentPath, int depth) {
  std::string tname;
  ctx.Read(node, "template", tname);
  std::string file = "templates/" + tname + ".json";
  if (!Content::Exists(file)) ctx.Fail("template", "no template '" + tname + "'");
  const json& tj = Content::Json(file);
  // The template's own references resolve against its own root and name its own file.
  std::string outerFile = ctx.File();
  GameObject* outerRoot = ctx.FileRoot();
  ctx.SetFile(file);
  // With no root set, the first plain object BuildNodeImpl creates claims the role, so "~/" inside
  // the template does not resolve against the outer file's root.
  ctx.SetFileRoot(nullptr);
  GameObject* go = BuildNodeImpl(tj, parent, ctx, parentPath, depth + 1);
  // Put back before the overrides, because those keys and the extra children were written in the
  // outer file, and their errors and "~/" paths must refer to it.
  ctx.SetFile(outerFile);
  ctx.SetFileRoot(outerRoot);
  std::string path = (parentPath.empty() ? "" : parentPath + "/");
  // Set twice because ApplyCommon may rename the object. For a Heart template placed under HUD as
  // Life1, errors in the name are reported at HUD/Heart, while later errors and children use
  // HUD/Life1.
  ctx.SetSelf(go, path + go->name());
  ApplyCommon(node, go, ctx);
  path += go->name();
  ctx.SetSelf(go, path);
  if (node.contains("transform")) ApplyTransform(node["transform"], go->transform(), ctx);
  if (node.contains("rect")) {
    if (!go->rectTransform()) ctx.Fail("rect", "template '" + tname + "' is not a UI object");
    ApplyRect(node["rect"], go->rectTransform(), ctx);
  }
  bool active = go->activeSelf();
  ctx.Read(node, "active", active);
  go->SetActiveRaw(active);
  if (node.contains("children")) {
    const json& kids = node["children"];
    if (!kids.is_array()) ctx.Fail("children", "expected a list");
    for (const auto& k : kids) BuildNodeImpl(k, go->transform(), ctx, path, depth + 1);
  }
  return go;
}

static GameObject* BuildNodeImpl(const json& node, Transform* parent, ContentContext& ctx,
                                 const std::string& parentPath, int depth) {
  // Ends the recursion when a template includes itself. Depth rises by one for each child level as
  // well as each template level, so the limit covers the combined nesting: depth 64 still builds
  // and 65 fails.
  if (depth > 64) ctx.Fail("template", "templates nest deeper than 64 levels (a template includes itself?)");
  if (!node.is_object()) ctx.Fail("node", "expected an object, got " + node.dump());
  if (node.contains("template")) return BuildTemplateInstance(node, parent, ctx, parentPath, depth);

  std::string name = "GameObject";
  ctx.SetSelf(nullptr, parentPath);
  ctx.Read(node, "name", name);
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  bool rect = node.contains("rect");
  auto* go = GameObject::CreateDetached(name, rect);
  // Joined to the tree straight away, so that when a later step throws, deleting the holder frees
  // this object too.
  go->transform()->SetParent(parent);
  if (!ctx.FileRoot()) ctx.SetFileRoot(go);
  ctx.SetSelf(go, path);
  ApplyCommon(node, go, ctx);
  bool active = true;
  ctx.Read(node, "active", active);
  go->SetActiveRaw(active);
  if (node.contains("transform")) ApplyTransform(node["transform"], go->transform(), ctx);
  if (rect) ApplyRect(node["rect"], go->rectTransform(), ctx);

  if (node.contains("components")) {
    const json& comps = node["components"];
    if (!comps.is_array()) ctx.Fail("components", "expected a list");
    for (size_t i = 0; i < comps.size(); ++i) {
      const json& cj = comps[i];
      std::string field = "components[" + std::to_string(i) + "]";
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        ctx.Fail(field, "expected {\"type\": \"...\"}");
      std::string type = cj["type"].get<std::string>();
      auto c = ComponentRegistry::Create(type);
      if (!c) ctx.Fail(field, "unknown component type '" + type + "'");
      // The component joins its object before Configure, so Configure can use gameObject(). The
      // object is still in building state, so Awake waits for RunAwakeAndEnable.
      Component* raw = go->AddComponentRaw(std::move(c), true);
      ctx.SetSelf(go, path);
      try {
        raw->Configure(cj, ctx);
      } catch (const ContentError&) {
        throw;
      } catch (const std::exception& e) {
        ctx.Fail(field + " (" + type + ")", e.what());
      }
      // Written after Configure even when the key is absent, so the content flag, true by default,
      // replaces whatever Configure set.
      bool en = true;
      ctx.Read(cj, "enabled", en);
      raw->SetEnabledRaw(en);
    }
  }
  if (node.contains("children")) {
    const json& kids = node["children"];
    if (!kids.is_array()) ctx.Fail("children", "expected a list");
    for (const auto& k : kids) BuildNodeImpl(k, go->transform(), ctx, path, depth + 1);
  }
  return go;
}

// ---------------------------------------------------------------- prepared templates
//
// A template that built once is kept as a PreparedNode: what BuildNodeImpl reads from a node (names, the
// transform and rect fields, the component factories, the templates it instances) read once, so that
// each instantiation after the first runs the same steps in the same order without looking anything up
// by name. Each component still reads its own fields (Configure) and references still resolve, so what
// they find in the live scene is found afresh.

namespace {

template <class T>
void ReadOpt(const json& j, const char* field, std::optional<T>& out) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) return;
  out = it->template get<T>();  // throws on a wrong type: the template is then not prepared
}

}  // namespace

namespace {
struct PreparedNode {
  // What ApplyCommon does (name and tag set only when the node has the field, as there).
  std::optional<std::string> setName, setTag;
  std::optional<int> layer;
  // Transform and rect fields present in the node.
  bool hasTransform = false;
  std::optional<Vec2> pos, scale, anchorMin, anchorMax, pivot, size, rectPos, rectScale;
  std::optional<float> rot, z, rectRot;
  bool hasAnchor = false;
  Vec2 anchor;
  bool hasRect = false;
  std::optional<bool> active;
  std::vector<PreparedNode> children;
  // A template instance: the template's own root, prepared, and its file.
  std::shared_ptr<const PreparedNode> templ;
  std::string templName, templFile;
  // A plain node.
  std::string name = "GameObject";
  struct Comp {
    const ComponentRegistry::Factory* factory;
    std::string type;
    std::string field;  // "components[i]", for errors
    const json* fields;
    std::optional<bool> enabled;
  };
  std::vector<Comp> comps;
};

std::shared_ptr<const PreparedNode> PrepareTemplate(const std::string& file, int depth);

// Throws (anything) when the node is not as a successful build left it; the caller then keeps building
// from the JSON.
void Prepare(const json& node, PreparedNode& p, int depth) {
  if (depth > 64 || !node.is_object()) throw std::runtime_error("not preparable");
  // ApplyCommon: the string it reads keeps its last value when a field is null.
  std::string s;
  if (node.contains("name")) {
    if (auto it = node.find("name"); !it->is_null()) s = it->get<std::string>();
    p.setName = s;
  }
  if (node.contains("tag")) {
    if (auto it = node.find("tag"); !it->is_null()) s = it->get<std::string>();
    p.setTag = s;
  }
  ReadOpt(node, "layer", p.layer);
  ReadOpt(node, "active", p.active);
  if (node.contains("transform")) {
    const json& t = node["transform"];
    p.hasTransform = true;
    ReadOpt(t, "pos", p.pos);
    ReadOpt(t, "rot", p.rot);
    ReadOpt(t, "scale", p.scale);
    ReadOpt(t, "z", p.z);
  }
  if (node.contains("rect")) {
    const json& r = node["rect"];
    p.hasRect = true;
    ReadOpt(r, "anchorMin", p.anchorMin);
    ReadOpt(r, "anchorMax", p.anchorMax);
    if (r.contains("anchor")) {
      p.hasAnchor = true;
      if (auto it = r.find("anchor"); !it->is_null()) p.anchor = it->get<Vec2>();
    }
    ReadOpt(r, "pivot", p.pivot);
    ReadOpt(r, "size", p.size);
    ReadOpt(r, "pos", p.rectPos);
    ReadOpt(r, "rot", p.rectRot);
    ReadOpt(r, "scale", p.rectScale);
  }
  if (node.contains("template")) {
    std::optional<std::string> tname;
    ReadOpt(node, "template", tname);
    p.templName = tname.value_or("");
    p.templFile = "templates/" + p.templName + ".json";
    p.templ = PrepareTemplate(p.templFile, depth + 1);
  } else {
    std::optional<std::string> name;
    ReadOpt(node, "name", name);
    if (name) p.name = *name;
    if (node.contains("components")) {
      const json& comps = node["components"];
      if (!comps.is_array()) throw std::runtime_error("not preparable");
      for (size_t i = 0; i < comps.size(); ++i) {
        const json& cj = comps[i];
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) throw std::runtime_error("not preparable");
        PreparedNode::Comp c;
        c.type = cj["type"].get<std::string>();
        auto it = Factories().find(c.type);
        if (it == Factories().end()) throw std::runtime_error("not preparable");
        c.factory = &it->second;
        c.field = "components[" + std::to_string(i) + "]";
        c.fields = &cj;
        ReadOpt(cj, "enabled", c.enabled);
        p.comps.push_back(std::move(c));
      }
    }
  }
  if (node.contains("children")) {
    const json& kids = node["children"];
    if (!kids.is_array()) throw std::runtime_error("not preparable");
    p.children.resize(kids.size());
    for (size_t i = 0; i < kids.size(); ++i) Prepare(kids[i], p.children[i], depth + 1);
  }
}

std::shared_ptr<const PreparedNode> PrepareTemplate(const std::string& file, int depth) {
  auto& cache = PreparedTemplates();
  if (auto it = cache.find(file); it != cache.end()) return it->second;
  if (!Content::Exists(file)) throw std::runtime_error("not preparable");
  auto p = std::make_shared<PreparedNode>();
  Prepare(Content::Json(file), *p, depth);
  cache.emplace(file, p);
  return p;
}

void ApplyCommonPrepared(const PreparedNode& p, GameObject* go) {
  if (p.setName) go->SetName(*p.setName);
  if (p.setTag) go->SetTag(*p.setTag);
  if (p.layer) go->SetLayer(*p.layer);
}

void ApplyTransformPrepared(const PreparedNode& p, Transform* tr) {
  if (p.pos) tr->localPosition = *p.pos;
  if (p.rot) tr->localRotation = *p.rot;
  if (p.scale) tr->localScale = *p.scale;
  if (p.z) tr->localZ = *p.z;
}

void ApplyRectPrepared(const PreparedNode& p, RectTransform* rt) {
  if (p.anchorMin) rt->anchorMin = *p.anchorMin;
  if (p.anchorMax) rt->anchorMax = *p.anchorMax;
  if (p.hasAnchor) rt->anchorMin = rt->anchorMax = p.anchor;
  if (p.pivot) rt->pivot = *p.pivot;
  if (p.size) rt->sizeDelta = *p.size;
  if (p.rectPos) rt->anchoredPosition = *p.rectPos;
  if (p.rectRot) rt->localRotation = *p.rectRot;
  if (p.rectScale) rt->localScale = *p.rectScale;
}

}  // namespace

// BuildNodeImpl and BuildTemplateInstance, step for step, from a prepared node.
static GameObject* BuildPrepared(const PreparedNode& p, Transform* parent, ContentContext& ctx,
                                 const std::string& parentPath) {
  if (p.templ) {
    std::string outerFile = ctx.File();
    GameObject* outerRoot = ctx.FileRoot();
    ctx.SetFile(p.templFile);
    ctx.SetFileRoot(nullptr);
    GameObject* go = BuildPrepared(*p.templ, parent, ctx, parentPath);
    ctx.SetFile(outerFile);
    ctx.SetFileRoot(outerRoot);
    std::string path = (parentPath.empty() ? "" : parentPath + "/");
    ctx.SetSelf(go, path + go->name());
    ApplyCommonPrepared(p, go);
    path += go->name();
    ctx.SetSelf(go, path);
    if (p.hasTransform) ApplyTransformPrepared(p, go->transform());
    if (p.hasRect) {
      if (!go->rectTransform()) ctx.Fail("rect", "template '" + p.templName + "' is not a UI object");
      ApplyRectPrepared(p, go->rectTransform());
    }
    go->SetActiveRaw(p.active.value_or(go->activeSelf()));
    for (const PreparedNode& k : p.children) BuildPrepared(k, go->transform(), ctx, path);
    return go;
  }
  ctx.SetSelf(nullptr, parentPath);
  std::string path = parentPath.empty() ? p.name : parentPath + "/" + p.name;
  auto* go = GameObject::CreateDetached(p.name, p.hasRect);
  go->transform()->SetParent(parent);
  if (!ctx.FileRoot()) ctx.SetFileRoot(go);
  ctx.SetSelf(go, path);
  ApplyCommonPrepared(p, go);
  go->SetActiveRaw(p.active.value_or(true));
  if (p.hasTransform) ApplyTransformPrepared(p, go->transform());
  if (p.hasRect) ApplyRectPrepared(p, go->rectTransform());
  for (const PreparedNode::Comp& pc : p.comps) {
    std::unique_ptr<Component> c = (*pc.factory)();
    c->SetTypeName(pc.type);
    Component* raw = go->AddComponentRaw(std::move(c), true);
    ctx.SetSelf(go, path);
    try {
      raw->Configure(*pc.fields, ctx);
    } catch (const ContentError&) {
      throw;
    } catch (const std::exception& e) {
      ctx.Fail(pc.field + " (" + pc.type + ")", e.what());
    }
    raw->SetEnabledRaw(pc.enabled.value_or(true));
  }
  for (const PreparedNode& k : p.children) BuildPrepared(k, go->transform(), ctx, path);
  return go;
}

template <class F>
static GameObject* BuildInHolder(Transform* parent, F&& build) {
  // Build under a detached holder so a failure leaves nothing behind, then move into place.
  auto* holder = GameObject::CreateDetached("__building", false);
  GameObject* go = nullptr;
  try {
    go = build(holder->transform());
  } catch (...) {
    holder->MarkDestroyed();
    delete holder;
    throw;
  }
  go->transform()->SetParent(parent ? parent : World::Get().SceneRoot());
  delete holder;
  go->RunAwakeAndEnable();
  return go;
}

GameObject* Content::BuildNode(const json& node, Transform* parent, const std::string& file) {
  return BuildInHolder(parent, [&](Transform* holder) {
    ContentContext ctx(file, nullptr);
    GameObject* go = BuildNodeImpl(node, holder, ctx, "", 0);
    ctx.ResolveAll();
    return go;
  });
}

GameObject* Content::InstantiateOrThrow(const std::string& templateName, Transform* parent) {
  std::string file = "templates/" + templateName + ".json";
  auto& prepared = PreparedTemplates();
  if (auto it = prepared.find(file); it != prepared.end()) {
    std::shared_ptr<const PreparedNode> p = it->second;  // held while it builds
    return BuildInHolder(parent, [&](Transform* holder) {
      ContentContext ctx(file, nullptr);
      GameObject* go = BuildPrepared(*p, holder, ctx, "");
      ctx.ResolveAll();
      return go;
    });
  }
  if (!Exists(file)) throw ContentError("content: " + file + ": no such template");
  GameObject* go = BuildNode(Json(file), parent, file);
  // Built without a content error: the next one is built from the prepared form.
  try {
    PrepareTemplate(file, 0);
  } catch (const std::exception&) {
    PreparedTemplates().erase(file);  // kept building from the JSON
  }
  return go;
}

GameObject* Content::Instantiate(const std::string& templateName, Transform* parent) {
  try {
    return InstantiateOrThrow(templateName, parent);
  } catch (const ContentError& e) {
    // The program prints the fault once, as its own line, when it ends the run.
    Log::Write(LogLevel::Error, e.what(), !World::Exists());
    if (World::Exists()) World::Get().ReportContentFault(e.what());
    return nullptr;
  }
}

namespace {
// Runs `build` into a holder that never wakes, then drops the holder and everything built.
template <class F>
void BuildAndDiscard(F&& build) {
  auto* holder = GameObject::CreateDetached("__checking", false);
  try {
    build(holder->transform());
  } catch (...) {
    holder->MarkDestroyed();
    delete holder;
    throw;
  }
  // MarkDestroyed sends OnDestroy just to awoken components, so those configured from content here
  // are freed without a hook.
  holder->MarkDestroyed();
  delete holder;
}
}  // namespace

namespace {
std::mutex& RequiredMu() {
  static std::mutex mu;
  return mu;
}
std::vector<std::string>& RequiredList() {
  static std::vector<std::string> v;
  return v;
}
}  // namespace

// Duplicates are dropped, so several source files may require the same scene. The constant result
// gives VOSTREL_REQUIRES_SCENE a value to initialise its static with.
bool RequiredScenes::Add(const std::string& name) {
  std::lock_guard<std::mutex> lock(RequiredMu());
  auto& v = RequiredList();
  if (std::find(v.begin(), v.end(), name) == v.end()) v.push_back(name);
  return true;
}

std::vector<std::string> RequiredScenes::All() {
  std::lock_guard<std::mutex> lock(RequiredMu());
  return RequiredList();
}

void Content::CheckScene(const std::string& sceneName) {
  BuildAndDiscard([&](Transform* root) { BuildScene(sceneName, root); });
}

void Content::CheckTemplate(const std::string& templateName) {
  std::string file = "templates/" + templateName + ".json";
  if (!Exists(file)) throw ContentError("content: " + file + ": no such template");
  BuildAndDiscard([&](Transform* root) {
    ContentContext ctx(file, nullptr);
    BuildNodeImpl(Json(file), root, ctx, "", 0);
    ctx.ResolveAll();
  });
}

// Runs no hooks: the objects stay in building state until the caller wakes them. If this throws,
// the objects built so far remain under root, and whoever owns root must free them, as
// BuildAndDiscard does.
void Content::BuildScene(const std::string& sceneName, Transform* root) {
  std::string file = "scenes/" + sceneName + ".json";
  if (!Exists(file)) throw ContentError("content: " + file + ": no such scene");
  const json& sj = Json(file);
  if (!sj.is_object() || !sj.contains("objects") || !sj["objects"].is_array())
    throw ContentError("content: " + file + ": (root): objects: expected a list of objects");
  ContentContext ctx(file, nullptr);
  for (const auto& node : sj["objects"]) {
    ctx.SetFile(file);
    // Cleared for each top-level object, so "~/" in the second one does not resolve against the
    // first one's tree.
    ctx.SetFileRoot(nullptr);
    BuildNodeImpl(node, root, ctx, "", 0);
  }
  ctx.ResolveAll();
}

}  // namespace engine
