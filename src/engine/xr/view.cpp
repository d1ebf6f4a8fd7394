/*
 * Turns an eye's pose and field-of-view tangents into a world-to-eye matrix and an off-centre
 * projection.
 */
#include "engine/xr/view.h"

#include <glm/gtc/matrix_transform.hpp>

namespace mw {

void FinishView(EyeView& v) {
  v.view = glm::mat4_cast(glm::conjugate(glm::normalize(v.rotation))) * glm::translate(Mat4(1), -v.position);
  const float l = v.tanLeft * v.nearClip, r = v.tanRight * v.nearClip;
  const float d = v.tanDown * v.nearClip, u = v.tanUp * v.nearClip;
  const float n = v.nearClip, f = v.farClip;
  Mat4 m(0);
  m[0][0] = 2 * n / (r - l);
  m[1][1] = 2 * n / (u - d);
  m[2][0] = -(r + l) / (r - l);
  m[2][1] = -(u + d) / (u - d);
  // With n = 1 and f = 3 this is 2 and m[3][2] is -3: depth 1 maps to -1, depth 3 to 1.
  m[2][2] = (f + n) / (f - n);
  m[2][3] = 1;  // clip w is the eye's z: it looks along +Z
  m[3][2] = -2 * f * n / (f - n);
  v.projection = m;
}

}  // namespace mw
