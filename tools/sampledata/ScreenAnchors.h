// Forms that belong to an edge of the screen keep it in every layout: they
// are locked and carry their place for 1280x720 (Position1) and 1024x768
// (Position3), worked out from their place at 800x600 (Position).
#pragma once
#include "tools/formats/ifp/IfpWriter.h"

namespace sampledata {

enum class ScreenEdge { kTopLeft, kTopCentre, kTopRight, kBottomLeft, kBottomCentre, kBottomRight };

inline ifpwriter::Section& Anchor(ifpwriter::Section& form, int x, int y, ScreenEdge edge) {
  static const int kW[2] = {1280, 1024}, kH[2] = {720, 768};
  static const char* const kKeys[2] = {"Position1", "Position3"};
  for (int i = 0; i < 2; ++i) {
    const int dw = kW[i] - 800, dh = kH[i] - 600;
    int ax = x, ay = y;
    if (edge == ScreenEdge::kTopCentre || edge == ScreenEdge::kBottomCentre) ax += dw / 2;
    if (edge == ScreenEdge::kTopRight || edge == ScreenEdge::kBottomRight) ax += dw;
    if (edge == ScreenEdge::kBottomLeft || edge == ScreenEdge::kBottomCentre || edge == ScreenEdge::kBottomRight) ay += dh;
    form.Pair(kKeys[i], ax, ay);
  }
  return form.Set("Lock", 1);
}

}  // namespace sampledata
