// Writes the object tree of a scene as the peer engine's text scene: one plain
// 3D node per object (templates included, under a hidden node of their own), with
// its name, placement and active flag, and nothing else, so that the peer reads
// and builds the same tree that our scene reader does.
//   cellbreak_peer_scene SCENE_DIR SCENE OUT.tscn
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "platform/scene/SceneLibrary.h"
#include "runner/GameClasses.h"

namespace {

// The peer's node names may not hold these; siblings need names of their own.
std::string NodeName(const std::string& name) {
  std::string out;
  for (const char c : name) out += std::string(".:@/\"%\\").find(c) == std::string::npos ? c : '_';
  return out.empty() ? std::string("_") : out;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: cellbreak_peer_scene SCENE_DIR SCENE OUT.tscn\n";
    return 2;
  }
  cb::RegisterGameClasses();  // the reader checks every component against its class
  try {
    const cb::SceneLibrary library(argv[1]);
    const std::shared_ptr<const cb::SceneData> scene = library.Get(argv[2]);
    std::ofstream out(argv[3]);
    out << "[gd_scene format=2]\n\n";
    out << fmt::format("[node name={} type=\"Spatial\"]\n", Quoted(NodeName(scene->name)));
    out << "\n[node name=\"Templates\" type=\"Spatial\" parent=\".\"]\nvisible = false\n";
    std::vector<std::string> paths(scene->objects.size());  // each node's path from the root
    std::map<std::string, int> taken;                       // "parent path/name" -> uses
    for (std::size_t i = 0; i < scene->objects.size(); ++i) {
      const cb::ObjectData& o = scene->objects[i];
      const std::string parent = o.parent >= 0  ? paths[static_cast<std::size_t>(o.parent)]
                                 : o.inTemplate ? std::string("Templates")
                                                : std::string(".");
      std::string name = NodeName(o.name);
      const int uses = taken[parent + "/" + name]++;
      if (uses > 0) name += fmt::format("_{}", uses + 1);
      paths[i] = parent == "." ? name : parent + "/" + name;
      const glm::mat3 b = glm::mat3_cast(o.rotation);
      // The peer's basis is written row by row; glm's matrices are column-major.
      out << fmt::format(
          "\n[node name={} type=\"Spatial\" parent={}]\n"
          "transform = Transform( {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {} )\n",
          Quoted(name), Quoted(parent), b[0][0], b[1][0], b[2][0], b[0][1], b[1][1], b[2][1], b[0][2], b[1][2], b[2][2],
          o.position.x, o.position.y, o.position.z);
      if (!o.active) out << "visible = false\n";
    }
    out.close();
    if (!out) {
      std::cerr << "cellbreak_peer_scene: cannot write " << argv[3] << '\n';
      return 1;
    }
    std::cout << fmt::format("{}: {} objects of scene {}\n", argv[3], scene->objects.size(), scene->name);
  } catch (const std::exception& e) {
    std::cerr << "cellbreak_peer_scene: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
