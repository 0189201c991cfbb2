// Item shadows: each shadow-casting item darkens, once, the floor vertices along a line from the item away from
// the light, sampled about every tile with a nine-vertex footprint.
//
// Indices are truncated toward zero, so a sample just left of or above the map still touches row or column 0.
// Only vertices inside the used map size (rows < gMapTilesDeep, columns < gMapTilesWide) are darkened.
#include "Terrain/ItemShadows.h"

#include <cmath>

#include "System/Alerts.h"
#include "Terrain/Terrain.h"

namespace {

struct ShadowHeightEntry
{
	int type;
	float height;
};

constexpr ShadowHeightEntry kShadowHeights[] = {
	{5, 1000}, {57, 1000}, {58, 1000},
	{6, 1200}, {45, 1200}, {60, 1200}, {63, 1200},
	{7, 2500}, {20, 2500}, {23, 2500}, {24, 2500},
	{11, 2000}, {12, 2000}, {21, 2000}, {22, 2000},
	{10, 3000}, {19, 3000}, {51, 3000},
};

constexpr float kShadowDarkening = 0.7f;
constexpr float kShadowFootprint[3] = {-0.5f, 0.0f, 0.5f};

}  // namespace

float ItemShadowHeight(int itemType)
{
	for (const ShadowHeightEntry& e : kShadowHeights)
		if (e.type == itemType)
			return e.height;
	return 0.0f;
}

uint16_t DarkenShadowVertexColor(uint16_t color)
{
	const int red = (color >> 11) & 31;
	const int green = (color >> 5) & 63;
	const int blue = color & 31;
	const int r = int(float(red) / 31.0f * kShadowDarkening * 31.0f);
	const int g = int(float(green) / 63.0f * kShadowDarkening * 63.0f);
	const int b = int(float(blue) / 31.0f * kShadowDarkening * 31.0f);
	return uint16_t((r << 11) | (g << 5) | b);
}

void BakeItemShadows(const Vector3D& light)
{
	if (!gVertexColors[0] || !gMapItemList || gNumMapItems <= 0)
		return;

	const int depth = gMapTilesDeep;
	const int width = gMapTilesWide;
	uint8_t** marks = Alloc2DArrayOf<uint8_t>(depth + 1, width + 1);
	GAME_ASSERT(marks);

	const float horizontal = std::sqrt(light.x * light.x + light.z * light.z) + 1.17549435e-38f;
	const float dirX = light.x / horizontal;
	const float dirZ = light.z / horizontal;
	const float lengthFactor = 1.0f + light.y;

	const TerrainItemEntry* items = *gMapItemList;
	for (int i = 0; i < gNumMapItems; i++)
	{
		const float height = ItemShadowHeight(items[i].type);
		if (height == 0.0f)
			continue;

		const float sx = float(items[i].x * ITEM_COORD_SCALE);
		const float sz = float(items[i].y * ITEM_COORD_SCALE);
		const float length = height * lengthFactor;
		const float ex = sx + dirX * length;
		const float ez = sz + dirZ * length;
		const float n = std::sqrt((ex - sx) * (ex - sx) + (ez - sz) * (ez - sz)) / float(TILE_WORLD_SIZE);
		if (!(n > 0.0f))
			continue;  // a light straight down (or up) casts no shadow line
		const float step = 1.0f / n;

		for (float t = 1.0f; t > 0.0f; t -= step)
		{
			const float px = ex * t + sx * (1.0f - t);
			const float pz = ez * t + sz * (1.0f - t);
			for (float dr : kShadowFootprint)
			{
				for (float dc : kShadowFootprint)
				{
					const int row = int(pz / float(TILE_WORLD_SIZE) + dr);
					const int col = int(px / float(TILE_WORLD_SIZE) + dc);
					if (row < 0 || col < 0 || row >= depth || col >= width)
						continue;
					if (marks[row][col])
						continue;
					marks[row][col] = 1;
					gVertexColors[0][row][col] = DarkenShadowVertexColor(gVertexColors[0][row][col]);
				}
			}
		}
	}

	Free2DArrayOf(marks);
}
