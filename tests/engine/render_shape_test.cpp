#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/content_fixture.h"
#include "engine/render/shape.h"

namespace mw {
namespace {

constexpr float kPi = 3.14159265f;

ShapeParams Of(ShapeKind k) {
  ShapeParams p;
  p.kind = k;
  return p;
}

// Signed volume by the divergence theorem: positive when every face looks outwards.
double Volume(const Mesh& m) {
  double v = 0;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const glm::dvec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                     c = m.positions[m.indices[i + 2]];
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}

// Edges of the welded surface that do not have exactly one partner running the other way:
// a hole, a flipped face or a T-junction.
int OpenEdges(const Mesh& m) {
  std::map<std::tuple<long, long, long>, int> ids;
  auto id = [&](uint32_t i) {
    const Vec3& p = m.positions[i];
    auto key = std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
    return ids.emplace(key, static_cast<int>(ids.size())).first->second;
  };
  std::map<std::pair<int, int>, int> directed;
  for (size_t i = 0; i < m.indices.size(); i += 3)
    for (int k = 0; k < 3; ++k) ++directed[{id(m.indices[i + k]), id(m.indices[i + (k + 1) % 3])}];
  int bad = 0;
  for (auto& [e, n] : directed) {
    auto back = directed.find({e.second, e.first});
    if (n != 1 || back == directed.end() || back->second != 1) ++bad;
  }
  return bad;
}

struct Case {
  const char* name;
  ShapeParams params;
  size_t triangles;
  Vec3 min, max;
  double volume;  // 0: open or not checked
};

std::vector<Case> Cases() {
  std::vector<Case> c;
  auto add = [&](const char* n, ShapeParams p, size_t t, Vec3 lo, Vec3 hi, double v) {
    c.push_back({n, p, t, lo, hi, v});
  };
  ShapeParams p = Of(ShapeKind::Box);
  p.size = {1, 2, 3};
  add("box", p, 12, {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}, 6);
  p.bevel = 0.1f;
  // Rounding takes off the edges' and corners' worth outside a quarter circle.
  add("bevelled box", p, 108, {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f},
      6 - 0.01 * (1 - kPi / 4) * 4 * (0.8 + 1.8 + 2.8) - 0.001 * (8 - 4.0 / 3 * kPi));
  p = Of(ShapeKind::Plane);
  p.size = {4, 0, 2};
  add("plane", p, 2, {-2, 0, -1}, {2, 0, 1}, 0);
  p = Of(ShapeKind::Cylinder);
  p.radius = 0.5f, p.height = 2, p.segments = 16;
  add("cylinder", p, 64, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 0.5 * 16 * 0.25 * std::sin(2 * kPi / 16) * 2);
  p.segments = 6, p.radius = 0.01f, p.height = 0.006f;
  add("hexagon head", p, 24, {-0.01f, -0.003f, -0.00866f}, {0.01f, 0.003f, 0.00866f}, 0);
  p = Of(ShapeKind::Tube);
  p.radius = 1, p.innerRadius = 0.8f, p.height = 1, p.segments = 16;
  const double ring = 0.5 * 16 * std::sin(2 * kPi / 16);
  add("tube", p, 128, {-1, -0.5f, -1}, {1, 0.5f, 1}, ring * (1 - 0.64));
  p.arc = 180;
  add("half tube", p, 68, {-1, -0.5f, 0}, {1, 0.5f, 1}, ring * (1 - 0.64) / 2);
  p = Of(ShapeKind::Sphere);
  p.radius = 1, p.segments = 24, p.rings = 12;
  add("sphere", p, 528, {-1, -1, -1}, {1, 1, 1}, 4.0 / 3 * kPi * 0.97);
  p = Of(ShapeKind::Capsule);
  p.radius = 0.5f, p.height = 2, p.segments = 16, p.rings = 8;
  add("capsule", p, 256, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, (kPi * 0.25 * 1 + 4.0 / 3 * kPi * 0.125) * 0.96);
  p = Of(ShapeKind::Torus);
  p.radius = 1, p.thickness = 0.25f, p.segments = 24, p.rings = 12;
  add("torus", p, 576, {-1.25f, -0.25f, -1.25f}, {1.25f, 0.25f, 1.25f}, 2 * kPi * kPi * 0.0625 * 0.96);
  p = Of(ShapeKind::Extrude);
  p.profile = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  p.holes = {{{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}}};
  p.depth = 2;
  add("frame", p, 32, {-1, -1, -1}, {1, 1, 1}, (4 - 1) * 2);
  // The same frame drawn as a flat plate shrunk by 0.1 all round: its hole grows as much.
  p.inset = 0.1f;
  add("inset frame", p, 32, {-0.9f, -0.9f, -1}, {0.9f, 0.9f, 1}, (1.8 * 1.8 - 1.2 * 1.2) * 2);
  // Only the bands 0.1 wide along the outline and round the hole.
  p.inset = 0, p.border = 0.1f;
  add("bordered frame", p, 64, {-1, -1, -1}, {1, 1, 1}, ((4 - 1.8 * 1.8) + (1.2 * 1.2 - 1)) * 2);
  p.border = 0;
  // An I-section 0.2 wide and 0.3 deep, flanges and web 0.02 thick, 3 long.
  p.holes.clear();
  p.profile = {{-0.1f, -0.15f}, {0.1f, -0.15f}, {0.1f, -0.13f}, {0.01f, -0.13f}, {0.01f, 0.13f},   {0.1f, 0.13f},
               {0.1f, 0.15f},   {-0.1f, 0.15f}, {-0.1f, 0.13f}, {-0.01f, 0.13f}, {-0.01f, -0.13f}, {-0.1f, -0.13f}};
  p.depth = 3;
  add("I-beam", p, 44, {-0.1f, -0.15f, -1.5f}, {0.1f, 0.15f, 1.5f}, (2 * 0.2 * 0.02 + 0.26 * 0.02) * 3);
  p = Of(ShapeKind::Lathe);
  p.profile = {{0, 0}, {0.3f, 0}, {0.3f, 0.5f}, {0, 0.5f}};
  p.segments = 32;
  add("lathe", p, 128, {-0.3f, 0, -0.3f}, {0.3f, 0.5f, 0.3f}, kPi * 0.09 * 0.5 * 0.99);
  p = Of(ShapeKind::Sweep);
  p.radius = 0.05f, p.segments = 8, p.path = {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}};
  add("bent rail", p, 0, {0, -0.05f, -0.05f}, {2.05f, 0.05f, 1.0f}, 2 * std::sqrt(2.0) * 0.0025 * 3);
  return c;
}

TEST(Shapes, TriangleCountsBoundsAndClosedOutwardSurfaces) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Mesh m = BuildShape(c.params);
    if (c.triangles) EXPECT_EQ(m.triangleCount(), c.triangles);
    EXPECT_NEAR(m.bounds.min.x, c.min.x, 1e-4);
    EXPECT_NEAR(m.bounds.min.y, c.min.y, 1e-4);
    EXPECT_NEAR(m.bounds.min.z, c.min.z, 1e-4);
    EXPECT_NEAR(m.bounds.max.x, c.max.x, 1e-4);
    EXPECT_NEAR(m.bounds.max.y, c.max.y, 1e-4);
    EXPECT_NEAR(m.bounds.max.z, c.max.z, 1e-4);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    for (const Vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1, 1e-3);
    if (c.volume == 0) continue;
    EXPECT_EQ(OpenEdges(m), 0);
    EXPECT_NEAR(Volume(m), c.volume, std::abs(c.volume) * 0.03);
  }
}

// A perforated tray panel is drawn as its field, inset, within a solid border of the same band:
// the field's cut edges must lie under the border all round, or its holes bite into the rim.
TEST(Shapes, APlatesBorderCoversTheEdgesOfItsInsetField) {
  ShapeParams p = Of(ShapeKind::Tube);
  p.radius = 1.3f, p.innerRadius = 0.45f, p.height = 0.012f, p.segments = 40, p.arc = 180;
  const Mesh whole = BuildShape(p);
  p.inset = 0.022f;
  const Mesh field = BuildShape(p);
  p.inset = 0, p.border = 0.03f, p.height = 0.014f;
  const Mesh border = BuildShape(p);
  const double band = 0.5 * kPi * (1.3 * 1.3 - 0.45 * 0.45);
  for (const Mesh* m : {&field, &border}) {
    EXPECT_EQ(OpenEdges(*m), 0);
    for (size_t i = 0; i < m->positions.size(); ++i) {
      // Flat and level: the caps face straight up and down, the walls sideways.
      const Vec3 n = m->normals[i];
      ASSERT_TRUE(std::abs(n.y) > 0.999f || std::abs(n.y) < 1e-3f) << i;
      if (std::abs(n.y) > 0.999f) ASSERT_GT(n.y * m->positions[i].y, 0) << i;
    }
  }
  EXPECT_NEAR(Volume(field), 0.012 * (band - 0.022 * (2 * kPi * 0.875 + 2 * 0.85)), 0.012 * band * 0.02);
  EXPECT_NEAR(Volume(border), 0.014 * 0.03 * (2 * kPi * 0.875 + 2 * 0.85), 0.014 * 0.03 * 7.2 * 0.05);
  // The field's edges lie 22 mm in (give or take the arcs' chords), under the 30 mm border.
  for (const Vec3& v : field.positions) {
    const float r = std::hypot(v.x, v.z);
    ASSERT_GE(v.z, 0.022f - 1e-4f);
    ASSERT_GE(r, 0.45f + 0.022f - 2e-3f);
    ASSERT_LE(r, 1.3f - 0.022f + 2e-3f);
  }
  for (const Vec3& v : border.positions) ASSERT_GE(v.z, -1e-5f);
  EXPECT_NEAR(field.bounds.max.y, 0.006f, 1e-6);
  EXPECT_NEAR(border.bounds.max.y, 0.007f, 1e-6);
  EXPECT_NEAR(border.bounds.max.x, whole.bounds.max.x, 1e-5);
  EXPECT_NEAR(border.bounds.min.z, whole.bounds.min.z, 1e-5);
  // A whole ring takes a band at each edge.
  p.arc = 360;
  EXPECT_NEAR(Volume(BuildShape(p)), 0.014 * 0.03 * 2 * kPi * (1.3 - 0.015 + 0.45 + 0.015), 0.014 * 0.03 * 11 * 0.02);
}

TEST(Shapes, NormalsOfConvexShapesPointAwayFromTheirCentre) {
  for (ShapeKind k : {ShapeKind::Box, ShapeKind::Cylinder, ShapeKind::Sphere, ShapeKind::Capsule}) {
    ShapeParams p = Of(k);
    p.bevel = 0.05f;
    p.segments = 6;  // faceted sides get facet normals
    const Mesh m = BuildShape(p);
    for (size_t i = 0; i < m.positions.size(); ++i)
      ASSERT_GT(glm::dot(m.normals[i], m.positions[i]), 0) << static_cast<int>(k) << " vertex " << i;
  }
}

TEST(Shapes, ContentDescribesShapesAndEqualOnesShareAMesh) {
  World w;
  test::TestContent content;
  Node* a = w.CreateNode("PlateA");
  Node* b = w.CreateNode("PlateB");
  Node* c = w.CreateNode("Bolt");
  const char* plate = "{kind: box, size: [0.4, 0.02, 0.3], bevel: 0.004}";
  content.Read(*a->AddComponent<Shape>(), plate);
  content.Read(*b->AddComponent<Shape>(), plate);
  content.Read(*c->AddComponent<Shape>(), "{kind: cylinder, radius: 0.012, height: 0.008, segments: 6}");
  EXPECT_TRUE(content.errors.empty()) << content.errors.front();
  auto ma = a->GetComponent<Shape>()->mesh(), mb = b->GetComponent<Shape>()->mesh();
  EXPECT_EQ(ma, mb);
  EXPECT_NE(ma, c->GetComponent<Shape>()->mesh());
  EXPECT_EQ(w.Get<MeshLibrary>().size(), 2u);
  EXPECT_NEAR(ma->bounds.size().y, 0.02f, 1e-5);

  Shape* s = a->GetComponent<Shape>();
  s->size.y = 0.04f;  // a change takes effect once announced
  s->Changed();
  EXPECT_NEAR(s->mesh()->bounds.size().y, 0.04f, 1e-5);

  // A morph squashes the box to half its height at full weight.
  Shape* gasket = w.CreateNode("Gasket")->AddComponent<Shape>();
  content.Read(*gasket, "{kind: box, size: [1, 1, 1], morphs: [{name: Tightened, scale: [1, 0.5, 1]}]}");
  const std::vector<Vec3>* d = gasket->MorphDeltas("Tightened");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(gasket->MorphDeltas("Loose"), nullptr);
  for (size_t i = 0; i < d->size(); ++i) EXPECT_FLOAT_EQ((*d)[i].y, gasket->mesh()->positions[i].y * -0.5f);

  content.Read(*c->AddComponent<Shape>(), "{kind: wedge, morphs: [{name: A, turn: 3}]}");
  ASSERT_EQ(content.errors.size(), 2u);
  EXPECT_NE(content.errors[0].find("'wedge' is not one of"), std::string::npos);
  EXPECT_NE(content.errors[1].find("unknown morph key 'turn'"), std::string::npos);
}

TEST(Shapes, ShapesThatCannotBeBuiltSayWhy) {
  ShapeParams p = Of(ShapeKind::Sweep);
  p.path = {{0, 0, 0}};
  EXPECT_THROW(BuildShape(p), ScriptFailure);
  p = Of(ShapeKind::Extrude);
  p.profile = {{0, 0}, {1, 0}};
  EXPECT_THROW(BuildShape(p), ScriptFailure);
  p = Of(ShapeKind::Lathe);
  EXPECT_THROW(BuildShape(p), ScriptFailure);
}

TEST(Shapes, PolygonsWithHolesAndNotchesTriangulateToTheirArea) {
  auto area = [](const std::vector<Vec2>& pts, const std::vector<uint32_t>& t) {
    double a = 0;
    for (size_t i = 0; i < t.size(); i += 3) {
      const Vec2 p = pts[t[i]], q = pts[t[i + 1]], r = pts[t[i + 2]];
      a += std::abs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) / 2;
    }
    return a;
  };
  // A plate with two bolt holes, and a U-shaped notch given clockwise.
  std::vector<Vec2> plate = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
  std::vector<std::vector<Vec2>> holes = {{{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}},
                                          {{2.5f, 0.5f}, {3.5f, 0.5f}, {3.5f, 1.5f}, {2.5f, 1.5f}}};
  std::vector<Vec2> all = plate;
  for (auto& h : holes) all.insert(all.end(), h.begin(), h.end());
  EXPECT_NEAR(area(all, TriangulatePolygon(plate, holes)), 8 - 2, 1e-4);
  std::vector<Vec2> u = {{0, 0}, {0, 3}, {1, 3}, {1, 1}, {2, 1}, {2, 3}, {3, 3}, {3, 0}};
  EXPECT_NEAR(area(u, TriangulatePolygon(u, {})), 9 - 2, 1e-4);
  // An outline of many points (an arc's chords) is covered to its last ear.
  std::vector<Vec2> disc;
  for (int i = 0; i < 64; ++i) disc.push_back({std::cos(i * kPi / 32), std::sin(i * kPi / 32)});
  EXPECT_NEAR(area(disc, TriangulatePolygon(disc, {})), 32 * std::sin(kPi / 32), 1e-4);
}

}  // namespace
}  // namespace mw
