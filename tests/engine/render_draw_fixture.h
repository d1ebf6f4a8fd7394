#pragma once
// A small lit stage for rendered tests: a camera at (0, 1, -4) looking along +Z, a key light
// from above and behind it, soft ambient light, and helpers to place boxes and read back the
// mean colour of part of the picture. Skips when the machine has no EGL device at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/gpu/gpu.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"

namespace mw::test {

class DrawTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    try {
      gpu_ = GpuDevice::Offscreen().release();
      renderer_ = new SceneRenderer(*gpu_);
    } catch (const GpuError& e) {
      why_ = e.what();
    }
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete gpu_;
    renderer_ = nullptr;
    gpu_ = nullptr;
  }
  void SetUp() override {
    if (!gpu_) GTEST_SKIP() << "no EGL device to draw with: " << why_;
    Node* cam = w.CreateNode("Camera");
    cam->SetPosition({0, 1, -4});
    camera = cam->AddComponent<Camera>();
    camera->fov = 50;
    Node* sun = w.CreateNode("Sun");
    sun->SetEulerAngles({50, 20, 0});
    key = sun->AddComponent<Light>();
    key->intensity = 3;
    auto* amb = w.CreateNode("Ambient")->AddComponent<Light>();
    amb->kind = LightKind::Ambient;
    amb->color = {0.5f, 0.5f, 0.55f, 1};
    amb->groundColor = {0.3f, 0.3f, 0.3f, 1};
  }

  Material* Paint(Color c) {
    materials_.push_back(std::make_unique<Material>());
    Material* m = materials_.back().get();
    m->SetColor("_Color", c);
    m->SetFloat("_Roughness", 0.8f);
    return m;
  }
  Node* Box(const char* name, Vec3 at, Vec3 size, Material* m) {
    ShapeParams p;
    p.size = size;
    return Put(name, p, at, m);
  }
  Node* Put(const char* name, const ShapeParams& p, Vec3 at, Material* m) {
    Node* n = w.CreateNode(name);
    n->SetPosition(at);
    n->AddComponent<Shape>()->SetParams(p);
    n->AddComponent<Renderer>()->SetMaterial(m);
    return n;
  }
  // With MW_TEST_SHOTS set to a folder, every picture is saved there to be looked at.
  Image Shot(int width = 160, int height = 120) {
    OffscreenImage img(width, height);
    renderer_->DrawView(w, ViewOfCamera(*camera, img.aspect()), img.target());
    Image out = img.Read();
    if (const char* dir = std::getenv("MW_TEST_SHOTS")) {
      const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
      SavePng(std::string(dir) + "/" + t->name() + "-" + std::to_string(shots_++) + ".png", out);
    }
    return out;
  }
  const FrameStats& stats() const { return renderer_->stats(); }
  SceneRenderer& renderer() { return *renderer_; }
  const GpuDevice& device() const { return *gpu_; }

 public:
  // Mean colour (0..1) of a rectangle given in fractions of the picture, (0, 0) bottom left.
  static Vec3 Mean(const Image& img, float x0, float y0, float x1, float y1) {
    Vec3 sum(0);
    int n = 0;
    for (int y = static_cast<int>(y0 * img.height); y < static_cast<int>(y1 * img.height); ++y)
      for (int x = static_cast<int>(x0 * img.width); x < static_cast<int>(x1 * img.width); ++x, ++n) {
        const uint8_t* p = img.at(x, y);
        sum += Vec3(p[0], p[1], p[2]) / 255.0f;
      }
    return n ? sum / static_cast<float>(n) : sum;
  }
  static float Difference(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

 protected:
  World w;
  Camera* camera = nullptr;
  Light* key = nullptr;

 private:
  static inline GpuDevice* gpu_ = nullptr;
  static inline SceneRenderer* renderer_ = nullptr;
  static inline std::string why_;
  std::vector<std::unique_ptr<Material>> materials_;
  int shots_ = 0;
};

}  // namespace mw::test
