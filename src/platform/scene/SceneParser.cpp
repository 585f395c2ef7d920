#include "platform/scene/SceneParser.h"

#include <deque>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include "platform/reflect/FieldTraits.h"
#include "platform/scene/SceneFileError.h"

namespace cb {

namespace {

SourceMark MarkOf(const YAML::Mark& m) { return SourceMark{m.line + 1, m.column + 1}; }

// Walks the event stream once before the document is built: anchors, aliases,
// duplicate keys, complex keys, nesting depth and a second document are refused.
class DocumentChecker final : public YAML::EventHandler {
 public:
  DocumentChecker(const std::string& file, int maxDepth) : file_(file), maxDepth_(maxDepth) {}

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override { Node(mark, anchor, nullptr); }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override {
    Fail(mark, "YAML aliases are not allowed in scene files (use templates to reuse objects)");
  }
  void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, const std::string& value) override {
    Node(mark, anchor, &value);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    Open(mark, anchor, false);
  }
  void OnSequenceEnd() override { Close(); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, YAML::EmitterStyle::value) override {
    Open(mark, anchor, true);
  }
  void OnMapEnd() override { Close(); }

 private:
  struct Level {
    bool isMap;
    bool expectKey = true;
    std::set<std::string> keys;
  };

  [[noreturn]] void Fail(const YAML::Mark& mark, const std::string& message) const {
    throw SceneFileError(file_, MarkOf(mark), message);
  }
  void CheckAnchor(const YAML::Mark& mark, YAML::anchor_t anchor) const {
    if (anchor != YAML::NullAnchor)
      Fail(mark, "YAML anchors are not allowed in scene files (use templates to reuse objects)");
  }
  // A key or value that is not a collection.
  void Node(const YAML::Mark& mark, YAML::anchor_t anchor, const std::string* scalar) {
    CheckAnchor(mark, anchor);
    if (stack_.empty() || !stack_.back().isMap) return;
    Level& level = stack_.back();
    if (level.expectKey) {
      if (!scalar) Fail(mark, "a key must be text");
      if (!level.keys.insert(*scalar).second) Fail(mark, fmt::format("duplicate key '{}'", *scalar));
    }
    level.expectKey = !level.expectKey;
  }
  void Open(const YAML::Mark& mark, YAML::anchor_t anchor, bool isMap) {
    CheckAnchor(mark, anchor);
    if (!stack_.empty() && stack_.back().isMap) {
      if (stack_.back().expectKey) Fail(mark, "a key must be text");
      stack_.back().expectKey = true;
    }
    if (static_cast<int>(stack_.size()) >= maxDepth_)
      Fail(mark, fmt::format("nesting deeper than {} levels", maxDepth_));
    stack_.push_back(Level{isMap, true, {}});
  }
  void Close() { stack_.pop_back(); }

  const std::string& file_;
  int maxDepth_;
  std::vector<Level> stack_;
};

// The checker bounds the depth, so this recursion is bounded too.
SceneValue Convert(const YAML::Node& node) {
  SceneValue out;
  out.mark = MarkOf(node.Mark());
  switch (node.Type()) {
    case YAML::NodeType::Scalar:
      out.kind = SceneValue::Kind::Scalar;
      out.scalar = node.Scalar();
      break;
    case YAML::NodeType::Sequence:
      out.kind = SceneValue::Kind::List;
      for (const auto& item : node) out.items.push_back(Convert(item));
      break;
    case YAML::NodeType::Map:
      out.kind = SceneValue::Kind::Map;
      for (const auto& entry : node) {
        out.entries.emplace_back(entry.first.Scalar(), Convert(entry.second));
        out.keyMarks.push_back(MarkOf(entry.first.Mark()));
      }
      break;
    default:
      out.kind = SceneValue::Kind::Null;
      break;
  }
  return out;
}

}  // namespace

SceneValue ReadYamlDocument(const std::string& text, const std::string& fileLabel, const SceneLimits& limits) {
  if (text.size() > limits.maxFileBytes)
    throw SceneFileError(fileLabel, {},
                         fmt::format("file is {} bytes, more than the limit of {}", text.size(), limits.maxFileBytes));
  try {
    std::istringstream stream(text);
    YAML::Parser parser(stream);
    DocumentChecker checker(fileLabel, limits.maxDepth);
    parser.HandleNextDocument(checker);
    if (parser.HandleNextDocument(checker))
      throw SceneFileError(fileLabel, {}, "a scene file holds one YAML document, this one holds more");
    YAML::Node root = YAML::Load(text);
    return Convert(root);
  } catch (const YAML::Exception& e) {
    throw SceneFileError(fileLabel, MarkOf(e.mark), "YAML syntax: " + e.msg);
  }
}

SceneValue ReadYamlFile(const std::filesystem::path& file, const std::string& fileLabel, const SceneLimits& limits) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) throw SceneFileError(fileLabel, {}, "no such file");
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size > limits.maxFileBytes)
    throw SceneFileError(fileLabel, {}, fmt::format("file is {} bytes, more than the limit of {}", size, limits.maxFileBytes));
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SceneFileError(fileLabel, {}, "cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return ReadYamlDocument(text.str(), fileLabel, limits);
}

namespace {

class SceneReader final : public FieldParseContext {
 public:
  SceneReader(const std::string& file, const SceneLimits& limits, SceneData& out)
      : limits_(limits), scene_(out) {
    files_.push_back(file);
    file_ = &files_.back();
  }

  // `baseDir` is where included files are looked up; empty: no includes allowed.
  void Read(const SceneValue& root, const std::filesystem::path& baseDir) {
    ReadPart(root, true);
    if (const SceneValue* include = root.Find("include")) {
      if (baseDir.empty()) Fail(*include, "this scene cannot include files");
      if (!include->IsList()) Fail(*include, "'include' must be a list of files");
      for (const SceneValue& item : include->items) {
        const std::string name = Text(item, "an included file");
        const std::filesystem::path relative(name);
        bool safe = !relative.empty() && !relative.is_absolute();
        for (const auto& part : relative) safe = safe && part != "..";
        if (!safe) Fail(item, fmt::format("included file '{}' must be a relative path inside the scene directory", name));
        const std::filesystem::path path = baseDir / relative;
        const std::string* previous = file_;
        files_.push_back(path.string());
        included_.push_back(ReadYamlFile(path, files_.back(), limits_));
        file_ = &files_.back();
        ReadPart(included_.back(), false);
        file_ = previous;
      }
    }
    ResolveClasses();
    ReadFields();
  }

  void ReadPart(const SceneValue& root, bool main) {
    if (!root.IsMap()) Fail(root, "a scene file is a map with 'assets', 'objects' and 'templates'");
    if (main)
      CheckKeys(root, {"assets", "objects", "templates", "include"});
    else
      CheckKeys(root, {"assets", "objects", "templates"});
    if (const SceneValue* assets = root.Find("assets")) ReadAssets(*assets);
    if (const SceneValue* objects = root.Find("objects")) ReadObjectList(*objects, false);
    if (const SceneValue* templates = root.Find("templates")) ReadObjectList(*templates, true);
  }

  // --- FieldParseContext -----------------------------------------------------
  ObjectLink ResolveObject(const SceneValue& v) override {
    if (v.IsNull()) return {};
    if (!v.IsScalar()) Fail(v, "expected an object path (\"/Root/Child\" or \"$Template/Child\") or null");
    const std::string& path = v.scalar;
    if (path.size() < 2 || (path[0] != '/' && path[0] != '$'))
      Fail(v, fmt::format("'{}' is not an object path: it starts with / for a scene object or $ for a template", path));
    const std::vector<int>& top = path[0] == '/' ? scene_.roots : scene_.templates;
    const std::vector<int>* level = &top;
    std::string walked(1, path[0]);
    std::size_t start = 1;
    int found = -1;
    while (start <= path.size()) {
      std::size_t slash = path.find('/', start);
      if (slash == std::string::npos) slash = path.size();
      const std::string segment = path.substr(start, slash - start);
      if (segment.empty()) Fail(v, fmt::format("object path '{}' has an empty name in it", path));
      found = -1;
      int matches = 0;
      for (int index : *level)
        if (scene_.objects[index].name == segment) {
          if (found < 0) found = index;
          ++matches;
        }
      const std::string where = walked.size() == 1 ? (path[0] == '/' ? "the scene root" : "the templates") : walked;
      if (matches == 0) Fail(v, fmt::format("no object named '{}' under {} (path '{}')", segment, where, path));
      if (matches > 1)
        Fail(v, fmt::format("{} objects named '{}' under {}: a path needs the name to be unique (path '{}')", matches,
                            segment, where, path));
      walked += (walked.size() == 1 ? "" : "/") + segment;
      level = &scene_.objects[found].children;
      start = slash + 1;
    }
    return ObjectLink{found};
  }

  bool ObjectHasComponent(ObjectLink object, const ClassInfo& cls) const override {
    for (const ComponentData& c : scene_.objects[object.index].components)
      if (c.cls && c.cls->IsA(cls)) return true;
    return false;
  }

  int MaterialIndex(const SceneValue& name) override {
    if (!name.IsScalar()) Fail(name, "expected a material name");
    for (std::size_t i = 0; i < scene_.materials.size(); ++i)
      if (scene_.materials[i].name == name.scalar) return static_cast<int>(i);
    Fail(name, fmt::format("no material named '{}' under assets.materials", name.scalar));
  }

  void CheckAsset(const SceneValue& name, AssetKind kind) override {
    const auto& list = kind == AssetKind::Clip ? scene_.clips : scene_.avatars;
    const char* section = kind == AssetKind::Clip ? "clips" : "avatars";
    if (!name.IsScalar()) Fail(name, fmt::format("expected a name from assets.{}", section));
    for (const auto& n : list)
      if (n == name.scalar) return;
    Fail(name, fmt::format("no asset named '{}' under assets.{}", name.scalar, section));
  }

  const ClassInfo* FindClass(std::string_view name) const override { return ClassRegistry::Global().Find(name); }

  void Raise(const SceneValue& at, const std::string& message) override {
    throw SceneFileError(*file_, at.mark, context_.empty() ? message : context_ + ": " + message);
  }

 private:
  struct PendingComponent {
    int object;
    std::size_t index;
    const SceneValue* value;
    const std::string* file;
  };

  void CheckKeys(const SceneValue& map, std::initializer_list<std::string_view> allowed) {
    for (std::size_t i = 0; i < map.entries.size(); ++i) {
      bool ok = false;
      for (auto a : allowed) ok = ok || map.entries[i].first == a;
      if (!ok) {
        std::string list;
        for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        SceneValue at;
        at.mark = map.keyMarks[i];
        Fail(at, fmt::format("unknown key '{}' (expected one of: {})", map.entries[i].first, list));
      }
    }
  }

  std::string Text(const SceneValue& v, const char* what) {
    if (!v.IsScalar()) Fail(v, fmt::format("{} must be text", what));
    return v.scalar;
  }

  std::vector<std::string> Names(const SceneValue& v, const char* what) {
    std::vector<std::string> out;
    if (v.IsNull()) return out;
    if (!v.IsList()) Fail(v, fmt::format("{} must be a list of names", what));
    for (const auto& item : v.items) {
      std::string name = Text(item, what);
      for (const auto& n : out)
        if (n == name) Fail(item, fmt::format("'{}' is listed twice in {}", name, what));
      out.push_back(std::move(name));
    }
    return out;
  }

  void ReadAssets(const SceneValue& assets) {
    context_ = "assets";
    if (!assets.IsMap()) Fail(assets, "expected a map with 'clips', 'avatars' and 'materials'");
    CheckKeys(assets, {"clips", "avatars", "materials"});
    auto merge = [&](std::vector<std::string>& into, const SceneValue& list, const char* what) {
      for (std::string& name : Names(list, what)) {
        for (const auto& n : into)
          if (n == name) Fail(list, fmt::format("'{}' is listed twice in {}", name, what));
        into.push_back(std::move(name));
      }
    };
    if (const SceneValue* clips = assets.Find("clips")) merge(scene_.clips, *clips, "assets.clips");
    if (const SceneValue* avatars = assets.Find("avatars")) merge(scene_.avatars, *avatars, "assets.avatars");
    if (const SceneValue* materials = assets.Find("materials")) {
      if (!materials->IsList()) Fail(*materials, "assets.materials must be a list");
      for (const auto& m : materials->items) scene_.materials.push_back(ReadMaterial(m));
    }
    context_.clear();
  }

  template <class T>
  T Number(const SceneValue& v) {
    FieldValue parsed = FieldTraits<T>::Parse(v, *this);
    T out{};
    struct NoLinks final : LinkTable {
      GameObject* Object(ObjectLink) const override { return nullptr; }
      MaterialRef Material(int) const override { return {}; }
    } none;
    FieldTraits<T>::Assign(out, parsed, none);
    return out;
  }

  Material ReadMaterial(const SceneValue& v) {
    if (!v.IsMap()) Fail(v, "a material is a map with at least a 'name'");
    CheckKeys(v, {"name", "colors", "floats", "ints", "keywords", "renderQueue", "tags", "textureOffset", "mainTexture"});
    Material m;
    const SceneValue* name = v.Find("name");
    if (!name) Fail(v, "a material needs a 'name'");
    m.name = Text(*name, "a material name");
    for (const auto& other : scene_.materials)
      if (other.name == m.name) Fail(*name, fmt::format("two materials named '{}'", m.name));
    context_ = "material '" + m.name + "'";
    auto eachEntry = [&](const char* key, auto&& f) {
      const SceneValue* map = v.Find(key);
      if (!map || map->IsNull()) return;
      if (!map->IsMap()) Fail(*map, fmt::format("'{}' must be a map of property names to values", key));
      for (const auto& [prop, value] : map->entries) f(prop, value);
    };
    eachEntry("colors", [&](const std::string& p, const SceneValue& value) { m.colors[p] = Number<glm::vec4>(value); });
    eachEntry("floats", [&](const std::string& p, const SceneValue& value) { m.floats[p] = Number<float>(value); });
    eachEntry("ints", [&](const std::string& p, const SceneValue& value) { m.ints[p] = Number<int>(value); });
    eachEntry("tags", [&](const std::string& p, const SceneValue& value) { m.overrideTags[p] = Text(value, "a tag value"); });
    if (const SceneValue* k = v.Find("keywords"))
      for (auto& word : Names(*k, "keywords")) m.keywords.insert(word);
    if (const SceneValue* q = v.Find("renderQueue")) m.renderQueue = Number<int>(*q);
    if (const SceneValue* o = v.Find("textureOffset")) m.textureOffset = Number<glm::vec2>(*o);
    if (const SceneValue* t = v.Find("mainTexture")) m.mainTexture = Text(*t, "mainTexture");
    context_.clear();
    return m;
  }

  void ReadObjectList(const SceneValue& list, bool templates) {
    if (list.IsNull()) return;
    if (!list.IsList()) Fail(list, templates ? "'templates' must be a list of objects" : "'objects' must be a list of objects");
    // Iterative, so that the object depth limit is the only bound.
    struct Work {
      const SceneValue* value;
      int parent;
      int depth;
    };
    std::vector<Work> stack;
    for (auto it = list.items.rbegin(); it != list.items.rend(); ++it) stack.push_back({&*it, -1, 1});
    while (!stack.empty()) {
      Work w = stack.back();
      stack.pop_back();
      const int index = ReadObject(*w.value, w.parent, templates, w.depth);
      if (const SceneValue* children = w.value->Find("children")) {
        if (children->IsNull()) continue;
        if (!children->IsList()) Fail(*children, "'children' must be a list of objects");
        for (auto it = children->items.rbegin(); it != children->items.rend(); ++it)
          stack.push_back({&*it, index, w.depth + 1});
      }
    }
  }

  int ReadObject(const SceneValue& v, int parent, bool templates, int depth) {
    context_.clear();
    if (!v.IsMap()) Fail(v, "an object is a map with at least a 'name'");
    if (depth > limits_.maxObjectDepth)
      Fail(v, fmt::format("objects nested deeper than {} levels", limits_.maxObjectDepth));
    CheckKeys(v, {"name", "tag", "layer", "active", "position", "rotation", "components", "children"});
    ObjectData o;
    o.mark = v.mark;
    o.parent = parent;
    o.inTemplate = templates;
    const SceneValue* name = v.Find("name");
    if (!name) Fail(v, "an object needs a 'name'");
    o.name = Text(*name, "an object name");
    if (o.name.empty() || o.name.find('/') != std::string::npos || o.name.front() == '$')
      Fail(*name, fmt::format("object name '{}' must be non-empty, without '/', and not start with '$'", o.name));
    if (templates && parent < 0)
      for (int t : scene_.templates)
        if (scene_.objects[t].name == o.name) Fail(*name, fmt::format("two templates named '{}'", o.name));
    context_ = fmt::format("object '{}'", o.name);
    if (const SceneValue* tag = v.Find("tag")) o.tag = Text(*tag, "a tag");
    if (const SceneValue* layer = v.Find("layer")) o.layer = Number<int>(*layer);
    if (const SceneValue* active = v.Find("active")) o.active = Number<bool>(*active);
    if (const SceneValue* position = v.Find("position")) o.position = Number<glm::vec3>(*position);
    if (const SceneValue* rotation = v.Find("rotation")) o.rotation = Number<glm::quat>(*rotation);
    const int index = static_cast<int>(scene_.objects.size());
    if (const SceneValue* components = v.Find("components")) {
      if (!components->IsNull() && !components->IsList()) Fail(*components, "'components' must be a list");
      for (const auto& c : components->items) {
        pending_.push_back({index, o.components.size(), &c, file_});
        o.components.emplace_back();
        o.components.back().mark = c.mark;
      }
    }
    scene_.objects.push_back(std::move(o));
    if (parent >= 0)
      scene_.objects[parent].children.push_back(index);
    else
      (templates ? scene_.templates : scene_.roots).push_back(index);
    context_.clear();
    return index;
  }

  std::string ObjectPath(int index) const {
    std::string path;
    const ObjectData* o = &scene_.objects[index];
    while (true) {
      path = o->name + (path.empty() ? "" : "/" + path);
      if (o->parent < 0) break;
      o = &scene_.objects[o->parent];
    }
    return (o->inTemplate ? "$" : "/") + path;
  }

  void ResolveClasses() {
    for (const PendingComponent& p : pending_) {
      file_ = p.file;
      context_ = "object " + ObjectPath(p.object);
      const SceneValue& v = *p.value;
      if (!v.IsMap()) Fail(v, "a component is a map with a 'class' and its fields");
      const SceneValue* cls = v.Find("class");
      if (!cls) Fail(v, "a component needs a 'class'");
      const std::string name = Text(*cls, "a class name");
      const ClassInfo* info = FindClass(name);
      if (!info) Fail(*cls, fmt::format("unknown component class '{}'", name));
      if (!info->create) Fail(*cls, fmt::format("component class '{}' cannot be placed in a scene", name));
      scene_.objects[p.object].components[p.index].cls = info;
    }
    context_.clear();
  }

  void ReadFields() {
    for (const PendingComponent& p : pending_) {
      file_ = p.file;
      ComponentData& data = scene_.objects[p.object].components[p.index];
      const std::string where = fmt::format("object {}, component {}", ObjectPath(p.object), data.cls->name);
      const SceneValue& v = *p.value;
      for (std::size_t i = 0; i < v.entries.size(); ++i) {
        const auto& [key, value] = v.entries[i];
        if (key == "class") continue;
        context_ = where;
        if (key == "enabled") {
          data.enabled = Number<bool>(value);
          continue;
        }
        const FieldInfo* field = data.cls->FindField(key);
        if (!field) {
          std::string known;
          for (const auto& f : data.cls->fields) known += (known.empty() ? "" : ", ") + f.name;
          SceneValue at;
          at.mark = v.keyMarks[i];
          Fail(at, fmt::format("unknown field '{}' (fields of {}: {})", key, data.cls->name,
                               known.empty() ? "none" : known));
        }
        context_ = fmt::format("{}, field '{}' ({})", where, key, field->ops->TypeName());
        data.fields.emplace_back(field, field->ops->Parse(value, *this));
      }
    }
    context_.clear();
  }

  std::deque<std::string> files_;     // the scene file and every included one
  std::deque<SceneValue> included_;
  const std::string* file_;           // the file being read, for errors
  const SceneLimits& limits_;
  SceneData& scene_;
  std::vector<PendingComponent> pending_;
  std::string context_;
};

}  // namespace

SceneData ParseScene(const std::string& text, const std::string& sceneName, const std::string& fileLabel,
                     const SceneLimits& limits) {
  SceneValue root = ReadYamlDocument(text, fileLabel, limits);
  SceneData scene;
  scene.name = sceneName;
  scene.file = fileLabel;
  SceneReader(fileLabel, limits, scene).Read(root, {});
  return scene;
}

SceneData ParseSceneFile(const std::filesystem::path& file, const std::string& sceneName, const std::string& fileLabel,
                         const SceneLimits& limits) {
  SceneValue root = ReadYamlFile(file, fileLabel, limits);
  SceneData scene;
  scene.name = sceneName;
  scene.file = fileLabel;
  SceneReader(fileLabel, limits, scene).Read(root, file.parent_path());
  return scene;
}

}  // namespace cb
