#include "engine/scene/math.h"

#include <algorithm>
#include <cmath>

namespace mw {

Quat AngleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

Quat EulerToQuat(const Vec3& d) {
  // q = qy * qx * qz: z applied first, then x, then y.
  return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

namespace {
float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 359.9995f) a = 0;  // keep exact angles tidy
  return a;
}
}  // namespace

Vec3 QuatToEuler(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  // Rotation matrix of y * x * z; m[col][row].
  glm::mat3 m = glm::mat3_cast(q);
  float sx = -m[2][1];  // row 1, col 2
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put the whole turn into y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

float Angle(const Quat& a, const Quat& b) {
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return glm::degrees(2.0f * std::acos(d));
}

}  // namespace mw
