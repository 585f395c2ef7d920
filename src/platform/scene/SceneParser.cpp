#include "platform/scene/SceneParser.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <span>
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

  void OnDocumentStart(const YAML::Mark& mark) override { documentStart_ = mark; }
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
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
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

 public:
  // Where the last document read starts (its first token).
  SourceMark DocumentStart() const { return MarkOf(documentStart_); }

 private:
  const std::string& file_;
  YAML::Mark documentStart_;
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
    default: out.kind = SceneValue::Kind::Null; break;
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
      throw SceneFileError(fileLabel, checker.DocumentStart(),
                           "a scene file holds one YAML document; a second one starts here");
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
    throw SceneFileError(fileLabel, {},
                         fmt::format("file is {} bytes, more than the limit of {}", size, limits.maxFileBytes));
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SceneFileError(fileLabel, {}, "cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return ReadYamlDocument(text.str(), fileLabel, limits);
}

namespace {

// A template as its file writes it: instances read it again in their own place.
struct TemplateSource {
  const SceneValue* value;  // its entry in the file's `templates`
  const std::string* file;
};

// One instance being read. Its template's objects are read once more under the
// instance's place, with the instance entry's overrides on top; the template's own
// paths (`$Template/...`) lead into this copy.
struct Frame {
  std::string templateName;
  const TemplateSource* source;
  const SceneValue* entry;     // the `instance:` entry
  const std::string* file;     // where the entry is written
  Frame* outer;                // the instance whose template holds the entry; null outside instances
  int root = -1;               // the copy's root object, once read
  std::vector<int> childUses;  // per entry of the entry's `children`
  std::vector<bool> removed;   // per item of the entry's `removeChildren`
};

std::string JoinPath(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "/" + name;
}

// The name an object entry gives its object, or "" when it gives none.
std::string EntryName(const SceneValue& v) {
  if (!v.IsMap()) return {};
  const SceneValue* name = v.Find("name");
  if (!name) name = v.Find("instance");  // an instance is named after its template by default
  return name && name->IsScalar() ? name->scalar : std::string();
}

std::string ClassText(const SceneValue& component) {
  const SceneValue* cls = component.IsMap() ? component.Find("class") : nullptr;
  return cls && cls->IsScalar() ? cls->scalar : std::string();
}

class SceneReader final : public FieldParseContext {
 public:
  SceneReader(const std::string& file, const SceneLimits& limits, SceneData& out) : limits_(limits), scene_(out) {
    files_.push_back(std::make_shared<const std::string>(file));
    file_ = files_.back().get();
  }

  // `baseDir` is where included files are looked up (empty: no includes allowed);
  // they must lie inside `sceneDir` once every link is followed.
  void Read(const SceneValue& root, const std::filesystem::path& baseDir, const std::filesystem::path& sceneDir) {
    if (!root.IsMap()) Fail(root, "a scene file is a map with 'assets', 'objects' and 'templates'");
    std::vector<std::pair<const SceneValue*, const std::string*>> parts{{&root, file_}};
    if (const SceneValue* include = root.Find("include")) {
      if (baseDir.empty()) Fail(*include, "this scene cannot include files");
      if (!include->IsList()) Fail(*include, "'include' must be a list of files");
      for (const SceneValue& item : include->items) {
        const std::string name = Text(item, "an included file");
        const std::filesystem::path resolved = ResolveSceneFile(sceneDir, baseDir, name);
        // Nothing of a file outside is read, so no message can show its content.
        if (resolved.empty())
          Fail(item, fmt::format("included file '{}' must be a relative path that stays inside the scene directory "
                                 "{} (symbolic links included)",
                                 name, sceneDir.string()));
        // Named as the scene file is named: beside it, as written.
        const std::string label = (std::filesystem::path(*files_.front()).parent_path() / name).string();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(resolved, ec))
          Fail(item, fmt::format("included file '{}' does not exist ({})", name, label));
        files_.push_back(std::make_shared<const std::string>(label));
        included_.push_back(ReadYamlFile(resolved, *files_.back(), limits_));
        parts.emplace_back(&included_.back(), files_.back().get());
      }
    }
    // An instance may come before its template, or stand in another file.
    for (const auto& [part, file] : parts) CollectTemplates(*part, file);
    for (const auto& [part, file] : parts) {
      file_ = file;
      ReadPart(*part, part == &root);
    }
    file_ = files_.front().get();
    ResolveClasses();
    ReadFields();
  }

  void ReadPart(const SceneValue& root, bool main) {
    if (!root.IsMap()) Fail(root, "a scene file is a map with 'assets', 'objects' and 'templates'");
    if (main) CheckKeys(root, {"assets", "objects", "templates", "include"});
    else CheckKeys(root, {"assets", "objects", "templates"});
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
    const std::vector<int>* level = path[0] == '/' ? &scene_.roots : &scene_.templates;
    std::string walked(1, path[0]);
    std::size_t start = 1;
    int found = -1;
    // Read as part of an instance, a path into the instance's template leads into
    // the instance's own copy, as it does for a copy the code makes of a template.
    if (path[0] == '$') {
      const std::size_t slash = path.find('/');
      const std::string top = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
      for (const Frame* f = chain_; f; f = f->outer)
        if (f->templateName == top) {
          found = f->root;
          level = &scene_.objects[found].children;
          walked = ObjectPath(found);
          start = top.size() + 2;
          break;
        }
    }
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
  // Field values for one component, as one place in a file writes them: its entry,
  // then the changes instances make to it, each read where it is written.
  struct FieldLayer {
    const SceneValue* value;
    const std::string* file;
    const Frame* chain;  // the instances the value is read in, innermost first
  };
  struct PendingComponent {
    int object;
    std::size_t index;
    std::vector<FieldLayer> layers;  // the first holds the class
  };
  // An object entry waiting to be read; without a value, the end of an instance.
  struct Work {
    const SceneValue* value;
    int parent;
    int depth;
    const std::string* file;
    Frame* frame;  // the innermost instance whose template holds the value
    bool inTemplate;
  };
  // Changes to one object made by an instance: the instance entry for the copy's
  // root, an entry of its `children` for the objects under it.
  struct Override {
    const SceneValue* value;
    Frame* frame;
  };

  void CheckKeys(const SceneValue& map, std::initializer_list<std::string_view> allowed) {
    for (std::size_t i = 0; i < map.entries.size(); ++i) {
      bool ok = false;
      for (auto a : allowed) ok = ok || map.entries[i].first == a;
      if (!ok) {
        std::string list;
        for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        Fail(KeyAt(map, i), fmt::format("unknown key '{}' (expected one of: {})", map.entries[i].first, list));
      }
    }
  }

  std::shared_ptr<const std::string> Shared(const std::string* file) const {
    for (const auto& f : files_)
      if (f.get() == file) return f;
    assert(false && "every file read is in files_");
    return nullptr;
  }

  static SceneValue KeyAt(const SceneValue& map, std::size_t i) {
    SceneValue at;
    at.mark = map.keyMarks[i];
    return at;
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
    CheckKeys(v,
              {"name", "colors", "floats", "ints", "keywords", "renderQueue", "tags", "textureOffset", "mainTexture"});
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
    eachEntry("tags",
              [&](const std::string& p, const SceneValue& value) { m.overrideTags[p] = Text(value, "a tag value"); });
    if (const SceneValue* k = v.Find("keywords"))
      for (auto& word : Names(*k, "keywords")) m.keywords.insert(word);
    if (const SceneValue* q = v.Find("renderQueue")) m.renderQueue = Number<int>(*q);
    if (const SceneValue* o = v.Find("textureOffset")) m.textureOffset = Number<glm::vec2>(*o);
    if (const SceneValue* t = v.Find("mainTexture")) m.mainTexture = Text(*t, "mainTexture");
    context_.clear();
    return m;
  }

  void CollectTemplates(const SceneValue& part, const std::string* file) {
    const SceneValue* list = part.IsMap() ? part.Find("templates") : nullptr;
    if (!list || !list->IsList()) return;  // reported when the part is read
    for (const SceneValue& entry : list->items) {
      const std::string name = EntryName(entry);
      if (!name.empty()) templateSources_.emplace(name, TemplateSource{&entry, file});  // a second is refused later
    }
  }

  void ReadObjectList(const SceneValue& list, bool templates) {
    if (list.IsNull()) return;
    if (!list.IsList())
      Fail(list, templates ? "'templates' must be a list of objects" : "'objects' must be a list of objects");
    const std::string* listFile = file_;
    // Iterative, so that the object depth limit is the only bound.
    std::vector<Work> stack;
    for (auto it = list.items.rbegin(); it != list.items.rend(); ++it)
      stack.push_back({&*it, -1, 1, file_, nullptr, templates});
    while (!stack.empty()) {
      const Work w = stack.back();
      stack.pop_back();
      if (w.value) ReadObject(w, stack);
      else CheckOverridesUsed(*w.frame);
    }
    file_ = listFile;
  }

  // Reads one object entry (an instance entry stands for its template's root object,
  // changed by the entry) and queues its children.
  void ReadObject(const Work& w, std::vector<Work>& stack) {
    context_.clear();
    file_ = w.file;
    if (w.depth > limits_.maxObjectDepth)
      Fail(*w.value, fmt::format("objects nested deeper than {} levels", limits_.maxObjectDepth));
    if (scene_.objects.size() >= limits_.maxObjects)
      Fail(*w.value, fmt::format("more than {} objects in the scene, instances included", limits_.maxObjects));
    if (w.parent < 0) declaring_ = w.inTemplate ? EntryName(*w.value) : std::string();
    const SceneValue* v = w.value;
    if (w.inTemplate && w.parent < 0 && v->IsMap() && v->Find("instance") && !v->Find("name"))
      Fail(*v, "an instance among the templates needs a 'name' of its own");
    Frame* frame = w.frame;
    while (v->IsMap() && v->Find("instance")) {
      frame = OpenInstance(*v, frame);
      v = frame->source->value;
      file_ = frame->source->file;
    }
    const std::string* file = file_;  // where the object's own entry is written
    if (!v->IsMap()) Fail(*v, "an object is a map with at least a 'name'");
    CheckKeys(*v, {"name", "tag", "layer", "active", "position", "rotation", "rect", "components", "children"});
    ObjectData o;
    o.source = {Shared(w.file), w.value->mark};
    o.parent = w.parent;
    o.inTemplate = w.inTemplate;
    const SceneValue* name = v->Find("name");
    if (!name) Fail(*v, "an object needs a 'name'");

    // The instances whose copy starts here, innermost first: their entries change
    // the object first, and may rename it.
    std::vector<Override> overrides;
    for (Frame* f = frame; f && f->root < 0; f = f->outer) overrides.push_back({f->entry, f});
    const std::size_t opened = overrides.size();
    for (const Override& over : overrides)
      if (const SceneValue* rename = over.value->Find("name")) {
        name = rename;
        file_ = over.frame->file;
      }
    o.name = Text(*name, "an object name");
    if (o.name.empty() || o.name.find('/') != std::string::npos || o.name.front() == '$')
      Fail(*name, fmt::format("object name '{}' must be non-empty, without '/', and not start with '$'", o.name));
    if (w.inTemplate && w.parent < 0)
      for (int t : scene_.templates)
        if (scene_.objects[t].name == o.name) Fail(*name, fmt::format("two templates named '{}'", o.name));
    // Then the instances around it change it through their `children`, by path.
    for (Frame* f = opened ? overrides.back().frame->outer : frame; f; f = f->outer)
      if (const SceneValue* change = ChildOverride(*f, JoinPath(PathFrom(f->root, w.parent), o.name)))
        overrides.push_back({change, f});

    context_ = fmt::format("object '{}'", o.name);
    file_ = file;
    ReadPlacement(*v, o);
    for (const Override& over : overrides) {
      file_ = over.frame->file;
      ReadPlacement(*over.value, o);
    }

    const int index = static_cast<int>(scene_.objects.size());
    std::vector<std::size_t> slots;  // the pending entry of each of the object's components
    auto addComponents = [&](const SceneValue* list, const char* key, const std::string* listFile, const Frame* chain) {
      if (!list || list->IsNull()) return;
      file_ = listFile;
      if (!list->IsList()) Fail(*list, fmt::format("'{}' must be a list", key));
      for (const SceneValue& c : list->items) {
        if (pending_.size() >= limits_.maxComponents)
          Fail(c, fmt::format("more than {} components in the scene, instances included", limits_.maxComponents));
        slots.push_back(pending_.size());
        pending_.push_back({index, o.components.size(), {FieldLayer{&c, listFile, chain}}});
        o.components.emplace_back().source = {Shared(listFile), c.mark};
      }
    };
    addComponents(v->Find("components"), "components", file, frame);
    for (const Override& over : overrides) {
      file_ = over.frame->file;
      if (const SceneValue* changes = over.value->Find("components")) ChangeComponents(*changes, slots, over);
      addComponents(over.value->Find("addComponents"), "addComponents", over.frame->file, over.frame->outer);
    }

    for (std::size_t i = 0; i < opened; ++i) overrides[i].frame->root = index;
    scene_.objects.push_back(std::move(o));
    if (w.parent >= 0) scene_.objects[w.parent].children.push_back(index);
    else (w.inTemplate ? scene_.templates : scene_.roots).push_back(index);
    context_.clear();
    QueueChildren(w, *v, file, frame, index, std::span(overrides).first(opened), overrides, stack);
  }

  // The children of object `index`: its entry's (less those an instance removes), then
  // those the instances add, then for each instance whose copy starts here, its end.
  void QueueChildren(const Work& w, const SceneValue& v, const std::string* file, Frame* frame, int index,
                     std::span<const Override> opened, const std::vector<Override>& overrides,
                     std::vector<Work>& stack) {
    std::vector<Work> children;
    if (const SceneValue* list = v.Find("children"); list && !list->IsNull()) {
      file_ = file;
      if (!list->IsList()) Fail(*list, "'children' must be a list of objects");
      for (const SceneValue& c : list->items)
        if (!Removed(c, index, frame)) children.push_back({&c, index, w.depth + 1, file, frame, w.inTemplate});
    }
    for (const Override& over : overrides)
      if (const SceneValue* list = over.value->Find("addChildren"); list && !list->IsNull()) {
        file_ = over.frame->file;
        if (!list->IsList()) Fail(*list, "'addChildren' must be a list of objects");
        for (const SceneValue& c : list->items)
          children.push_back({&c, index, w.depth + 1, over.frame->file, over.frame->outer, w.inTemplate});
      }
    // An instance's overrides are checked once all of its copy is read.
    for (const Override& over : opened) stack.push_back({nullptr, index, w.depth, file, over.frame, w.inTemplate});
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }

  void ReadPlacement(const SceneValue& v, ObjectData& o) {
    if (const SceneValue* tag = v.Find("tag")) o.tag = Text(*tag, "a tag");
    if (const SceneValue* layer = v.Find("layer")) o.layer = Number<int>(*layer);
    if (const SceneValue* active = v.Find("active")) o.active = Number<bool>(*active);
    if (const SceneValue* position = v.Find("position")) o.position = Number<glm::vec3>(*position);
    if (const SceneValue* rotation = v.Find("rotation")) o.rotation = Number<glm::quat>(*rotation);
    if (const SceneValue* rect = v.Find("rect")) {
      const glm::vec4 r = Number<glm::vec4>(*rect);
      if (!(r.z > 0 && r.w > 0))
        Fail(*rect, "a rect is [x, y, width, height] in screen pixels, with a width and height above 0");
      o.rect = r;
    }
  }

  Frame* OpenInstance(const SceneValue& entry, Frame* outer) {
    CheckKeys(entry, {"instance", "name", "tag", "layer", "active", "position", "rotation", "rect", "components",
                      "children", "removeChildren", "addComponents", "addChildren"});
    const SceneValue& which = *entry.Find("instance");
    const std::string name = Text(which, "a template name");
    auto source = templateSources_.find(name);
    if (source == templateSources_.end())
      Fail(which, fmt::format("no template named '{}' in this scene or the files it includes", name));
    std::string chain = name;
    bool cycle = name == declaring_;
    for (const Frame* f = outer; f; f = f->outer) {
      chain = f->templateName + " > " + chain;
      cycle = cycle || f->templateName == name;
    }
    if (cycle)
      Fail(which, fmt::format("template '{}' would contain itself ({})", name,
                              declaring_.empty() ? chain : declaring_ + " > " + chain));
    Frame frame{name, &source->second, &entry, file_, outer, -1, {}, {}};
    if (const SceneValue* children = entry.Find("children"); children && !children->IsNull()) {
      if (!children->IsMap())
        Fail(*children, "an instance's 'children' is a map from a child's path (\"Bar Holder/Fill\") to its changes");
      frame.childUses.resize(children->entries.size());
    }
    if (const SceneValue* remove = entry.Find("removeChildren"); remove && !remove->IsNull()) {
      if (!remove->IsList()) Fail(*remove, "'removeChildren' must be a list of child paths");
      for (const SceneValue& path : remove->items) Text(path, "a child path");
      frame.removed.resize(remove->items.size());
    }
    frames_.push_back(std::move(frame));
    return &frames_.back();
  }

  // The changes instance `f` makes to its object at `path`, or null.
  const SceneValue* ChildOverride(Frame& f, const std::string& path) {
    const SceneValue* children = f.entry->Find("children");
    if (!children || !children->IsMap()) return nullptr;
    for (std::size_t i = 0; i < children->entries.size(); ++i) {
      if (children->entries[i].first != path) continue;
      file_ = f.file;
      if (f.childUses[i]++)
        Fail(KeyAt(*children, i),
             fmt::format("more than one object at '{}' in template {}: the names on a path must be "
                         "unique",
                         path, f.templateName));
      const SceneValue& change = children->entries[i].second;
      if (!change.IsMap()) Fail(change, "the changes to a child are a map like an object's, without 'name'");
      CheckKeys(change, {"tag", "layer", "active", "position", "rotation", "rect", "components", "addComponents",
                         "addChildren"});
      return &change;
    }
    return nullptr;
  }

  // Whether an instance leaves out child entry `c` of object `parent`.
  bool Removed(const SceneValue& c, int parent, Frame* frame) {
    const std::string name = EntryName(c);
    if (name.empty()) return false;  // reported when the entry is read
    for (Frame* f = frame; f; f = f->outer) {
      const SceneValue* remove = f->entry->Find("removeChildren");
      if (!remove) continue;
      const std::string path = JoinPath(PathFrom(f->root, parent), name);
      for (std::size_t i = 0; i < remove->items.size(); ++i)
        if (remove->items[i].scalar == path) {
          f->removed[i] = true;
          return true;
        }
    }
    return false;
  }

  void CheckOverridesUsed(const Frame& f) {
    file_ = f.file;
    context_.clear();
    if (const SceneValue* children = f.entry->Find("children"))
      for (std::size_t i = 0; i < f.childUses.size(); ++i)
        if (!f.childUses[i])
          Fail(KeyAt(*children, i), fmt::format("no object at '{}' in template {} (a path leads from the instance "
                                                "down by the template's names, like \"Bar Holder/Fill\")",
                                                children->entries[i].first, f.templateName));
    if (const SceneValue* remove = f.entry->Find("removeChildren"))
      for (std::size_t i = 0; i < f.removed.size(); ++i)
        if (!f.removed[i])
          Fail(remove->items[i],
               fmt::format("no object at '{}' in template {} to remove", remove->items[i].scalar, f.templateName));
  }

  // Field changes by class: `Class`, or `Class#2` for the second of that class.
  void ChangeComponents(const SceneValue& changes, const std::vector<std::size_t>& slots, const Override& over) {
    if (changes.IsNull()) return;
    if (!changes.IsMap())
      Fail(changes,
           "an instance's 'components' is a map from a component class (Class#2 for the second of a class) "
           "to the fields it changes");
    for (std::size_t i = 0; i < changes.entries.size(); ++i) {
      const auto& [key, fields] = changes.entries[i];
      const SceneValue at = KeyAt(changes, i);
      std::string cls = key;
      std::size_t nth = 0;
      if (const std::size_t hash = key.rfind('#'); hash != std::string::npos) {
        cls = key.substr(0, hash);
        const char* end = key.data() + key.size();
        const auto [stop, error] = std::from_chars(key.data() + hash + 1, end, nth);
        if (error != std::errc() || stop != end || nth == 0)
          Fail(at, fmt::format("'{}': the number after '#' counts the components of that class from 1", key));
      }
      std::vector<std::size_t> matches;
      std::string all;
      for (std::size_t slot : slots) {
        const std::string text = ClassText(*pending_[slot].layers.front().value);
        if (text == cls) matches.push_back(slot);
        all += (all.empty() ? "" : ", ") + text;
      }
      if (matches.empty())
        Fail(at, fmt::format("no {} component to change (components: {})", cls, all.empty() ? "none" : all));
      if (nth == 0 && matches.size() > 1)
        Fail(at, fmt::format("{} {} components: name the one to change, {}#1 to {}#{}", matches.size(), cls, cls, cls,
                             matches.size()));
      if (nth > matches.size()) Fail(at, fmt::format("only {} {} component(s) to change", matches.size(), cls));
      if (!fields.IsMap() && !fields.IsNull())
        Fail(fields, "the changes to a component are a map of its fields to their values");
      pending_[matches[nth ? nth - 1 : 0]].layers.push_back({&fields, over.frame->file, over.frame->outer});
    }
  }

  // The path from object `root` down to `object` ("" when they are one).
  std::string PathFrom(int root, int object) const {
    std::string path;
    for (int i = object; i != root; i = scene_.objects[i].parent) {
      assert(i >= 0 && "an instance's objects lie under its root");
      path = path.empty() ? scene_.objects[i].name : scene_.objects[i].name + "/" + path;
    }
    return path;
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
      file_ = p.layers.front().file;
      context_ = "object " + ObjectPath(p.object);
      const SceneValue& v = *p.layers.front().value;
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
      ComponentData& data = scene_.objects[p.object].components[p.index];
      const std::string where = fmt::format("object {}, component {}", ObjectPath(p.object), data.cls->name);
      for (auto layer = p.layers.begin(); layer != p.layers.end(); ++layer) {
        file_ = layer->file;
        chain_ = layer->chain;
        const SourceMark at = chain_ ? chain_->entry->mark : SourceMark{};
        ReadFieldLayer(*layer->value, data,
                       chain_ ? fmt::format("{} (instance of {} at {}:{}:{})", where, chain_->templateName,
                                            *chain_->file, at.line, at.column)
                              : where,
                       layer == p.layers.begin(), std::span(layer + 1, p.layers.end()));
      }
    }
    chain_ = nullptr;
    context_.clear();
  }

  // Reads the fields one layer sets and no later layer changes again: inside an
  // instance, a template's value that the instance replaces is not read.
  void ReadFieldLayer(const SceneValue& v, ComponentData& data, const std::string& where, bool first,
                      std::span<const FieldLayer> later) {
    for (std::size_t i = 0; i < v.entries.size(); ++i) {
      const std::string& key = v.entries[i].first;  // not a structured binding: the lambda below captures it
      const SceneValue& value = v.entries[i].second;
      if (key == "class" && first) continue;
      if (std::any_of(later.begin(), later.end(), [&](const FieldLayer& l) { return l.value->Find(key); })) continue;
      context_ = where;
      if (key == "enabled") {
        data.enabled = Number<bool>(value);
        continue;
      }
      const FieldInfo* field = data.cls->FindField(key);
      if (!field) {
        std::string known;
        for (const auto& f : data.cls->fields) known += (known.empty() ? "" : ", ") + f.name;
        Fail(KeyAt(v, i),
             fmt::format("unknown field '{}' (fields of {}: {})", key, data.cls->name, known.empty() ? "none" : known));
      }
      context_ = fmt::format("{}, field '{}' ({})", where, key, field->ops->TypeName());
      data.fields.emplace_back(field, field->ops->Parse(value, *this));
    }
  }

  // The scene file and every included one; objects and components keep theirs for
  // the reports made while the scene plays.
  std::vector<std::shared_ptr<const std::string>> files_;
  std::deque<SceneValue> included_;
  const std::string* file_;  // the file being read, for errors
  const SceneLimits& limits_;
  SceneData& scene_;
  std::vector<PendingComponent> pending_;
  std::string context_;
  std::map<std::string, TemplateSource, std::less<>> templateSources_;
  std::deque<Frame> frames_;      // every instance read, for the paths inside it
  const Frame* chain_ = nullptr;  // the instances the field values being read belong to
  std::string declaring_;         // the template being read, if any: it cannot contain itself
};

}  // namespace

SceneData ParseScene(const std::string& text, const std::string& sceneName, const std::string& fileLabel,
                     const SceneLimits& limits) {
  SceneValue root = ReadYamlDocument(text, fileLabel, limits);
  SceneData scene;
  scene.name = sceneName;
  scene.file = fileLabel;
  SceneReader(fileLabel, limits, scene).Read(root, {}, {});
  return scene;
}

SceneData ParseSceneFile(const std::filesystem::path& file, const std::string& sceneName, const std::string& fileLabel,
                         const SceneLimits& limits, const std::filesystem::path& sceneDirectory) {
  SceneValue root = ReadYamlFile(file, fileLabel, limits);
  SceneData scene;
  scene.name = sceneName;
  scene.file = fileLabel;
  const std::filesystem::path base = file.parent_path();
  SceneReader(fileLabel, limits, scene).Read(root, base, sceneDirectory.empty() ? base : sceneDirectory);
  return scene;
}

std::filesystem::path ResolveSceneFile(const std::filesystem::path& sceneDirectory,
                                       const std::filesystem::path& directory, const std::filesystem::path& relative) {
  namespace fs = std::filesystem;
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return {};
  for (const auto& part : relative)
    if (part == "..") return {};
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::absolute(sceneDirectory, ec), ec);
  if (ec) return {};
  // Links are followed as far as the path exists; the rest is taken as written.
  const fs::path resolved = fs::weakly_canonical(fs::absolute(directory / relative, ec), ec);
  if (ec) return {};
  auto r = resolved.begin();
  for (auto part = root.begin(); part != root.end(); ++part, ++r) {
    if (part->empty()) continue;  // a trailing separator
    if (r == resolved.end() || *r != *part) return {};
  }
  return r == resolved.end() ? fs::path() : resolved;
}

}  // namespace cb
