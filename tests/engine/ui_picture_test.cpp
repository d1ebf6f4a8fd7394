// Pictures of panels, drawn with OpenGL ES offscreen and read back. With MW_TEST_SHOTS set to a
// folder, every picture is saved there to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/ui/controls.h"
#include "engine/ui/gpu/ui_drawer.h"
#include "engine/ui/graphics.h"
#include "ui_fixture.h"

namespace mw {
namespace {

const Color kGround{0.106f, 0.122f, 0.141f, 1}, kAccent{0.95f, 0.66f, 0, 1};

class UiDraw : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    try {
      gpu_ = GpuDevice::Offscreen().release();
    } catch (const GpuError& e) {
      why_ = e.what();
    }
  }
  static void TearDownTestSuite() {
    delete gpu_;
    gpu_ = nullptr;
  }
  void SetUp() override {
    if (!gpu_) GTEST_SKIP() << "no EGL device to draw with: " << why_;
    drawer_ = std::make_unique<UiDrawer>();
  }
  void TearDown() override { drawer_.reset(); }

  // The canvas straight on, one pixel per layout unit.
  Image Flat(Canvas& c, const char* name) {
    const Vec2 size = c.units();
    OffscreenImage img(static_cast<int>(size.x), static_cast<int>(size.y));
    drawer_->DrawFlat(c, img.target(), Color{0, 0, 0, 1});
    return Keep(img.Read(), name);
  }
  static Image Keep(Image image, const char* name) {
    if (const char* dir = std::getenv("MW_TEST_SHOTS")) SavePng(std::string(dir) + "/ui-" + name + ".png", image);
    return image;
  }
  // The pixel at a canvas point of a picture made by Flat.
  static Color At(const Image& img, const Canvas& c, Vec2 p) {
    const Vec2 px = p + c.units() * 0.5f;
    const uint8_t* v = img.at(static_cast<int>(px.x), static_cast<int>(px.y));
    return {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  }
  static bool Near(const Color& a, const Color& b, float tol = 0.02f) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
  }
  // Canvas points where two pictures made by Flat differ.
  static std::vector<Vec2> Changes(const Image& a, const Image& b, const Canvas& c) {
    std::vector<Vec2> out;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const uint8_t *p = a.at(x, y), *q = b.at(x, y);
        if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24)
          out.push_back(Vec2(x + 0.5f, y + 0.5f) - c.units() * 0.5f);
      }
    return out;
  }
  static int Differing(const Image& a, const Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
      n += std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
               std::abs(a.rgba[i + 2] - b.rgba[i + 2]) >
           24;
    return n;
  }

  static inline GpuDevice* gpu_ = nullptr;
  static inline std::string why_;
  std::unique_ptr<UiDrawer> drawer_;
};

UiText* Label(test::UiWorld& u, const char* name, Vec2 size, Vec2 offset, float fontSize, const std::string& text) {
  UiRect* r = u.Add(name, size, nullptr, {0, 0, 0, 0});
  r->SetOffset(offset);
  auto* t = r->node().AddComponent<UiText>();
  t->fontSize = fontSize;
  t->SetText(text);
  return t;
}

TEST_F(UiDraw, APanelWithTitleParagraphHindiButtonAndProgressCircle) {
  test::UiWorld u({1, 0.6f});
  auto* ground = u.panel->AddComponent<UiRect>();
  ground->color = kGround;
  ground->cornerRadius = 24;
  UiText* title = Label(u, "Title", {900, 70}, {0, 230}, 48, "Isolate the conveyor");
  title->bold = true;
  UiText* para = Label(u, "Paragraph", {560, 150}, {-160, 100}, 26,
                       "Before you touch the belt, switch off the drive, lock the isolator and hang your tag. "
                       "Then try the start button: nothing may move.");
  UiText* hindi = Label(u, "Hindi", {900, 60}, {0, -60}, 36, "बेल्ट को छूने से पहले ड्राइव बंद करें और क्षेत्र सुरक्षित करें");
  UiText* english = Label(u, "English", {900, 40}, {0, -110}, 26, "Switch off the drive before you touch the belt");
  english->color = {0.6f, 0.64f, 0.68f, 1};
  UiRect* button = u.Add("Start", {240, 70}, nullptr, kAccent);
  button->SetOffset({-300, -220});
  button->cornerRadius = 12;
  auto* control = button->node().AddComponent<UiButton>();
  UiRect* caption = u.Add("Caption", {0, 0}, &button->node(), {0, 0, 0, 0});
  caption->SetAnchors({0, 0}, {1, 1});
  auto* ct = caption->node().AddComponent<UiText>();
  ct->alignment = UiAlign::Center;
  ct->bold = true;
  ct->color = {0.06f, 0.07f, 0.08f, 1};
  ct->SetText("Start");
  UiRect* circle = u.Add("Progress", {180, 180}, nullptr, {0, 0, 0, 0});
  circle->SetOffset({320, 90});
  auto* ring = circle->node().AddComponent<UiImage>();
  ring->shape = UiShape::Ring;
  ring->thickness = 18;
  ring->color = kAccent;
  ring->fillMode = UiFillMode::Radial;
  ring->SetFillAmount(0.65f);
  UiText* percent = Label(u, "Percent", {180, 60}, {320, 90}, 40, "65%");
  percent->alignment = UiAlign::Center;

  UiPointer hand(u.world);
  u.Aim(hand, button->box().center() + Vec2(-100, 0), false);
  ASSERT_TRUE(control->hovered());
  const Image img = Flat(*u.canvas, "panel");

  // The button in its hover tint, away from its caption; the corner outside its rounding is ground.
  const Color hover{kAccent.r * control->hoverTint.r, kAccent.g * control->hoverTint.g,
                    kAccent.b * control->hoverTint.b, 1};
  EXPECT_TRUE(Near(At(img, *u.canvas, button->box().center() + Vec2(-100, 0)), hover));
  EXPECT_TRUE(Near(At(img, *u.canvas, button->box().min + Vec2(1, 1)), kGround));
  // The circle is filled for 65 % of a turn, clockwise from the top.
  auto onRing = [&](float degreesFromTop) {
    const float a = (90 - degreesFromTop) * 3.14159265f / 180;
    return circle->box().center() + Vec2(std::cos(a), std::sin(a)) * 81.0f;
  };
  EXPECT_TRUE(Near(At(img, *u.canvas, onRing(120)), kAccent));
  EXPECT_TRUE(Near(At(img, *u.canvas, onRing(225)), kAccent));
  EXPECT_TRUE(Near(At(img, *u.canvas, onRing(250)), kGround));
  EXPECT_TRUE(Near(At(img, *u.canvas, onRing(330)), kGround));

  // Every label's text lies inside its rect: cutting each to its rect changes no pixel, but for
  // the smoothed edge of a glyph that touches it.
  std::vector<UiBox> rects;
  for (UiText* t : {title, para, hindi, english, ct, percent}) {
    EXPECT_FALSE(t->overflows()) << t->node().name();
    t->overflow = UiOverflow::Clip;
    t->SetText(t->text + " ");
    rects.push_back(t->node().GetComponent<UiRect>()->box());
  }
  for (const Vec2& p : Changes(img, Flat(*u.canvas, "panel-clipped"), *u.canvas)) {
    float outside = 1e9f;
    for (const UiBox& b : rects)
      outside = std::min(outside, glm::length(glm::max(glm::max(b.min - p, p - b.max), Vec2(0))));
    EXPECT_LE(outside, 1.0f) << "text cut at " << p.x << ", " << p.y;
  }
  // The paragraph wrapped; the English line stands beneath the Hindi one.
  EXPECT_EQ(para->layout().lines.size(), 3u);
  EXPECT_LT(english->node().GetComponent<UiRect>()->box().max.y, hindi->node().GetComponent<UiRect>()->box().min.y + 1);
}

// Ink: pixels much brighter than the black ground.
std::vector<int> InkMask(const Image& img) {
  std::vector<int> ink(static_cast<size_t>(img.width) * img.height);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) ink[y * img.width + x] = img.at(x, y)[0] > 100;
  return ink;
}
// Connected pieces of ink bigger than a speck, and the ink's width.
std::pair<int, int> InkPieces(const Image& img) {
  std::vector<int> ink = InkMask(img);
  const int w = img.width, h = img.height;
  int pieces = 0, left = w, right = -1;
  for (int i = 0; i < w * h; ++i) {
    if (ink[i] != 1) continue;
    int size = 0;
    std::vector<int> stack{i};
    ink[i] = 2;
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      ++size;
      left = std::min(left, at % w);
      right = std::max(right, at % w);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = at % w + dx, y = at / w + dy;
          if (x < 0 || y < 0 || x >= w || y >= h || ink[y * w + x] != 1) continue;
          ink[y * w + x] = 2;
          stack.push_back(y * w + x);
        }
    }
    pieces += size > 20;
  }
  return {pieces, right - left + 1};
}

TEST_F(UiDraw, AConjunctIsDrawnAsOneShapedCluster) {
  // The same three letters with the joining prevented (a zero-width non-joiner after the
  // virama) are what an unshaped line would show: a consonant with its virama, then the next.
  auto draw = [&](const std::string& text, const char* name) {
    test::UiWorld u({0.3f, 0.16f});
    UiText* t = Label(u, "Word", {280, 140}, {0, 0}, 96, text);
    t->alignment = UiAlign::Center;
    t->color = {1, 1, 1, 1};
    return Flat(*u.canvas, name);
  };
  const Image shaped = draw("क्ष", "conjunct"), apart = draw("क्\u200Cष", "conjunct-apart");
  const auto [shapedPieces, shapedWidth] = InkPieces(shaped);
  const auto [apartPieces, apartWidth] = InkPieces(apart);
  EXPECT_EQ(shapedPieces, 1);
  EXPECT_GE(apartPieces, 2);
  EXPECT_LT(shapedWidth, apartWidth * 0.8f);
  EXPECT_GT(Differing(shaped, apart), 500);
}

TEST_F(UiDraw, PanelsInTheSceneAreDrawnAgainstItsDepth) {
  test::UiWorld u({1, 0.6f});
  u.panel->SetPosition({0, 1, 0});
  auto* ground = u.panel->AddComponent<UiRect>();
  ground->color = kAccent;
  Node* cam = u.world.CreateNode("Camera");
  cam->SetPosition({0, 1, -1.5f});
  auto* camera = cam->AddComponent<Camera>();
  camera->fov = 50;
  auto* amb = u.world.CreateNode("Ambient")->AddComponent<Light>();
  amb->kind = LightKind::Ambient;
  // A dark post between the eye and the panel's left half.
  Material post;
  post.SetColor("_Color", {0.05f, 0.05f, 0.3f, 1});
  Node* box = u.world.CreateNode("Post");
  box->SetPosition({-0.25f, 1, -0.5f});
  ShapeParams p;
  p.size = {0.1f, 2, 0.1f};
  box->AddComponent<Shape>()->SetParams(p);
  box->AddComponent<Renderer>()->SetMaterial(&post);

  SceneRenderer renderer(*gpu_);
  drawer_->AttachTo(renderer);
  auto shot = [&](const char* name) {
    OffscreenImage img(320, 240);
    renderer.DrawView(u.world, ViewOfCamera(*camera, img.aspect()), img.target());
    return Keep(img.Read(), name);
  };
  const Image front = shot("in-scene");
  auto px = [](const Image& img, int x, int y) {
    const uint8_t* v = img.at(x, y);
    return Color{v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, 1};
  };
  // The panel fills the middle of the view except where the post stands in front of it.
  EXPECT_TRUE(Near(px(front, 220, 120), kAccent, 0.03f));
  int postColumn = 0;
  for (int x = 0; x < 160; ++x) postColumn += px(front, x, 120).b > px(front, x, 120).r;
  EXPECT_GT(postColumn, 3);
  EXPECT_GE(renderer.stats().drawCalls, drawer_->drawCalls() + 1);
  // From behind, the panel is not drawn.
  cam->SetPosition({0, 1, 1.5f});
  cam->SetEulerAngles({0, 180, 0});
  const Image back = shot("in-scene-behind");
  EXPECT_FALSE(Near(px(back, 220, 120), kAccent, 0.1f));
  // Facing the panel's side of the room but looking past it, nothing of it is sent to be drawn;
  // turned back towards it, its edge in the corner of the view still is.
  cam->SetPosition({0, 1, -1.5f});
  cam->SetEulerAngles({0, 80, 0});
  shot("in-scene-aside");
  EXPECT_EQ(drawer_->drawCalls(), 0);
  cam->SetEulerAngles({0, 35, 0});
  shot("in-scene-edge");
  EXPECT_GT(drawer_->drawCalls(), 0);
}

// A picture on a panel shows its own colours: a file or pattern, read back linear, is encoded
// again, as the view it is drawn into holds sRGB.
TEST_F(UiDraw, APictureOnAPanelKeepsItsColours) {
  test::UiWorld u({1, 0.6f});
  u.panel->SetPosition({0, 1, 0});
  Texture grey;
  grey.pattern = "solid";
  grey.size = 4;
  grey.colors.Set("base", {0.5f, 0.5f, 0.5f, 1});
  u.panel->AddComponent<UiRect>();
  u.panel->AddComponent<UiImage>()->SetTexture(&grey);
  Node* cam = u.world.CreateNode("Camera");
  cam->SetPosition({0, 1, -1.5f});
  auto* camera = cam->AddComponent<Camera>();
  camera->fov = 50;
  SceneRenderer renderer(*gpu_);
  drawer_->AttachTo(renderer);
  OffscreenImage img(320, 240);
  renderer.DrawView(u.world, ViewOfCamera(*camera, img.aspect()), img.target());
  const Image shot = Keep(img.Read(), "picture-colours");
  const uint8_t* v = shot.at(160, 120);
  EXPECT_NEAR(v[0] / 255.0f, 0.5f, 0.03f) << "mid-grey, not the darker value it has decoded";
}

}  // namespace
}  // namespace mw
