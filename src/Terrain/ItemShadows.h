// Item shadows baked into the floor's vertex colours at level load: tall map items darken the floor vertices
// along the horizontal direction of the view's first fill light.
#pragma once

#include <cstdint>

#include "QD3D/QD3DMath.h"

// Shadow height of a map item type, 0 for types that cast none.
float ItemShadowHeight(int itemType);

// One darkening step of an RGB565 colour: each channel × 0.7 in single precision, truncated.
uint16_t DarkenShadowVertexColor(uint16_t rgb565);

// Darkens the floor vertices under every shadow-casting map item once each. Needs a loaded playfield.
void BakeItemShadows(const Vector3D& lightDirection);
