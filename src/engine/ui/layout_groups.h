#pragma once
// Layout groups place the children of their element: in a row, in a column, or in a grid.
// Children whose UiRect sets ignoreLayout, and inactive ones, are left to their anchors.
#include <array>
#include <vector>

#include "engine/ui/canvas.h"

namespace mw {

class UiLayoutGroup : public UiPart {
  MW_TYPE(UiLayoutGroup, UiPart)
 public:
  std::array<float, 4> padding{0, 0, 0, 0};  // left, top, right, bottom
  MW_FIELD(padding)
  UiAlign alignment = UiAlign::TopLeft;  // of the children as a block
  MW_FIELD(alignment)

  // Rects for `children` within `box`; `preferred` gives each child's own size.
  virtual void Arrange(const UiBox& box, const std::vector<Vec2>& preferred, const std::vector<float>& grow,
                       std::vector<UiBox>& out) const = 0;
  // The size the children need, padding included.
  virtual Vec2 ContentSize(const std::vector<Vec2>& preferred) const = 0;

 protected:
  UiLayoutGroup() = default;
  UiBox Inner(const UiBox& box) const {
    return {{box.min.x + padding[0], box.min.y + padding[3]}, {box.max.x - padding[2], box.max.y - padding[1]}};
  }
};

// Children side by side (a row) or one under another (a column), `spacing` apart. Along the
// line, children keep their size and share free space by their `grow`; across it they keep
// their size unless `stretch` fits them to the group.
class UiLineLayout : public UiLayoutGroup {
  MW_TYPE(UiLineLayout, UiLayoutGroup)
 public:
  float spacing = 0;
  MW_FIELD(spacing)
  bool stretch = false;
  MW_FIELD(stretch)

  void Arrange(const UiBox& box, const std::vector<Vec2>& preferred, const std::vector<float>& grow,
               std::vector<UiBox>& out) const override;
  Vec2 ContentSize(const std::vector<Vec2>& preferred) const override;

 protected:
  UiLineLayout() = default;
  virtual bool vertical() const = 0;
};

class UiRowLayout : public UiLineLayout {
  MW_TYPE(UiRowLayout, UiLineLayout)
 protected:
  bool vertical() const override { return false; }
};

class UiColumnLayout : public UiLineLayout {
  MW_TYPE(UiColumnLayout, UiLineLayout)
 protected:
  bool vertical() const override { return true; }
};

// Cells of one size, left to right, then top to bottom.
class UiGridLayout : public UiLayoutGroup {
  MW_TYPE(UiGridLayout, UiLayoutGroup)
 public:
  Vec2 cellSize{100, 100};
  MW_FIELD(cellSize)
  Vec2 spacing{0, 0};
  MW_FIELD(spacing)
  int columns = 0;  // 0: as many as fit the width
  MW_FIELD(columns)

  void Arrange(const UiBox& box, const std::vector<Vec2>& preferred, const std::vector<float>& grow,
               std::vector<UiBox>& out) const override;
  Vec2 ContentSize(const std::vector<Vec2>& preferred) const override;
  int ColumnsFor(float width, size_t count) const;
};

}  // namespace mw
