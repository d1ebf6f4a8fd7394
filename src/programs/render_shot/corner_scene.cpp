/*
 * Builds a fixed demonstration room in code: the constructor makes the root node and lights, then
 * the materials, then the pieces of the room, and last the camera. Shape helpers fill in
 * parameters, Paint turns colours and pattern names into materials the scene owns, and Put joins
 * shape and material in a node under the root. Positions are in metres with y up and the floor at
 * y = 0. After construction, SetView moves the one camera and AddClutter adds more bags beside
 * those already there.
 */
#include "programs/render_shot/corner_scene.h"

#include "engine/render/light.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"

namespace mw::shot {

namespace {
ShapeParams BoxOf(Vec3 size, float bevel = 0) {
  ShapeParams p;
  p.kind = ShapeKind::Box;
  p.size = size;
  p.bevel = bevel;
  return p;
}
ShapeParams Cyl(float r, float h, int segs = 24, float bevel = 0) {
  ShapeParams p;
  p.kind = ShapeKind::Cylinder;
  p.radius = r;
  p.height = h;
  p.segments = segs;
  p.bevel = bevel;
  return p;
}
// An I-section of width b, depth h, flange tf and web tw, extruded along Z.
ShapeParams ISection(float b, float h, float tf, float tw, float length) {
  // The twelve points run anticlockwise from the lower left corner, centred on the origin. For the
  // column (b = h = 0.3, tf = 0.02, tw = 0.012), x = y = 0.15 and w = 0.006, so the web runs from
  // y = -0.13 to 0.13. Keep tf under h / 2 and tw under b, or the outline crosses itself.
  ShapeParams p;
  p.kind = ShapeKind::Extrude;
  const float x = b / 2, y = h / 2, w = tw / 2;
  p.profile = {{-x, -y}, {x, -y}, {x, -y + tf}, {w, -y + tf}, {w, y - tf},   {x, y - tf},
               {x, y},   {-x, y}, {-x, y - tf}, {-w, y - tf}, {-w, -y + tf}, {-x, -y + tf}};
  p.depth = length;
  return p;
}
}  // namespace

// The scene keeps ownership, so the returned pointer is good only while the scene lives. Growth of
// the vectors moves the owning pointers, not the objects, so earlier results stay valid. Without a
// pattern no texture is made, and tiles and params are ignored.
Material* CornerScene::Paint(Color c, float metallic, float rough, const char* pattern, float tiles,
                             std::vector<std::pair<const char*, float>> params) {
  auto m = std::make_unique<Material>();
  m->SetColor("_Color", c);
  m->SetFloat("_Metallic", metallic);
  m->SetFloat("_Roughness", rough);
  if (pattern) {
    auto t = std::make_unique<Texture>();
    t->pattern = pattern;
    for (auto& [n, v] : params) t->params.Set(n, v);
    m->SetTexture("_MainTex", t.get());
    m->SetTextureScale("_MainTex", {tiles, tiles});
    textures_.push_back(std::move(t));
  }
  materials_.push_back(std::move(m));
  return materials_.back().get();
}

// A null parent means the root, so root_ must be set before the first call. Position and angles
// are relative to the parent, as the bolt parts rely on.
Node* CornerScene::Put(Node* parent, const char* name, const ShapeParams& s, Material* m, Vec3 pos, Vec3 euler,
                       bool staticGeometry) {
  Node* n = w_.CreateNode(name, parent ? parent : root_);
  n->SetLocalPosition(pos);
  n->SetLocalEulerAngles(euler);
  n->AddComponent<Shape>()->SetParams(s);
  auto* r = n->AddComponent<Renderer>();
  r->SetMaterial(m);
  r->staticGeometry = staticGeometry;
  return n;
}

CornerScene::CornerScene(World& w) : w_(w) {
  root_ = w.CreateNode("Corner");
  Node* sun = w.CreateNode("KeyLight", root_);
  sun->SetLocalEulerAngles({48, -35, 0});
  auto* key = sun->AddComponent<Light>();
  key->color = {1, 0.95f, 0.88f, 1};
  key->intensity = 3.2f;
  Node* amb = w.CreateNode("Ambient", root_);
  auto* fill = amb->AddComponent<Light>();
  fill->kind = LightKind::Ambient;
  fill->color = {0.62f, 0.67f, 0.75f, 1};
  fill->groundColor = {0.42f, 0.39f, 0.35f, 1};
  fill->intensity = 0.55f;

  // Pieces share these materials by pointer: a change to galv, for one, shows on the column and
  // both beams.
  Material* concrete = Paint({0.78f, 0.77f, 0.74f, 1}, 0, 0.9f, "concrete", 0.3f);
  Material* wall = Paint({0.86f, 0.85f, 0.82f, 1}, 0, 0.85f, "concrete", 0.25f, {{"stains", 0.2f}});
  Material* galv = Paint({0.8f, 0.82f, 0.84f, 1}, 0.9f, 0.45f, "galvanised", 1.5f);
  Material* brushed = Paint({0.85f, 0.86f, 0.88f, 1}, 1, 0.3f, "brushed-steel", 2);
  Material* yellow = Paint({0.98f, 0.75f, 0.05f, 1}, 0, 0.45f);
  Material* grating = Paint({0.7f, 0.72f, 0.74f, 1}, 0.8f, 0.5f, "grating", 2, {{"width", 0.3f}});
  grating->SetFloat("_Cutoff", 0.5f);
  Material* tread = Paint({0.82f, 0.83f, 0.85f, 1}, 0.85f, 0.4f, "tread-plate", 4);
  Material* rubber = Paint({1, 1, 1, 1}, 0, 0.85f, "rubber", 2);
  Material* stripes = Paint({1, 1, 1, 1}, 0, 0.6f, "hazard-stripes", 1.5f);
  Material* dust = Paint({1, 1, 1, 1}, 0, 1, nullptr);
  dust->SetShader("dirt");
  dust->SetFloat("_Transtion1", 0.3f);
  dust->SetTextureScale("_DirtTex", {0.6f, 0.6f});
  Material* blackSteel = Paint({0.22f, 0.23f, 0.24f, 1}, 0.9f, 0.5f);
  // Kept in a member because AddClutter needs it, both below and in calls after construction.
  bag_ = Paint({0.78f, 0.7f, 0.55f, 1}, 0, 0.95f, "noise", 4);
  Material* lampGlass = Paint({1, 0.95f, 0.85f, 1}, 0, 0.3f);
  lampGlass->EnableKeyword("_LightGlow1");
  lampGlass->SetFloat("_LightGlow1", 20);

  // Floor and walls.
  ShapeParams floor;
  floor.kind = ShapeKind::Plane;
  floor.size = {14, 0, 14};
  Put(nullptr, "Floor", floor, concrete, {0, 0, 0});
  Put(nullptr, "BackWall", BoxOf({14, 5, 0.25f}), wall, {0, 2.5f, 7.1f});
  Put(nullptr, "SideWall", BoxOf({0.25f, 5, 14}), wall, {-7.1f, 2.5f, 0});
  // The back wall's inner face is at z = 7.1 - 0.125 = 6.975. The skirting reaches from 6.94 to
  // 6.98, so its back is sunk 5 mm into the wall and leaves no gap.
  Put(nullptr, "Skirting", BoxOf({14, 0.12f, 0.04f}, 0.005f), stripes, {0, 0.06f, 6.96f});

  // A column of I-section with its base plate and four bolts, and a beam across to the wall.
  Node* column = Put(nullptr, "Column", ISection(0.3f, 0.3f, 0.02f, 0.012f, 4.6f), galv, {-2, 2.33f, 3}, {90, 0, 0});
  (void)column;
  // The plate's top is at 0.03, just where the column's foot begins: 2.33 - 4.6 / 2. The column's
  // quarter turn about X stands its Z extrusion upright.
  Put(nullptr, "BasePlate", BoxOf({0.5f, 0.03f, 0.5f}, 0.004f), blackSteel, {-2, 0.015f, 3});
  for (int i = 0; i < 4; ++i) {
    // Bit 0 of i picks the side in x and bit 1 the side in z, so i = 1 gives (-1.81, 0.03, 2.81).
    // The height is the plate's top, and the bolt's parts are placed up from there.
    const Vec3 at(-2 + ((i & 1) ? 0.19f : -0.19f), 0.03f, 3 + ((i & 2) ? 0.19f : -0.19f));
    Node* bolt = w.CreateNode("Bolt", root_);
    bolt->SetLocalPosition(at);
    // Turns of 0, 12, 24 and 36 degrees keep the hexagon heads from lining up.
    bolt->SetLocalEulerAngles({0, 12.0f * i, 0});
    Put(bolt, "Head", Cyl(0.028f, 0.022f, 6, 0.003f), brushed, {0, 0.011f, 0}, {0, 0, 0}, false);
    Put(
        bolt, "Washer",
        [] {
          ShapeParams t;
          t.kind = ShapeKind::Tube;
          t.radius = 0.036f;
          t.innerRadius = 0.018f;
          t.height = 0.004f;
          return t;
        }(),
        brushed, {0, 0.002f, 0}, {0, 0, 0}, false);
    // Spans 0.02 to 0.05 above the plate, so it starts 2 mm inside the head, whose top is at
    // 0.022.
    Put(bolt, "Thread", Cyl(0.016f, 0.03f, 16), brushed, {0, 0.035f, 0}, {0, 0, 0}, false);
  }
  // Runs from the column's centre line at z = 3 to the wall's middle at 7.1, its top level with
  // the column's at 4.63. Beam2 does the same along x, from -7.1 to -2.
  Put(nullptr, "Beam", ISection(0.22f, 0.36f, 0.018f, 0.01f, 4.1f), galv, {-2, 4.45f, 5.05f});
  Put(nullptr, "Beam2", ISection(0.22f, 0.36f, 0.018f, 0.01f, 5.1f), galv, {-4.55f, 4.45f, 3}, {0, 90, 0});

  // A grating platform on legs with a tread-plate step, behind a yellow guard rail.
  Put(nullptr, "Platform", BoxOf({3, 0.05f, 2}), grating, {2.5f, 1.2f, 5.5f});
  for (int i = 0; i < 4; ++i)
    Put(nullptr, "Leg", BoxOf({0.08f, 1.2f, 0.08f}, 0.004f), yellow,
        {1.1f + 2.8f * (i & 1), 0.6f, 4.6f + 1.8f * (i >> 1)});
  Put(nullptr, "Step", BoxOf({0.9f, 0.04f, 0.3f}, 0.004f), tread, {2.5f, 0.6f, 4.25f});
  Put(nullptr, "Step2", BoxOf({0.9f, 0.04f, 0.3f}, 0.004f), tread, {2.5f, 0.3f, 3.95f});
  ShapeParams rail;
  rail.kind = ShapeKind::Sweep;
  rail.radius = 0.024f;
  rail.segments = 12;
  rail.cornerRadius = 0.12f;
  // Up at the back left, along the left side and the front, then down at the front right; the back
  // and right side have no rail.
  rail.path = {
      {1.05f, 1.2f, 6.45f}, {1.05f, 2.25f, 6.45f}, {1.05f, 2.25f, 4.55f}, {3.95f, 2.25f, 4.55f}, {3.95f, 1.2f, 4.55f}};
  Put(nullptr, "Rail", rail, yellow, {0, 0, 0});
  // Only the path changes; radius, segments and corner radius carry over from the top rail.
  rail.path = {{1.05f, 1.75f, 6.45f}, {1.05f, 1.75f, 4.55f}, {3.95f, 1.75f, 4.55f}};
  Put(nullptr, "MidRail", rail, yellow, {0, 0, 0});
  Put(nullptr, "Post", Cyl(0.024f, 1.05f, 12), yellow, {2.5f, 1.725f, 4.55f});

  // Floor things: a rubber mat, a hazard strip, cement dust by the column.
  Put(nullptr, "Mat", BoxOf({1.6f, 0.012f, 1.0f}, 0.004f), rubber, {0.3f, 0.006f, 1.2f});
  Put(nullptr, "Stripe", BoxOf({3.2f, 0.004f, 0.15f}), stripes, {2.5f, 0.002f, 3.6f});
  ShapeParams patch = floor;
  patch.size = {2.4f, 0, 1.8f};
  // Raised 1 mm, since two planes at the same height would flicker against each other.
  Put(nullptr, "Dust", patch, dust, {-1.6f, 0.001f, 2.2f});

  // A stack of cement bags: one mesh and material, many times.
  AddClutter(2);

  // A lamp on the wall: a glowing glass, a point light, and a wisp of smoke from a vent.
  Put(nullptr, "LampHousing", Cyl(0.12f, 0.1f, 24, 0.01f), blackSteel, {-6.9f, 3.2f, 1}, {0, 0, 90}, false);
  ShapeParams glass;
  glass.kind = ShapeKind::Sphere;
  glass.radius = 0.08f;
  Put(nullptr, "LampGlass", glass, lampGlass, {-6.8f, 3.2f, 1}, {0, 0, 0}, false);
  Node* lamp = w.CreateNode("LampLight", root_);
  // Stands clear of the glass, whose surface reaches x = -6.72.
  lamp->SetLocalPosition({-6.5f, 3.1f, 1});
  auto* pl = lamp->AddComponent<Light>();
  pl->kind = LightKind::Point;
  pl->color = {1, 0.85f, 0.6f, 1};
  pl->intensity = 6;
  pl->range = 6;
  Node* vent = w.CreateNode("Vent", root_);
  vent->SetLocalPosition({-4.5f, 0.1f, 5.5f});
  auto* smoke = vent->AddComponent<Particles>();
  smoke->rate = 14;
  smoke->lifetime = 3;
  smoke->speed = 0.35f;
  smoke->spread = 18;
  smoke->size = 0.12f;
  smoke->endSize = 0.7f;
  smoke->color = {0.75f, 0.74f, 0.72f, 0.45f};
  // Zero alpha at the end lets the smoke fade out as it widens, rather than vanish at once.
  smoke->endColor = {0.8f, 0.8f, 0.8f, 0};
  smoke->acceleration = {0.05f, 0.08f, 0};

  Node* cam = w.CreateNode("Camera", root_);
  // The same pose as the "corner" view in SetView; change both together.
  cam->SetLocalPosition({4.2f, 1.7f, -2.4f});
  cam->SetLocalEulerAngles({12, -35, 0});
  camera_ = cam->AddComponent<Camera>();
  camera_->fov = 55;
}

bool CornerScene::SetView(const std::string& name) {
  Node& n = camera_->node();
  if (name == "corner") {
    n.SetLocalPosition({4.2f, 1.7f, -2.4f});
    n.SetLocalEulerAngles({12, -35, 0});
  } else if (name == "bolts") {
    n.SetLocalPosition({-1.55f, 0.42f, 2.35f});
    n.SetLocalEulerAngles({38, -35, 0});
  } else if (name == "platform") {
    n.SetLocalPosition({0.2f, 2.6f, 1.6f});
    n.SetLocalEulerAngles({25, 40, 0});
  } else {
    // Returns before anything is set, so an unknown name leaves the camera where it was.
    return false;
  }
  return true;
}

// Bags are only added, and stackRows_ carries the count between calls so new rows land beyond the
// old ones. Rows must not be negative: that would add nothing yet move the count back, and the
// next rows would overlap standing ones.
void CornerScene::AddClutter(int rows) {
  ShapeParams bag = BoxOf({0.5f, 0.14f, 0.34f}, 0.05f);
  bag.bevelSegments = 2;
  // Read before the count grows: after the constructor's two rows, the next call starts at 3.6 +
  // 2.2 = 5.8.
  const float x0 = 3.6f + 1.1f * static_cast<float>(stackRows_);
  stackRows_ += rows;
  for (int layer = 0; layer < rows * 3; ++layer)
    for (int i = 0; i < 6; ++i) {
      // Three layers to a row, bags two across and three deep.
      const int row = layer / 3, across = i % 2, deep = i / 2;
      // A row is 0.52 + 0.5 = 1.02 wide, so the 1.1 step leaves 0.08 between rows.
      const float x = x0 + static_cast<float>(across) * 0.52f + static_cast<float>(row) * 1.1f;
      const float z = 0.4f + static_cast<float>(deep) * 0.36f;
      // Layer 4, for example, is row 1's second layer, centred at y = 0.07 + 0.14 = 0.21. The turn
      // alternates with the running layer number, so row 0 starts at -2 degrees and row 1, from
      // layer 3, at 3.
      Put(nullptr, "Bag", bag, bag_, {x, 0.07f + 0.14f * static_cast<float>(layer % 3), z},
          {0, (layer & 1) ? 3.0f : -2.0f, 0}, false);
    }
}

}  // namespace mw::shot
