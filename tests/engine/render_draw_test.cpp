#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "engine/animation/blend_shapes.h"
#include "engine/render/gpu/scene_gather.h"
#include "engine/render/particles.h"
#include "engine/render_draw_fixture.h"

extern char** environ;

namespace mw {
namespace {

using test::DrawTest;

const Color kGrey{0.6f, 0.6f, 0.6f, 1}, kCyan{0, 1, 1, 1};
// What a highlighted or ghostly group adds to the view's draws: the mark under it, and its halo.
constexpr int kHaloDraws = 2;

TEST_F(DrawTest, AHighlightGlowsOnTheObjectWhoseInstanceItIsOnly) {
  Material* shared = Paint(kGrey);
  Node* left = Box("Left", {-1, 1, 0}, {0.8f, 0.8f, 0.8f}, shared);
  Box("Right", {1, 1, 0}, {0.8f, 0.8f, 0.8f}, shared);
  const Image before = Shot();
  left->GetComponent<Renderer>()->material()->SetColor("_EmissionColor", kCyan);
  const Image after = Shot();
  const Vec3 l0 = Mean(before, 0.3f, 0.4f, 0.4f, 0.6f), l1 = Mean(after, 0.3f, 0.4f, 0.4f, 0.6f);
  const Vec3 r0 = Mean(before, 0.6f, 0.4f, 0.7f, 0.6f), r1 = Mean(after, 0.6f, 0.4f, 0.7f, 0.6f);
  // A light tint: the face brightens and leans to the highlight's colour, and keeps its own.
  EXPECT_GT(l1.b - l0.b, 0.08f) << "the highlighted box glows";
  EXPECT_GT(l1.b - l1.r, 0.08f) << "in the highlight's colour";
  EXPECT_LT(l1.b - l1.r, 0.3f) << "lightly, not painted over";
  EXPECT_LT(Difference(r0, r1), 0.01f) << "the box sharing its material does not";
  // Round it, just outside its top edge, its halo; none round the other.
  const Vec3 h0 = Mean(before, 0.22f, 0.63f, 0.34f, 0.645f), h1 = Mean(after, 0.22f, 0.63f, 0.34f, 0.645f);
  EXPECT_GT((h1.b - h1.r) - (h0.b - h0.r), 0.12f) << "a halo of the highlight's colour round its outline";
  EXPECT_LT(Difference(Mean(before, 0.66f, 0.63f, 0.78f, 0.645f), Mean(after, 0.66f, 0.63f, 0.78f, 0.645f)), 0.01f);
  EXPECT_EQ(shared->GetColor("_EmissionColor"), (Color{0, 0, 0, 1}));

  // Intensity scales the glow; an intensity of 0 puts it out.
  left->GetComponent<Renderer>()->material()->SetFloat("_EmissionIntensity", 0);
  EXPECT_LT(Difference(Mean(Shot(), 0.3f, 0.4f, 0.4f, 0.6f), l0), 0.01f);
}

// A sphere in the middle of the picture, 26 px across its radius at 160 by 120: regions of its
// middle, its lit top and shaded bottom (equally far in from its edge) and its left rim.
struct SphereRegions {
  static constexpr float kX = 0.5f, kY = 0.5f, kRx = 26.0f / 160, kRy = 26.0f / 120;
  static Vec3 Middle(const Image& i) { return DrawTest::Mean(i, 0.47f, 0.47f, 0.53f, 0.53f); }
  static Vec3 Top(const Image& i) { return At(i, 0, 0.6f); }
  static Vec3 Bottom(const Image& i) { return At(i, 0, -0.6f); }
  static Vec3 Rim(const Image& i) { return At(i, -0.88f, 0); }
  static Vec3 At(const Image& i, float fx, float fy) {
    const float x = kX + fx * kRx, y = kY + fy * kRy;
    return DrawTest::Mean(i, x - 0.012f, y - 0.017f, x + 0.012f, y + 0.017f);
  }
};

// A smooth ball 1.6 m across, for reading shading off its regions.
ShapeParams Ball() {
  ShapeParams ball;
  ball.kind = ShapeKind::Sphere;
  ball.radius = 0.8f;
  ball.segments = 48;
  ball.rings = 24;
  return ball;
}

TEST_F(DrawTest, AHighlightKeepsTheShadingOfThePartItLightsUp) {
  Material* steel = Paint(kGrey);
  steel->SetFloat("_Metallic", 0.6f);
  steel->SetFloat("_Roughness", 0.45f);
  const ShapeParams ball = Ball();
  Node* part = Put("Part", ball, {0, 1, 0}, steel);
  using R = SphereRegions;
  const Image rest = Shot();
  part->GetComponent<Renderer>()->material()->SetColor("_EmissionColor", kCyan);
  const Image lit = Shot();
  const float shadeRest = R::Top(rest).b - R::Bottom(rest).b, shadeLit = R::Top(lit).b - R::Bottom(lit).b;
  ASSERT_GT(shadeRest, 0.1f) << "the stage lights the part from above";
  EXPECT_GT(shadeLit, 0.6f * shadeRest) << "lit top and shaded bottom stay apart in the highlight's own colour";
  const float middle = R::Middle(lit).b - R::Middle(rest).b, rim = R::Rim(lit).b - R::Rim(rest).b;
  EXPECT_GT(middle, 0.05f) << "the whole part is tinted";
  EXPECT_LT(middle, 0.3f) << "but its face is not flooded";
  EXPECT_GT(rim, middle + 0.05f) << "the glow gathers at its rim";
  EXPECT_LT(std::abs(R::Middle(lit).r - R::Middle(rest).r), 0.08f) << "a cyan highlight adds no red";
}

// A held plate is often seen nearly edge-on, its whole face at a grazing angle to the eye: that
// face is no rim, and the glow tints it as it tints the ball's middle instead of flooding it.
TEST_F(DrawTest, AHighlightDoesNotFloodAFlatFaceSeenEdgeOn) {
  Material* steel = Paint(kGrey);
  steel->SetFloat("_Metallic", 0.6f);
  steel->SetFloat("_Roughness", 0.45f);
  // Tipped back 72 degrees from facing the camera: the eye meets its face at 18 degrees.
  Node* plate = Box("Plate", {0, 1, 0}, {1.6f, 1.6f, 0.02f}, steel);
  plate->SetEulerAngles({72, 0, 0});
  const Image rest = Shot();
  plate->GetComponent<Renderer>()->material()->SetColor("_EmissionColor", kCyan);
  const Image lit = Shot();
  const Vec3 r = Mean(rest, 0.4f, 0.47f, 0.6f, 0.53f), l = Mean(lit, 0.4f, 0.47f, 0.6f, 0.53f);
  ASSERT_GT(r.b, 0.05f) << "the plate is in the picture";
  EXPECT_GT(l.b - r.b, 0.05f) << "the plate is tinted";
  EXPECT_LT(l.b - r.b, 0.3f) << "but its face is not flooded";
}

TEST_F(DrawTest, AGhostIsASeeThroughCopyWithItsEdgesShowing) {
  Box("Wall", {0, 1, 3}, {8, 6, 0.1f}, Paint({0.25f, 0.25f, 0.28f, 1}));
  Material* ghost = Paint({0.35f, 1, 0.6f, 1});
  ghost->SetShader("transparent");
  ghost->SetFloat("_Opacity", 0.35f);
  ghost->SetColor("_EmissionColor", {0.15f, 0.6f, 0.3f, 1});
  ghost->SetFloat("_EmissionIntensity", 1.2f);
  const ShapeParams ball = Ball();
  Node* copy = Put("Ghost", ball, {0, 1, 0}, ghost);
  using R = SphereRegions;
  copy->SetActive(false);
  const Image wall = Shot();
  copy->SetActive(true);
  const Image seen = Shot();
  const float middle = R::Middle(seen).g - R::Middle(wall).g, rim = R::Rim(seen).g - R::Rim(wall).g;
  EXPECT_GT(middle, 0.05f) << "the ghost is seen";
  EXPECT_GT(rim, middle + 0.05f) << "its edges show more of it than its face";
  EXPECT_GT(R::Top(seen).g, R::Bottom(seen).g + 0.02f) << "it is lit, not a flat slab";
  EXPECT_GT(R::Middle(seen).b, R::Middle(wall).b * 0.5f) << "the wall shows through its middle";
}

TEST_F(DrawTest, DirtFadesAsTheTransitionRisesAndCleanDirtIsNotSeen) {
  Material* plate = Paint(kGrey);
  Box("Plate", {0, 1, 0}, {2.4f, 1.6f, 0.05f}, plate);
  const Vec3 clean = Mean(Shot(), 0.3f, 0.3f, 0.7f, 0.7f);
  float last = 1e9f;
  for (float t : {0.0f, 0.4f, 0.7f, 1.0f}) {
    plate->SetFloat("_Transtion1", t);
    const float d = Difference(Mean(Shot(), 0.3f, 0.3f, 0.7f, 0.7f), clean);
    if (t == 0) EXPECT_GT(d, 0.05f) << "a dirty plate looks dusty";
    EXPECT_LT(d, last) << "at " << t;
    last = d;
  }
  EXPECT_LT(last, 0.005f) << "a clean plate looks as if it never had dirt";

  // A patch of dirt over a surface, highlighted as its highlighter lights it, on its own copy:
  // clean, neither it nor its glow shows, nor the halo round it.
  Material* dirt = Paint(kGrey);
  dirt->SetShader("dirt");
  dirt->SetFloat("_Transition", 0);
  ShapeParams patch;
  patch.kind = ShapeKind::Quad;
  patch.size = {1.6f, 1.2f, 0};
  Material* lit = Put("Patch", patch, {0, 1, -0.03f}, dirt)->GetComponent<Renderer>()->material();
  lit->SetColor("_EmissionColor", kCyan);
  const Vec3 dirty = Mean(Shot(), 0.4f, 0.4f, 0.6f, 0.6f);
  EXPECT_GT(Difference(dirty, clean), 0.1f);
  lit->SetFloat("_Transition", 1);
  EXPECT_LT(Difference(Mean(Shot(), 0.3f, 0.3f, 0.7f, 0.7f), clean), 0.005f);
}

TEST_F(DrawTest, OpacityBlendsAndSeeThroughObjectsSortBackToFront) {
  Material* wall = Paint({0.1f, 0.8f, 0.1f, 1});
  Box("Wall", {0, 1, 2}, {6, 4, 0.1f}, wall);
  Material* red = Paint({0.9f, 0.1f, 0.1f, 1});
  Box("Pane", {0, 1, 0}, {1.5f, 1.5f, 0.02f}, red);
  auto centre = [&] { return Mean(Shot(), 0.45f, 0.45f, 0.55f, 0.55f); };
  const Vec3 solid = centre();
  red->SetFloat("_Opacity", 0.5f);
  const Vec3 half = centre();
  red->SetFloat("_Opacity", 0);
  const Vec3 gone = centre();
  EXPECT_GT(solid.r, solid.g + 0.3f);
  EXPECT_GT(gone.g, gone.r + 0.3f) << "an opacity of 0 shows what is behind";
  EXPECT_GT(half.r, gone.r + 0.1f);
  EXPECT_GT(half.g, solid.g + 0.1f);

  // Two half-clear panes: whichever is nearer tints the middle most, whatever the scene order.
  red->SetFloat("_Opacity", 0.6f);
  Material* blue = Paint({0.1f, 0.1f, 0.9f, 0.6f});
  Node* pane = w.Find("Pane");
  Node* near = Box("Near", {0, 1, -0.5f}, {1.5f, 1.5f, 0.02f}, blue);
  Vec3 mix = centre();
  EXPECT_GT(mix.b, mix.r) << "the nearer blue pane covers the red";
  near->SetPosition({0, 1, 0.5f});
  pane->SetPosition({0, 1, -0.5f});
  mix = centre();
  EXPECT_GT(mix.r, mix.b) << "now the red pane is nearer";
}

TEST_F(DrawTest, ACameraDrawsIntoATextureThatAMaterialShows) {
  Box("RedThing", {20, 1, 2}, {3, 3, 0.2f}, Paint({0.9f, 0.1f, 0.1f, 1}));
  CameraTexture picture(64, 64);
  Node* eye = w.CreateNode("ZoomCamera");
  eye->SetPosition({20, 1, -1});
  auto* zoom = eye->AddComponent<Camera>();
  zoom->target = Ref<CameraTexture>(&picture);
  zoom->clear = ClearMode::Color;
  zoom->clearColor = {0, 0, 1, 1};
  Material* screen = Paint({1, 1, 1, 1});
  screen->SetTexture("_MainTex", &picture);
  screen->SetColor("_EmissionColor", {0, 0, 0, 1});
  ShapeParams quad;
  quad.kind = ShapeKind::Quad;
  quad.size = {1.6f, 1.6f, 0};
  Put("Screen", quad, {0, 1, 0}, screen);

  const Vec3 blank = Mean(Shot(), 0.45f, 0.45f, 0.55f, 0.55f);
  renderer().DrawCameraTextures(w);
  EXPECT_EQ(picture.frames, 1u);
  const Vec3 shown = Mean(Shot(), 0.45f, 0.45f, 0.55f, 0.55f);
  EXPECT_GT(shown.r, shown.g + 0.2f) << "the screen shows the red thing the other camera sees";
  EXPECT_GT(Difference(shown, blank), 0.2f);
}

TEST_F(DrawTest, CullingLeavesOutWhatTheCameraCannotSee) {
  Material* m = Paint(kGrey);
  Node* box = Box("Box", {0, 1, 0}, {1, 1, 1}, m);
  Shot();
  const FrameStats seen = stats();
  EXPECT_EQ(seen.visible, 1);
  EXPECT_EQ(seen.culled, 0);
  box->SetPosition({0, 1, -8});  // behind the camera
  Shot();
  EXPECT_EQ(stats().visible, 0);
  EXPECT_EQ(stats().culled, 1);
  EXPECT_EQ(stats().drawCalls, seen.drawCalls - 1);
  EXPECT_EQ(stats().triangles, seen.triangles - 12);
  box->SetPosition({0, 1, 0});
  box->SetLayer(5);
  camera->layers = ~(1 << 5);  // a camera that leaves out layer 5
  Shot();
  EXPECT_EQ(stats().drawCalls, seen.drawCalls - 1);
  // A glow-only surface is drawn only while it glows.
  box->SetLayer(0);
  camera->layers = ~0;
  m->SetShader("transparent");
  m->SetFloat("_Opacity", 0);
  m->SetFloat("_GlowOpacity", 1);
  Shot();
  EXPECT_EQ(stats().drawCalls, seen.drawCalls - 1);
  m->SetColor("_EmissionColor", {0, 1, 0.5f, 1});
  Shot();
  EXPECT_EQ(stats().drawCalls, seen.drawCalls + 1 + kHaloDraws)
      << "glowing, in two passes, its far side, then its near one, and its halo";
}

// A scene load makes objects a frame at a time and sets their fields after: what is drawn
// meanwhile must not keep the mesh of a shape's default measures.
TEST_F(DrawTest, AnObjectStillBeingBuiltIsDrawnOnlyOnceWholeAndThenWithItsMeasures) {
  const Vec3 empty = Mean(Shot(), 0.12f, 0.45f, 0.2f, 0.55f);
  Node* n = w.CreateNode("Wide");
  n->SetPosition({0, 1, 0});
  auto* shape = static_cast<Shape*>(n->Attach(std::make_unique<Shape>(), false));
  static_cast<Renderer*>(n->Attach(std::make_unique<Renderer>(), false))->SetMaterial(Paint({1, 0, 0, 1}));
  Shot();
  EXPECT_EQ(stats().visible, 0) << "drawn before its scene was whole";
  shape->size = {4, 0.6f, 0.6f};  // as the load reads the fields, without a word to the shape
  w.Awaken(n);
  const Vec3 side = Mean(Shot(), 0.12f, 0.45f, 0.2f, 0.55f);
  EXPECT_GT(side.r - empty.r, 0.08f) << "the wide box's end is not there: the default mesh was kept";
}

TEST_F(DrawTest, RepeatedObjectsAreInstancedAndStaticOnesMergedPerMaterial) {
  Material* steel = Paint(kGrey);
  Material* yellow = Paint({0.9f, 0.7f, 0.1f, 1});
  Shot();
  const int base = stats().drawCalls;
  for (int i = 0; i < 20; ++i) Box("Bolt", {-2 + 0.2f * i, 0.5f, 1}, {0.1f, 0.1f, 0.1f}, steel);
  Shot();
  EXPECT_EQ(stats().drawCalls, base + 1);
  EXPECT_EQ(stats().instanced, 20);
  EXPECT_EQ(stats().triangles, 20 * 12);
  for (int i = 0; i < 10; ++i) {
    ShapeParams p;
    p.kind = i % 2 ? ShapeKind::Cylinder : ShapeKind::Box;
    p.size = {0.3f, 0.3f, 0.3f};
    p.radius = 0.15f;
    p.height = 0.3f;
    Node* n = Put("Rail", p, {-2 + 0.45f * i, 1.5f, 1}, i < 5 ? steel : yellow);
    n->GetComponent<Renderer>()->staticGeometry = true;
  }
  Shot();
  EXPECT_EQ(stats().staticBatches, 2);
  EXPECT_EQ(stats().drawCalls, base + 3);
  const int64_t tris = stats().triangles;
  w.Find("Rail")->SetActive(false);  // a static object that goes leaves its batch
  Shot();
  EXPECT_EQ(stats().triangles, tris - 12);
  // A group marks the props below it static, made before or after it, once it is switched on.
  Node* group = w.CreateNode("Installed");
  group->SetActive(false);
  for (int i = 0; i < 4; ++i)
    Box("Plate", {0.2f + 0.4f * i, 2.5f, 1}, {0.2f, 0.02f, 0.2f + 0.05f * i}, yellow)->SetParent(group, false);
  group->AddComponent<StaticGroup>();
  Box("LatePlate", {1.8f, 2.5f, 1}, {0.3f, 0.02f, 0.3f}, yellow)->SetParent(group, false);
  group->SetActive(true);
  Shot();
  EXPECT_EQ(stats().drawCalls, base + 3) << "four plates of four sizes and one more join the yellow batch";
  // A static plate that is moved is drawn on its own until it has rested a while, then rejoins.
  Node* late = w.Find("LatePlate");
  late->SetPosition({1.8f, 2.6f, 1});
  Shot();
  EXPECT_EQ(stats().drawCalls, base + 4);
  for (int i = 1; i < gpu::StaticBatches::kRestingUpdates; ++i) {
    late->SetPosition({1.8f, 2.6f + 0.001f * i, 1});
    Shot();
  }
  // By now the bolts, which are not static, have rested as many updates and joined the steel batch.
  EXPECT_EQ(stats().drawCalls, base + 3) << "still moving";
  for (int i = 0; i <= gpu::StaticBatches::kRestingUpdates; ++i) Shot();
  EXPECT_EQ(stats().drawCalls, base + 2) << "at rest again";
}

// Props that are not marked static join the batches once they have kept still a while (here by
// the world's clock), in cells that do not split what stands round the origin; parts that one
// highlight lights up are merged with each other, apart from the material they came from.
TEST_F(DrawTest, PropsAtRestAreMergedAndPartsUnderOneHighlightWithEachOther) {
  Material* steel = Paint(kGrey);
  Material* yellow = Paint({0.9f, 0.7f, 0.1f, 1});
  Shot();
  const int base = stats().drawCalls;
  std::vector<Node*> props;
  for (int i = 0; i < 8; ++i)
    props.push_back(Box("Prop", {-1.5f + 0.4f * i, 0.5f, 1}, {0.1f + 0.02f * i, 0.2f, 0.1f}, i % 2 ? steel : yellow));
  Shot();
  EXPECT_EQ(stats().drawCalls, base + 8) << "drawn apart while they may still move";
  w.Tick(gpu::StaticBatches::kRestingSeconds);
  Shot();
  EXPECT_EQ(stats().drawCalls, base + 2) << "at rest: one batch of each material, either side of the origin";
  for (int i : {0, 2}) props[i]->GetComponent<Renderer>()->material()->SetColor("_EmissionColor", kCyan);
  Shot();
  EXPECT_EQ(stats().drawCalls, base + 4 + 2 * kHaloDraws) << "the two lit up leave the yellow batch";
  w.Tick(gpu::StaticBatches::kRestingSeconds);
  Shot();
  EXPECT_EQ(stats().drawCalls, base + 3 + kHaloDraws) << "and rest in one batch of their own";
}

// Objects that took their own instances (as highlighted ones do) are drawn with the material they
// came from while their values are still its values: only the one that glows is drawn apart.
TEST_F(DrawTest, OwnInstancesAtRestAreInstancedWithTheirSource) {
  Material* steel = Paint(kGrey);
  Shot();
  const int base = stats().drawCalls;
  std::vector<Material*> own;
  for (int i = 0; i < 20; ++i)
    own.push_back(
        Box("Bolt", {-2 + 0.2f * i, 0.5f, 1}, {0.1f, 0.1f, 0.1f}, steel)->GetComponent<Renderer>()->material());
  Shot();
  EXPECT_EQ(stats().drawCalls, base + 1);
  EXPECT_EQ(stats().instanced, 20);
  const Color dark = own[3]->GetColor("_EmissionColor");
  own[3]->SetColor("_EmissionColor", kCyan);
  Shot();
  EXPECT_EQ(stats().drawCalls, base + 2 + kHaloDraws) << "the glowing one is drawn on its own";
  own[3]->SetColor("_EmissionColor", dark);
  Shot();
  EXPECT_EQ(stats().drawCalls, base + 1) << "back at its source's values, it rejoins";
  steel->SetColor("_EmissionColor", kCyan);
  Shot();
  EXPECT_EQ(stats().drawCalls, base + 1) << "the shared one changed: the copies, alike, are instanced as one";
  EXPECT_EQ(stats().instanced, 20);
  own[5]->SetColor("_EmissionColor", kCyan);
  Shot();
  EXPECT_EQ(stats().drawCalls, base + 2) << "one that matches the shared one again, but not its copies";
}

TEST_F(DrawTest, ALampLightsEveryCopyItReachesAndNothingBeyondItsRange) {
  // Two copies of one box drawn as one group; the lamp stands by the second only.
  Material* steel = Paint(kGrey);
  Box("Far", {-1.2f, 1, 2}, {0.6f, 0.6f, 0.6f}, steel);
  Box("Near", {1.2f, 1, 2}, {0.6f, 0.6f, 0.6f}, steel);
  auto sides = [&] {
    const Image img = Shot();
    return std::pair{Mean(img, 0.28f, 0.45f, 0.34f, 0.55f), Mean(img, 0.66f, 0.45f, 0.72f, 0.55f)};
  };
  const auto [farDark, nearDark] = sides();
  Node* n = w.CreateNode("Lamp");
  n->SetPosition({1.2f, 1, 1.2f});
  Light* lamp = n->AddComponent<Light>();
  lamp->kind = LightKind::Point;
  lamp->intensity = 3;
  lamp->range = 1.5f;
  const auto [farLit, nearLit] = sides();
  EXPECT_EQ(stats().instanced, 2);
  EXPECT_GT(nearLit.r, nearDark.r + 0.1f) << "the copy within the lamp's range is lit";
  EXPECT_LT(Difference(farLit, farDark), 0.01f) << "the copy beyond it is not";
}

// Drawing the opaque surfaces' depth before shading them shades each pixel once and leaves the
// picture as it was: a finely repeated grating cut out alike in both passes (were its holes
// placed apart, the pixels in them would be shaded by nothing), and merged boxes that cover each
// other in no order from front to back.
TEST_F(DrawTest, DrawingTheDepthFirstLeavesThePictureAsItWas) {
  Texture grating;
  grating.pattern = "grating";
  grating.params.Set("width", 0.3f);
  Material* bars = Paint(kGrey);
  bars->SetColor("_Color", {1, 1, 1, 1});
  bars->SetTexture("_MainTex", &grating);
  bars->SetTextureScale("_MainTex", {5, 7});
  bars->SetFloat("_Cutoff", 0.5f);
  Node* plate = Box("Grating", {0, 1, -1}, {3, 2, 0.02f}, bars);
  plate->SetEulerAngles({10, 25, 5});
  Material* steel = Paint(kGrey);
  Material* yellow = Paint({0.9f, 0.7f, 0.1f, 1});
  for (int i = 0; i < 8; ++i) {  // the farthest first
    Node* n = Box("Block",
                  {-1.2f + 0.35f * static_cast<float>(i % 4), 0.6f + 0.3f * static_cast<float>(i % 3),
                   3.0f - 0.3f * static_cast<float>(i)},
                  {0.9f, 0.7f, 0.5f}, i % 2 ? yellow : steel);
    n->SetEulerAngles({0, 15.0f * static_cast<float>(i), 0});
    n->GetComponent<Renderer>()->staticGeometry = true;
  }
  for (int i = 0; i <= gpu::StaticBatches::kRestingUpdates; ++i) Shot();  // all at rest, and merged
  RenderSettings& settings = renderer().settings();
  const RenderSettings kept = settings;
  auto shot = [&](DepthFirst d) {
    settings.depthFirst = d;
    Image img = Shot(320, 240);
    return std::pair{img, stats()};
  };
  const auto [shaded, once] = shot(DepthFirst::Off);
  const auto [first, depthFirst] = shot(DepthFirst::On);
  const auto [auto_, auto_Stats] = shot(DepthFirst::Auto);
  plate->SetActive(false);
  const Image behind = shot(DepthFirst::Off).first;
  settings = kept;
  EXPECT_EQ(once.depthDrawCalls, 0);
  EXPECT_EQ(depthFirst.depthDrawCalls, 3) << "the grating, and the boxes' two batches";
  EXPECT_EQ(depthFirst.drawCalls, once.drawCalls);
  int apart = 0, covered = 0;
  for (int y = 0; y < shaded.height; ++y)
    for (int x = 0; x < shaded.width; ++x) {
      apart += !std::equal(shaded.at(x, y), shaded.at(x, y) + 4, first.at(x, y));
      covered += !std::equal(shaded.at(x, y), shaded.at(x, y) + 4, behind.at(x, y));
    }
  const int pixels = shaded.width * shaded.height;
  EXPECT_GT(covered, pixels / 5) << "the grating covers much of the view";
  EXPECT_LT(covered, pixels * 4 / 5) << "and what is behind shows through its holes";
  EXPECT_EQ(apart, 0) << "of " << pixels << " pixels";
  EXPECT_EQ(auto_Stats.depthDrawCalls > 0, device().software()) << "drawn first on a software device only";
}

TEST_F(DrawTest, ObjectsCastShadowsOnWhatIsBelowThem) {
  key->node().SetEulerAngles({60, 0, 0});  // down and along +Z: a shadow lands 0.92 m beyond what casts it
  ShapeParams floor;
  floor.kind = ShapeKind::Plane;
  floor.size = {10, 0, 10};
  Put("Floor", floor, {0, 0, 0}, Paint(kGrey));
  Node* roof = Box("Roof", {0, 1.6f, -0.5f}, {0.6f, 0.05f, 0.6f}, Paint(kGrey));
  camera->node().SetPosition({0, 5, 0});
  camera->node().SetEulerAngles({90, 0, 0});  // looking down, +Z up the picture
  auto under = [&] { return Mean(Shot(), 0.46f, 0.56f, 0.54f, 0.62f); };
  const Vec3 shaded = under(), open = Mean(Shot(), 0.1f, 0.56f, 0.2f, 0.62f);
  EXPECT_LT(shaded.r, open.r * 0.75f) << "the floor beyond the roof is in its shadow";
  EXPECT_GT(shaded.r, 0.1f) << "and the ambient light keeps it from black";
  roof->GetComponent<Renderer>()->castShadows = false;
  EXPECT_GT(under().r, open.r * 0.95f);
}

TEST_F(DrawTest, TheSecondEyeReusesTheShadowMapUntilACasterMoves) {
  ShapeParams floor;
  floor.kind = ShapeKind::Plane;
  floor.size = {10, 0, 10};
  Put("Floor", floor, {0, 0, 0}, Paint(kGrey));
  Node* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, Paint(kGrey));
  OffscreenImage left(80, 60), right(80, 60);
  auto eye = [&](OffscreenImage& img, float x) {
    View v = ViewOfCamera(*camera, img.aspect());
    v.view = ViewFromPose({x, 1, -4}, Quat(1, 0, 0, 0));
    renderer().DrawView(w, v, img.target());
    return stats().shadowDrawCalls;
  };
  EXPECT_EQ(eye(left, -0.032f), 2);
  EXPECT_EQ(eye(right, 0.032f), 0) << "same frame, same casters: the map is kept";
  w.Tick(0.02);
  EXPECT_EQ(eye(left, -0.032f), 0) << "nothing moved";
  box->SetPosition({0.5f, 0.5f, 0});
  EXPECT_EQ(eye(left, -0.032f), 2) << "a caster moved";
  box->GetComponent<Renderer>()->material()->SetColor("_EmissionColor", kCyan);
  eye(left, -0.032f);
  box->GetComponent<Renderer>()->material()->SetColor("_EmissionColor", {0, 0.5f, 0.5f, 1});
  EXPECT_EQ(eye(left, -0.032f), 0) << "a pulsing highlight does not change the shadow";
}

// Casters at rest are drawn once into a kept map and moving ones over a copy of it each time they
// change; neither may leave a shadow where its caster no longer is, or miss one where it is.
TEST_F(DrawTest, AKeptShadowMapFollowsEveryCasterThatMoves) {
  key->node().SetEulerAngles({60, 0, 0});  // a slab at 1.6 m shades the floor 0.92 m beyond it
  ShapeParams floor;
  floor.kind = ShapeKind::Plane;
  floor.size = {10, 0, 10};
  Put("Floor", floor, {0, 0, 0}, Paint(kGrey));
  const Vec3 slab{0.4f, 0.05f, 0.4f};
  Node* post = Box("Post", {-1, 1.6f, -0.5f}, slab, Paint(kGrey));
  Node* hand = Box("Hand", {1, 1.6f, -0.5f}, slab, Paint(kGrey));
  camera->node().SetPosition({0, 5, 0});
  camera->node().SetEulerAngles({90, 0, 0});  // looking down, +Z up the picture
  Image shot;
  auto draw = [&] {
    shot = Shot();
    return stats().shadowDrawCalls;
  };
  // How lit the floor is where a slab over x shades it, against open floor.
  auto shade = [&](float x) {
    const Mat4 vp = camera->projection(160.0f / 120.0f) * camera->view();
    const Vec4 c = vp * Vec4(x, 0, -0.5f + 0.92f, 1);
    const float u = (c.x / c.w + 1) / 2, v = (c.y / c.w + 1) / 2;
    const Vec4 o = vp * Vec4(0, 0, -1.5f, 1);
    const float ou = (o.x / o.w + 1) / 2, ov = (o.y / o.w + 1) / 2;
    return Mean(shot, u - 0.015f, v - 0.02f, u + 0.015f, v + 0.02f).r /
           Mean(shot, ou - 0.015f, ov - 0.02f, ou + 0.015f, ov + 0.02f).r;
  };
  draw();
  ASSERT_LT(shade(1), 0.75f) << "the hand's shadow";
  ASSERT_LT(shade(-1), 0.75f) << "the post's shadow";
  for (float x : {0.55f, 0.1f, -0.35f}) {
    hand->SetPosition({x, 1.6f, -0.5f});
    const int calls = draw();
    SCOPED_TRACE(x);
    if (x < 0.5f) EXPECT_EQ(calls, 1) << "only the moving hand is drawn";
    EXPECT_LT(shade(x), 0.75f) << "the shadow is under the hand";
    EXPECT_GT(shade(x + 0.45f), 0.95f) << "and not where it was";
    EXPECT_LT(shade(-1), 0.75f) << "the post's shadow stays";
  }
  int calls = 0;
  for (int i = 0; i < 40; ++i) calls += draw();
  EXPECT_EQ(draw(), 0) << "a hand at rest joins the kept map";
  EXPECT_GT(calls, 0);
  EXPECT_LT(shade(-0.35f), 0.75f);
  post->SetPosition({-1.5f, 1.6f, -0.5f});
  draw();
  EXPECT_GT(shade(-1), 0.95f) << "a caster that leaves the kept map takes its shadow with it";
  EXPECT_LT(shade(-1.5f), 0.75f);
  EXPECT_LT(shade(-0.35f), 0.75f);
}

// Each named property changes the picture of a plate the way its name promises.
TEST_F(DrawTest, MaterialPropertiesShowTheirEffect) {
  struct Case {
    const char* what;
    std::function<void(Material&, Texture&)> set;
    std::function<bool(const Vec3& before, const Vec3& after)> seen;
  };
  Texture grating;  // thin bars, mostly holes
  grating.pattern = "grating";
  grating.params.Set("width", 0.05f);
  const std::vector<Case> cases = {
      {"_ColourSwitch turns the colour to the switch colour",
       [](Material& m, Texture&) {
         m.SetColor("_SwitchColor", {0.1f, 0.8f, 0.1f, 1});
         m.SetFloat("_ColourSwitch", 1);
       },
       [](const Vec3& b, const Vec3& a) { return a.g > a.r + 0.2f && b.r > b.g; }},
      {"_Brightness brightens", [](Material& m, Texture&) { m.SetFloat("_Brightness", 4); },
       [](const Vec3& b, const Vec3& a) { return a.r > b.r + 0.15f; }},
      {"_LightGlow1 makes a lamp glow",
       [](Material& m, Texture&) {
         m.EnableKeyword("_LightGlow1");
         m.SetFloat("_LightGlow1", 20);
       },
       [](const Vec3& b, const Vec3& a) { return a.r > 0.9f && a.g > b.g + 0.3f; }},
      {"_Albedo puts a texture on",
       [](Material& m, Texture& t) {
         m.SetColor("_Color", {1, 1, 1, 1});
         m.SetTexture("_Albedo", &t);
       },
       [](const Vec3& b, const Vec3& a) { return a.b > a.r + 0.1f; }},
      {"_MainTex puts a texture on",
       [](Material& m, Texture& t) {
         m.SetColor("_Color", {1, 1, 1, 1});
         m.SetTexture("_MainTex", &t);
       },
       [](const Vec3& b, const Vec3& a) { return a.b > a.r + 0.1f; }},
      {"_DetailAlbedoMap darkens by its detail",
       [](Material& m, Texture&) { m.SetTexturePattern("_DetailAlbedoMap", "checker"); },
       [](const Vec3& b, const Vec3& a) { return a.r < b.r - 0.05f; }},
      {"_Cutoff cuts out a grating's holes, showing the sky behind",
       [&grating](Material& m, Texture&) {
         m.SetTexture("_MainTex", &grating);
         m.SetFloat("_Cutoff", 0.5f);
       },
       [](const Vec3& b, const Vec3& a) { return a.b > a.r && glm::length(a - b) > 0.3f; }},
      {"_Color alpha fades like _Opacity, showing the sky behind",
       [](Material& m, Texture&) { m.SetColor("_Color", {0.7f, 0.3f, 0.2f, 0}); },
       [](const Vec3& b, const Vec3& a) { return a.b > a.r && glm::length(a - b) > 0.3f; }},
  };
  Texture blue;
  blue.pattern = "solid";
  blue.colors.Set("base", {0.2f, 0.3f, 0.9f, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World::Scope scope(w);
    Material* m = Paint({0.7f, 0.3f, 0.2f, 1});
    Node* plate = Box("Plate", {0, 1, 0}, {2, 1.5f, 0.05f}, m);
    const Vec3 before = Mean(Shot(), 0.4f, 0.4f, 0.6f, 0.6f);
    c.set(*m, blue);
    const Vec3 after = Mean(Shot(), 0.4f, 0.4f, 0.6f, 0.6f);
    EXPECT_TRUE(c.seen(before, after)) << "before " << before.r << " " << before.g << " " << before.b << ", after "
                                       << after.r << " " << after.g << " " << after.b;
    w.DestroyImmediate(plate);
  }
}

TEST_F(DrawTest, TheDetailMapSlidesWithItsOffset) {
  Material* m = Paint({1, 1, 1, 1});
  Box("Match", {0, 1, 0}, {2, 1.5f, 0.05f}, m);
  m->SetTexturePattern("_DetailAlbedoMap", "gradient");
  m->SetTextureOffset("_DetailAlbedoMap", {0.09f, 0.09f});
  const Vec3 a = Mean(Shot(), 0.48f, 0.48f, 0.52f, 0.52f);
  m->SetTextureOffset("_DetailAlbedoMap", {0.43f, 0.43f});
  EXPECT_GT(Difference(Mean(Shot(), 0.48f, 0.48f, 0.52f, 0.52f), a), 0.1f);
}

TEST_F(DrawTest, TheHeadsetFadeCoversTheViewAsItsValueRises) {
  Box("Box", {0, 1, 0}, {1, 1, 1}, Paint({0.9f, 0.9f, 0.9f, 1}));
  auto* fade = w.CreateNode("Rig")->AddComponent<ViewFade>();
  const Vec3 clear = Mean(Shot(), 0.4f, 0.4f, 0.6f, 0.6f);
  fade->FadeTo(1, 0.5f);
  w.Tick(0.25);
  const Vec3 half = Mean(Shot(), 0.4f, 0.4f, 0.6f, 0.6f);
  EXPECT_NEAR(fade->alpha, 0.5f, 1e-4);
  EXPECT_NEAR(half.r, clear.r * 0.5f, 0.05f);
  w.Tick(0.3);
  EXPECT_LT(glm::length(Mean(Shot(), 0, 0, 1, 1)), 0.01f) << "faded out, the view is black";
}

TEST_F(DrawTest, BlendShapesMoveTheDrawnSurface) {
  Material* m = Paint({0.9f, 0.9f, 0.9f, 1});
  camera->clear = ClearMode::Color;
  camera->clearColor = {0, 0, 0, 1};
  ShapeParams quad;
  quad.kind = ShapeKind::Quad;
  quad.size = {1, 1, 0};
  auto right = [&](const Image& i) { return Mean(i, 0.65f, 0.4f, 0.75f, 0.6f).r; };
  // Deltas given with the blend shape, deltas the shape makes from a morph of the same name, and
  // a part of a mesh of several parts that follows the set of the object above it.
  for (const char* how : {"deltas", "morph", "part"}) {
    SCOPED_TRACE(how);
    const std::string kind = how;
    Node* flap = Put("Flap", quad, {-6, 1, 0}, m);  // out of sight until it opens
    Node* holder = flap;
    if (kind == "part") {
      holder = w.CreateNode("Mesh");
      flap->SetParent(holder);
    }
    auto* shapes = holder->AddComponent<BlendShapeSet>();
    if (kind == "deltas") {
      shapes->AddShape("Open", std::vector<Vec3>(4, Vec3(7, 0, 0)));  // all four corners 7 m right
    } else {
      flap->GetComponent<Shape>()->morphs = {{"Open", {7, 0, 0}, {1, 1, 1}}};
      shapes->AddShape("Open");
    }
    const Image rest = Shot();
    shapes->SetWeight(0, 100);
    const Image moved = Shot();
    EXPECT_LT(right(rest), 0.05f);
    EXPECT_GT(right(moved), 0.4f) << "drawn, and not culled, where it went";
    w.DestroyImmediate(holder);
  }
}

// The edge filter blends the staircase of a slanting edge, leaves what is not at an edge as
// drawn, and goes on before the panels, whose letters stay sharp; a software device takes it
// without being asked.
TEST_F(DrawTest, TheEdgeFilterSmoothsSlantingEdgesAndNothingElse) {
  camera->clear = ClearMode::Color;
  camera->clearColor = {1, 1, 1, 1};
  Node* box = Box("Box", {0, 1, 0}, {1.2f, 1.2f, 1.2f}, Paint({0, 0, 0, 1}));
  box->SetEulerAngles({0, 0, 20});
  // The panels' pass: a black staircase, one pixel up for every two across, on the white.
  constexpr int kX0 = 4, kY0 = 96, kSteps = 20;
  renderer().SetOverlay([](World&, const Mat4&, const Vec3&, const SceneRenderer::TextureName&) {
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    for (int i = 0; i < kSteps; ++i) {
      glScissor(kX0 + 2 * i, kY0, 2, i + 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    return 0;
  });
  RenderSettings& settings = renderer().settings();
  const RenderSettings kept = settings;
  auto shot = [&](Smoothing s) {
    settings.smoothing = s;
    return Shot();
  };
  const Image plain = shot(Smoothing::None), filtered = shot(Smoothing::Filter), auto_ = shot(Smoothing::Auto);
  const Image multisampled = shot(Smoothing::Multisample);
  // A glowing rod a pixel or so across, in front of the box: what lies in front keeps its colour.
  ShapeParams rod;
  rod.kind = ShapeKind::Cylinder;
  rod.radius = 0.02f;
  rod.height = 0.9f;
  Material* glow = Paint({1, 1, 1, 1});
  glow->SetColor("_EmissionColor", {1, 1, 1, 1});
  Put("Rod", rod, {0, 1, -0.7f}, glow)->SetEulerAngles({0, 0, 35});
  const Image rodPlain = shot(Smoothing::None), rodFiltered = shot(Smoothing::Filter);
  settings = kept;
  renderer().SetOverlay(nullptr);
  auto bright = [](const Image& img) {  // on the box, away from its edges
    int n = 0;
    for (int y = img.height * 2 / 5; y < img.height * 3 / 5; ++y)
      for (int x = img.width * 2 / 5; x < img.width * 3 / 5; ++x) n += img.at(x, y)[1] > 200;
    return n;
  };
  EXPECT_GT(bright(rodPlain), 5);
  EXPECT_GE(bright(rodFiltered), bright(rodPlain)) << "the thin rod in front is as bright as drawn";

  auto between = [](const Image& img) {  // pixels part black, part white
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) n += img.at(x, y)[1] > 40 && img.at(x, y)[1] < 215;
    return n;
  };
  EXPECT_GT(between(filtered), 2 * between(plain)) << "the box's edges are blended";
  EXPECT_GT(between(filtered), between(multisampled) / 2) << "about as much as multisampling blends them";
  int same = 0, flat = 0;
  for (int y = 1; y + 1 < plain.height; ++y)
    for (int x = 1; x + 1 < plain.width; ++x) {
      int lo = 255, hi = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          for (int c = 0; c < 3; ++c)
            lo = std::min<int>(lo, plain.at(x + dx, y + dy)[c]), hi = std::max<int>(hi, plain.at(x + dx, y + dy)[c]);
      if (hi - lo > 2) continue;
      ++flat;
      same += std::equal(plain.at(x, y), plain.at(x, y) + 3, filtered.at(x, y));
    }
  EXPECT_GT(flat, plain.width * plain.height / 2);
  EXPECT_EQ(same, flat) << "away from edges the picture is as drawn";
  int soft = 0;
  for (int y = kY0; y < kY0 + kSteps + 2; ++y)
    for (int x = kX0; x < kX0 + 2 * kSteps + 2; ++x) soft += filtered.at(x, y)[1] != 0 && filtered.at(x, y)[1] != 255;
  EXPECT_EQ(soft, 0) << "the panels are drawn over the filtered picture, not filtered";
  EXPECT_TRUE(auto_.rgba == (device().software() ? filtered.rgba : multisampled.rgba))
      << "the filter on a software device, multisampling on others";
}

TEST_F(DrawTest, SmokeShowsAndShotsSaveAsPng) {
  Node* vent = w.CreateNode("Vent");
  vent->SetPosition({0, 0.2f, 0});
  auto* smoke = vent->AddComponent<Particles>();
  smoke->rate = 60;
  smoke->size = 0.3f;
  smoke->endSize = 0.6f;
  smoke->color = {1, 1, 1, 0.8f};
  smoke->endColor = {1, 1, 1, 0.6f};
  camera->clear = ClearMode::Color;
  camera->clearColor = {0, 0, 0, 1};
  const Vec3 before = Mean(Shot(), 0.4f, 0.3f, 0.6f, 0.7f);
  for (int i = 0; i < 60; ++i) w.Tick(1.0 / 60);
  const Image img = Shot();
  EXPECT_GT(Mean(img, 0.4f, 0.3f, 0.6f, 0.7f).r, before.r + 0.1f);
  const std::string path = ::testing::TempDir() + "smoke.png";
  ASSERT_TRUE(SavePng(path, img));
  std::ifstream f(path, std::ios::binary);
  char sig[8] = {};
  f.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_FALSE(SavePng("/nonexistent-folder/x.png", img));
}

// Without a graphics driver the tool says in one line what to install, and stops with status 2.
TEST(DrawWithoutDriver, SaysWhatToDoInOneLine) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 2);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.emplace_back("__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/no-driver.json");
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string tool = RENDER_SHOT, png = ::testing::TempDir() + "none.png";
  char* argv[] = {tool.data(), png.data(), nullptr};
  pid_t pid;
  const int spawned = posix_spawn(&pid, tool.c_str(), &fa, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ASSERT_EQ(spawned, 0);
  close(out[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "it must not crash: " << text;
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_NE(text.find("no usable graphics"), std::string::npos) << text;
  EXPECT_NE(text.find("install"), std::string::npos) << text;
}

}  // namespace
}  // namespace mw
