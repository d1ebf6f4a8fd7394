/*
 * Computes child boxes for row, column and grid layouts, and the size a group needs for its
 * content. Arrange places children inside the padded box with y pointing up, so columns and grid
 * rows start at max.y and go down. ContentSize works without a box, from the preferred sizes or
 * the cell size, and adds the padding.
 */
#include "engine/ui/layout_groups.h"

#include <algorithm>
#include <cmath>

namespace mw {

void UiLineLayout::Arrange(const UiBox& box, const std::vector<Vec2>& preferred, const std::vector<float>& grow,
                           std::vector<UiBox>& out) const {
  // preferred and grow must be equally long, as both are indexed by child. One code path serves
  // rows and columns by using 0 for x and 1 for y.
  const UiBox inner = Inner(box);
  const int main = vertical() ? 1 : 0, cross = 1 - main;
  const size_t n = preferred.size();
  std::vector<float> length(n);
  // The test for n > 1 also keeps the unsigned n - 1 from wrapping when there are no children.
  float total = n > 1 ? spacing * static_cast<float>(n - 1) : 0, grows = 0;
  for (size_t i = 0; i < n; ++i) {
    length[i] = preferred[i][main];
    total += length[i];
    grows += std::max(0.0f, grow[i]);
  }
  float free = inner.size()[main] - total;
  if (free > 0 && grows > 0) {
    // With 300 inside, lengths 100 and 50 and spacing 10, 140 is free; grow values 1 and 3 add 35
    // and 105, and 135 + 10 + 155 fills the 300.
    for (size_t i = 0; i < n; ++i) length[i] += free * std::max(0.0f, grow[i]) / grows;
    free = 0;
  }
  // Rows run left to right and columns top to bottom; the block sits by the alignment.
  const float alignMain = vertical() ? 1 - AlignY(alignment) : AlignX(alignment);
  const float alignCross = vertical() ? AlignX(alignment) : AlignY(alignment);
  // free is negative when the children are too long. They are not shrunk: at -40 and alignment 0.5
  // the pen starts at -20, and they spill equally at both ends.
  float pen = free * alignMain;
  out.clear();
  for (size_t i = 0; i < n; ++i) {
    const float across = stretch ? inner.size()[cross] : preferred[i][cross];
    UiBox b;
    if (vertical()) {
      const float top = inner.max.y - pen;
      const float left = inner.min.x + (inner.size().x - across) * alignCross;
      b = {{left, top - length[i]}, {left + across, top}};
    } else {
      const float left = inner.min.x + pen;
      const float bottom = inner.min.y + (inner.size().y - across) * alignCross;
      b = {{left, bottom}, {left + length[i], bottom + across}};
    }
    out.push_back(b);
    pen += length[i] + spacing;
  }
}

Vec2 UiLineLayout::ContentSize(const std::vector<Vec2>& preferred) const {
  const int main = vertical() ? 1 : 0, cross = 1 - main;
  Vec2 s{0, 0};
  for (const Vec2& p : preferred) {
    // Lengths add up along the line and the largest counts across it: a row of 100 x 20 and 50 x
    // 30 with spacing 10 needs 160 x 30 before padding.
    s[main] += p[main];
    s[cross] = std::max(s[cross], p[cross]);
  }
  if (preferred.size() > 1) s[main] += spacing * static_cast<float>(preferred.size() - 1);
  return s + Vec2(padding[0] + padding[2], padding[1] + padding[3]);
}

int UiGridLayout::ColumnsFor(float width, size_t count) const {
  int cols = columns;
  // The last column needs no spacing after it, hence the added spacing.x: width 320 with cells of
  // 100 and spacing 10 gives 330 / 110 = 3.
  if (cols <= 0) cols = static_cast<int>(std::floor((width + spacing.x) / std::max(1e-3f, cellSize.x + spacing.x)));
  // Never below 1, because callers divide by it, and never more than the children, so that a
  // part-filled single row is aligned by its real width.
  return std::max(1, std::min(cols, std::max(1, static_cast<int>(count))));
}

void UiGridLayout::Arrange(const UiBox& box, const std::vector<Vec2>& preferred, const std::vector<float>&,
                           std::vector<UiBox>& out) const {
  const UiBox inner = Inner(box);
  const size_t n = preferred.size();
  const int cols = ColumnsFor(inner.size().x, n);
  // Rounded up: 7 children in 3 columns take 3 rows, and none take 0. Only the number of preferred
  // sizes matters here, as cells have a fixed size.
  const int rows = static_cast<int>((n + cols - 1) / cols);
  const Vec2 block{cols * cellSize.x + (cols - 1) * spacing.x, rows * cellSize.y + std::max(0, rows - 1) * spacing.y};
  const float left = inner.min.x + (inner.size().x - block.x) * AlignX(alignment);
  const float top = inner.max.y - (inner.size().y - block.y) * (1 - AlignY(alignment));
  out.clear();
  for (size_t i = 0; i < n; ++i) {
    const int c = static_cast<int>(i) % cols, r = static_cast<int>(i) / cols;
    // The box starts at its lower corner, so one cell height comes off below the row's top. With 3
    // columns, child 4 lands in column 1 of row 1.
    const Vec2 min{left + c * (cellSize.x + spacing.x), top - r * (cellSize.y + spacing.y) - cellSize.y};
    out.push_back({min, min + cellSize});
  }
}

Vec2 UiGridLayout::ContentSize(const std::vector<Vec2>& preferred) const {
  const size_t n = preferred.size();
  // No width is known here, so an automatic column count asks for a single row: 5 cells of 100
  // with spacing 10 need 540.
  const int cols = columns > 0 ? std::min(columns, std::max(1, static_cast<int>(n))) : std::max(1, static_cast<int>(n));
  const int rows = n == 0 ? 0 : static_cast<int>((n + cols - 1) / cols);
  const Vec2 block{cols * cellSize.x + (cols - 1) * spacing.x, rows * cellSize.y + std::max(0, rows - 1) * spacing.y};
  return block + Vec2(padding[0] + padding[2], padding[1] + padding[3]);
}

}  // namespace mw

MW_REGISTER(mw::UiLayoutGroup)
MW_REGISTER(mw::UiLineLayout)
MW_REGISTER(mw::UiRowLayout)
MW_REGISTER(mw::UiColumnLayout)
MW_REGISTER(mw::UiGridLayout)
