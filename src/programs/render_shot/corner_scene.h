#pragma once
// A lit industrial corner built in code, for looking at the renderer without any content:
// concrete floor and walls, a steel column and beam of I-section, a yellow guard rail, a base
// plate with hexagon-head bolts, grating, tread plate, a rubber mat, hazard stripes, cement
// dust, a stack of bags, a lamp and a little smoke.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/shape.h"
#include "engine/scene/world.h"

namespace mw::shot {

class CornerScene {
 public:
  explicit CornerScene(World& w);
  Camera& camera() { return *camera_; }
  // Puts the camera at one of the named views: corner, bolts, platform. False for another name.
  bool SetView(const std::string& name);
  // The bag stack's extra rows, to load the scene for timing.
  void AddClutter(int rows);

 private:
  Material* Paint(Color c, float metallic, float rough, const char* pattern = nullptr, float tiles = 1,
                  std::vector<std::pair<const char*, float>> params = {});
  Node* Put(Node* parent, const char* name, const ShapeParams& s, Material* m, Vec3 pos, Vec3 euler = {0, 0, 0},
            bool staticGeometry = true);
  World& w_;
  Node* root_ = nullptr;
  Camera* camera_ = nullptr;
  Material* bag_ = nullptr;
  int stackRows_ = 0;
  std::vector<std::unique_ptr<Material>> materials_;
  std::vector<std::unique_ptr<Texture>> textures_;
};

}  // namespace mw::shot
