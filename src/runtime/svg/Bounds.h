#pragma once
// Measuring what an element covers, in the space `m` maps its parent's user
// space to. `ownTransform` false measures in the element's own user space
// instead (for objectBoundingBox units).
#include "runtime/svg/Document.h"
#include "runtime/svg/Style.h"

namespace rt::svg {

Rect measure(const Document& doc, const Node& n, const Style& parentStyle, const Matrix& m, bool strokes,
             bool ownTransform = true);

}  // namespace rt::svg
