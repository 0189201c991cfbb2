// The infobar image: art loading, blits and fills into the CPU image, the dirty rectangle, every element,
// and the once-per-frame upload with the two quads.
//
// Invariants: every write into gInfobarTexture goes through DrawSprite, EraseSprite, FillInfobarRect or the
// gauge fill, each of which extends the dirty rectangle by what it touched; SubmitInfobar uploads at most one
// rectangle per frame and clears the dirty flag.
#include "Screens/Infobar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Objects/ObjNode.h"
#include "Objects/StatusBits.h"
#include "Persistence/Prefs.h"
#include "QD3D/Renderer.h"
#include "QD3D/TGA.h"
#include "QD3D/TextureFiles.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Player/Player.h"
#include "System/StartUp.h"
#include "Toolbox/Memory.h"

using namespace Mirel;

// Loads the infobar sprites and the grey nitro-gauge template once, then for each level allocates
// a CPU pixel image, paints both background bars into it and, in InitInfobar, makes a GL texture
// and two quads over it. Callers OR bits into gInfobarUpdateBits; RefreshInfobar redraws only the
// elements those bits name, and every primitive widens gInfobarDirtyRect over what it wrote.
// SubmitInfobar then uploads that single rectangle, clears gInfobarDirty and submits the quads.
// LoadSpriteResources must run before any level set-up, and FreeInfobar releases what a level
// made.
bool gInfobarArtLoaded = false;
InfobarSprite gInfobarSprites[INFOBAR_NUM_SPRITES] = {};
NitroGaugeTemplate gNitroGauge = {};

uint32_t* gInfobarTexture = nullptr;
GLuint gInfobarTextureName = 0;
TriMeshData* gInfobarTopMesh = nullptr;
TriMeshData* gInfobarBottomMesh = nullptr;
bool gInfobarDirty = true;
InfobarRect gInfobarDirtyRect = {0, 0, 0, 0};
// The current slot sprites are set by the counters; the Prev pair records what DrawNitroGauge last
// drew, so it knows which icons to erase.
uint8_t gInfobarLeftSlot = INFOBAR_SPRITE_EMPTY_LEFT, gInfobarRightSlot = INFOBAR_SPRITE_EMPTY_RIGHT;
uint8_t gInfobarPrevLeftSlot = INFOBAR_SPRITE_EMPTY_LEFT, gInfobarPrevRightSlot = INFOBAR_SPRITE_EMPTY_RIGHT;
bool gInfobarBallIconShown = false;
bool gInfobarBossBarShown = false;
uint32_t gInfobarUpdateBits = 0;
InfobarUploadStats gInfobarUploadStats = {0, 0};

namespace {

// 1024 x 128 = 131072 pixels; at 4 bytes each the image takes 524288 bytes.
constexpr int kImagePixels = INFOBAR_TEXTURE_WIDTH * INFOBAR_TEXTURE_HEIGHT;
// Sprite n is read from file number 128 + n, e.g. sprite 0 from 128.tga and the top bar (29) from
// 157.tga.
constexpr int kFirstSpriteFile = 128;

// Where the fixed elements go in the image.
constexpr int kLifeX0 = 11, kLifeDX = 42, kMaxLifeIcons = 3;
constexpr int kCounterBX = 141, kCounterCX = 196;
constexpr int kLadyBugIconX = 396, kLadyBugMarkX0 = 476, kLadyBugMarkDX = 22;
constexpr int kLadyBugMarkYEven = 7, kLadyBugMarkYOdd = 30;
constexpr int kSlotX = 320, kSlotY = 1;
constexpr int kBallIconX = 307, kBallIconY = 17;
constexpr int kBottomBarY = 64;
constexpr int kGaugeTop = 6;
// Matches NitroGaugeValue's scale: a ball time of 0.5 gives gauge value 90.
constexpr int kGaugeSteps = 180;

// kHealthWidth is kHealthRight - kHealthLeft (366 - 274). The yellow marker is drawn only while
// its right edge stays below kHealthMarkerLimit, so at full health (end 366) there is no marker.
constexpr int kHealthTop = 50, kHealthBottom = 57, kHealthLeft = 274, kHealthRight = 366, kHealthWidth = 92;
constexpr int kHealthMarkerLimit = 364;

constexpr int kBossTop = 84, kBossBottom = 104, kBossLeft = 220, kBossRight = 420;
// The red part runs from kBossRedLeft to kBossFillOrigin + a, so it has width only once a exceeds
// 4; at f = 0.5, a = 100 gives red 222..318 and black 318..418.
constexpr int kBossInnerTop = 86, kBossInnerBottom = 102, kBossRedLeft = 222, kBossFillOrigin = 218;
constexpr int kBossFillRight = 418, kBossBarSteps = 200;

// The boss levels and the Health their boss starts with.
struct BossLevel
{
	int levelIndex;
	float fullHealth;
};
// InfobarBossFraction divides the boss's Health by fullHealth, e.g. Health 3.5 on level 6 gives
// 0.5.
constexpr BossLevel kBossLevels[] = {{4, 1.0f}, {6, 7.0f}, {9, 5.0f}};

// Screen rectangles (640 x 480 units) and texture coordinates of the two quads.
struct QuadPlace
{
	float left, top, right, bottom, uMin, vMin, uMax, vMax;
};
// Texture coordinates are pixels over 1024 x 128: 0.625 = 640/1024, 0.484375 = 62/128, 0.5 =
// 64/128 (kBottomBarY) and 0.96875 = 124/128. The boss-only quad samples the 200 x 20 boss box
// with a half-pixel inset and shows it at the same size.
constexpr QuadPlace kTopQuad = {0, 0, 640, 62, 0, 0, 0.625f, 0.484375f};
constexpr QuadPlace kBottomQuadBar = {0, 420, 640, 480, 0, 0.5f, 0.625f, 0.96875f};
constexpr QuadPlace kBottomQuadBossOnly = {220, 440, 420, 460, 220.5f / 1024, 84.5f / 128, 419.5f / 1024, 103.5f / 128};

const RenderModifiers kInfobarMods = {STATUS_BIT_UNLIT | STATUS_BIT_NOZWRITE | STATUS_BIT_FOGFREE, {1, 1, 1, 1}, 1, 3};

// Not owned here; set by SetInfobarBoss and cleared by InitLevelCounters.
ObjNode* gBossObject = nullptr;

// A colour 0xRRGGBBAA as the pixel word whose bytes in memory are R, G, B, A.
uint32_t PixelWord(uint32_t rgba)
{
	// Building the bytes in R, G, B, A order and copying them gives the same memory layout on any
	// host byte order, matching the GL_RGBA / GL_UNSIGNED_BYTE uploads; 0x000000FF becomes bytes
	// 0, 0, 0, 255.
	const uint8_t bytes[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
	uint32_t word;
	std::memcpy(&word, bytes, 4);
	return word;
}

const uint32_t kOpaqueBlackWord = PixelWord(INFOBAR_COLOR_BLACK);

void AssertSprite(int n)
{
	GAME_ASSERT(gInfobarArtLoaded);
	GAME_ASSERT_MESSAGE(n >= 0 && n < INFOBAR_NUM_SPRITES, "illegal sprite #");
}

// The rectangle must lie wholly inside the image (no wrapping into the next row).
void AssertInsideImage(int x, int y, int width, int height)
{
	GAME_ASSERT_MESSAGE(x >= 0 && y >= 0, "out >= gInfobarTexture");
	GAME_ASSERT_MESSAGE(x + width <= INFOBAR_TEXTURE_WIDTH && y + height <= INFOBAR_TEXTURE_HEIGHT,
		"out <= gInfobarTexture + INFOBAR_TEXTURE_WIDTH * INFOBAR_TEXTURE_HEIGHT");
}

Mirel::FSSpec DataSpec(const char* path)
{
	FSSpec spec{};
	FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, path, &spec);
	return spec;
}

void LoadSprite(int n)
{
	char path[64];
	std::snprintf(path, sizeof(path), ":Images:Infobar:%d.tga", kFirstSpriteFile + n);
	const FSSpec spec = DataSpec(path);

	Ptr pixels = nullptr;
	TGAHeader header{};
	OSErr err = ReadTGA(&spec, &pixels, &header, true);
	GAME_ASSERT(!err);

	InfobarSprite& sprite = gInfobarSprites[n];
	sprite.pixels = reinterpret_cast<uint32_t*>(pixels);
	sprite.width = header.width;
	sprite.height = header.height;
	const size_t count = size_t(sprite.width) * size_t(sprite.height);
	// The mask is 0 at exactly opaque-black pixels and all ones elsewhere, so DrawSprite treats
	// opaque black as see-through.
	sprite.mask = reinterpret_cast<uint32_t*>(NewPtr(Size(count * 4)));
	for (size_t i = 0; i < count; i++)
		sprite.mask[i] = sprite.pixels[i] == kOpaqueBlackWord ? 0u : 0xFFFFFFFFu;
}

void LoadNitroGaugeTemplate()
{
	GAME_ASSERT_MESSAGE(gNitroGauge.pixels == nullptr, "nitro gauge template already loaded");

	const FSSpec spec = DataSpec(":Images:Infobar:NitroGauge.tga");
	Ptr pixels = nullptr;
	TGAHeader tga{};
	OSErr err = ReadTGA(&spec, &pixels, &tga, false);
	GAME_ASSERT(err == noErr);
	// The pixel buffer is released before the asserts below stop on a template that is not 8-bit
	// raw greyscale.
	if (tga.imageType != TGA_IMAGETYPE_RAW_GRAYSCALE || tga.bpp != 8)
		DisposePtr(pixels);
	GAME_ASSERT(tga.imageType == TGA_IMAGETYPE_RAW_GRAYSCALE);
	GAME_ASSERT(tga.bpp == 8);

	NitroGaugeTemplate& g = gNitroGauge;
	g.pixels = reinterpret_cast<uint8_t*>(pixels);
	g.width = tga.width;
	g.height = tga.height;
	// Centred on kSlotX: a width of 100 gives left 270 and right 370.
	g.left = kSlotX - g.width / 2;
	g.right = g.left + g.width;
	g.top = kGaugeTop;
	g.bottom = kGaugeTop + g.height;
	// A zeroed table of 8 run lengths per row, filled by the loop below.
	g.skips = reinterpret_cast<uint32_t*>(NewPtrClear(Size(g.height) * gNitroGaugeMaxSkipsPerRow * 4));

	// The gauge must fit the image; the fill writes without further checks.
	GAME_ASSERT(g.left >= 0 && g.right <= INFOBAR_TEXTURE_WIDTH && g.bottom <= INFOBAR_TEXTURE_HEIGHT);

	// Each run of consecutive zero pixels in a row gets one entry holding its length; a row 5, 0,
	// 0, 7, 0 stores {2, 1}. FillGauge consumes the entries in the same left-to-right order.
	for (int row = 0; row < g.height; row++)
	{
		const uint8_t* line = g.pixels + size_t(row) * size_t(g.width);
		uint32_t* skips = g.skips + size_t(row) * gNitroGaugeMaxSkipsPerRow;
		int skipsThisRow = 0;
		bool inRun = false;
		for (int x = 0; x < g.width; x++)
		{
			if (line[x] != 0)
			{
				inRun = false;
				continue;
			}
			if (inRun)
				skips[skipsThisRow - 1]++;
			else
			{
				GAME_ASSERT(skipsThisRow < gNitroGaugeMaxSkipsPerRow);
				skips[skipsThisRow++] = 1;
				inRun = true;
			}
		}
	}
}

void FreeNitroGaugeTemplate()
{
	DisposePtr(reinterpret_cast<Ptr>(gNitroGauge.pixels));
	DisposePtr(reinterpret_cast<Ptr>(gNitroGauge.skips));
	// Zeroing the template lets LoadNitroGaugeTemplate's already-loaded assert pass on a later
	// load.
	gNitroGauge = {};
}

//---------------------------------------------------------------------------------------------
// Elements
//---------------------------------------------------------------------------------------------
void DrawHealth()
{
	// Red from the left edge to e, black from e to the right edge, then a 2-pixel yellow marker at
	// e over the black; health 0.5 gives e = 320, red 274..320, marker 320..322.
	const int e = HealthBarEnd(gPlayerInfo.health);
	if (e > kHealthLeft)
		FillInfobarRect(kHealthTop, kHealthLeft, kHealthBottom, e, INFOBAR_COLOR_HEALTH_RED);
	if (e < kHealthRight)
		FillInfobarRect(kHealthTop, e, kHealthBottom, kHealthRight, INFOBAR_COLOR_BLACK);
	if (e + 2 < kHealthMarkerLimit)
		FillInfobarRect(kHealthTop, e, kHealthBottom, e + 2, INFOBAR_COLOR_YELLOW);
}

// The icons count the lives beyond the current one, at most three.
void DrawLives()
{
	// Lives 3 shows icons 0 and 1 and erases icon 2; lives 5 or more shows all three.
	for (int i = 0; i < kMaxLifeIcons; i++)
	{
		if (gPlayerInfo.lives - 1 > i)
			DrawSprite(INFOBAR_SPRITE_LIFE + i, kLifeX0 + kLifeDX * i, 0);
		else
			EraseSprite(INFOBAR_SPRITE_LIFE + i, kLifeX0 + kLifeDX * i, 0);
	}
}

// Marks are never erased within a level.
void DrawLadyBugIcons()
{
	const LevelCounters& c = gLevelCounters;
	// The caged icon shows until every lady bug is rescued; mark i sits in column i / 2, even i in
	// the upper row, so mark 3 lands at (498, 30).
	DrawSprite(c.ladyBugsRescued < c.ladyBugsInLevel ? INFOBAR_SPRITE_LADYBUGS_CAGED : INFOBAR_SPRITE_LADYBUGS_ALL,
		kLadyBugIconX, 0);
	for (int i = 0; i < c.ladyBugsRescued; i++)
		DrawSprite(INFOBAR_SPRITE_LADYBUG_MARK, kLadyBugMarkX0 + kLadyBugMarkDX * (i / 2),
			(i % 2) == 0 ? kLadyBugMarkYEven : kLadyBugMarkYOdd);
}

// A counter icon: erased at 0, else the sprite for 1, 2, 3 or 4-or-more.
void DrawCounter(int count, int firstSprite, int x)
{
	if (count <= 0)
		EraseSprite(firstSprite, x, 0);
	else
		DrawSprite(firstSprite - 1 + std::min(count, 4), x, 0);
}

void FillGauge(int c)
{
	const uint32_t green = PixelWord(INFOBAR_COLOR_GAUGE_GREEN);
	const uint32_t yellow = PixelWord(INFOBAR_COLOR_YELLOW);
	const uint32_t black = kOpaqueBlackWord;
	// The yellow band exists only for gauge values 3..177, so an empty or full gauge has none.
	const bool band = c >= 3 && c <= kGaugeSteps - 3;
	const NitroGaugeTemplate& g = gNitroGauge;

	for (int row = 0; row < g.height; row++)
	{
		const uint8_t* line = g.pixels + size_t(row) * size_t(g.width);
		const uint32_t* skips = g.skips + size_t(row) * gNitroGaugeMaxSkipsPerRow;
		uint32_t* out = GetInfobarTextureOffset(g.left, g.top + row);
		int p = 0;
		while (p < g.width)
		{
			const int v = line[p];
			if (v == 0)
			{
				// A zero pixel starts a run, so p jumps over the whole run and those image pixels
				// keep what lies beneath.
				p += int(*skips++);
				continue;
			}
			const int t = v - 1;
			// With t = v - 1 and c = 50: v = 51 is green, v = 53 is yellow (within 3 above c) and
			// v = 55 is black.
			out[p] = t <= c ? green : (band && t <= c + 3) ? yellow : black;
			p++;
		}
	}
}

void DrawNitroGauge(bool onlyIfChanged)
{
	// A negative ball time is clamped in the player info itself, not just for this drawing.
	if (gPlayerInfo.ballTime < 0)
		gPlayerInfo.ballTime = 0;
	const int c = NitroGaugeValue(gPlayerInfo.ballTime);

	// With the last value 90, a new value of 91 draws nothing while 92 redraws.
	if (onlyIfChanged && std::abs(c - gLevelCounters.lastGaugeValue) < 2)
		return;
	gLevelCounters.lastGaugeValue = c;

	// True on the first call in ball form, when the slot icons still need erasing before the ball
	// icon appears.
	const bool switching = !gPlayerIsBug && !gInfobarBallIconShown;

	if (!gInfobarBallIconShown)
	{
		if (gInfobarPrevLeftSlot != gInfobarLeftSlot || switching)
			EraseSprite(gInfobarPrevLeftSlot, kSlotX - GetSpriteWidth(gInfobarPrevLeftSlot), kSlotY);
		if (gInfobarPrevRightSlot != gInfobarRightSlot || switching)
			EraseSprite(gInfobarPrevRightSlot, kSlotX, kSlotY);
	}

	if (gPlayerIsBug && gInfobarBallIconShown)
	{
		EraseSprite(INFOBAR_SPRITE_BALL, kBallIconX, kBallIconY);
		gInfobarBallIconShown = false;
	}

	// Erasing restores the top-bar background first, the fill then repaints the gauge pixels, and
	// the icons are blitted last over both.
	FillGauge(c);
	// FillGauge writes through GetInfobarTextureOffset rather than a primitive, so the gauge box
	// is added to the dirty rectangle here.
	ExtendInfobarDirtyRect(gNitroGauge.top, gNitroGauge.left, gNitroGauge.bottom, gNitroGauge.right);

	if (gPlayerIsBug)
	{
		DrawSprite(gInfobarLeftSlot, kSlotX - GetSpriteWidth(gInfobarLeftSlot), kSlotY);
		DrawSprite(gInfobarRightSlot, kSlotX, kSlotY);
		gInfobarBallIconShown = false;
	}
	else if (!gInfobarBallIconShown)
	{
		DrawSprite(INFOBAR_SPRITE_BALL, kBallIconX, kBallIconY);
		gInfobarBallIconShown = true;
	}

	// Remembers what was drawn, so the next call erases those sprites and not the new ones.
	gInfobarPrevLeftSlot = gInfobarLeftSlot;
	gInfobarPrevRightSlot = gInfobarRightSlot;
}

void DrawBossBar()
{
	const float f = InfobarBossFraction();
	// A negative fraction marks a level without a boss bar: nothing is drawn and
	// gInfobarBossBarShown stays unchanged.
	if (f < 0)
		return;

	FillInfobarRect(kBossTop, kBossLeft, kBossBottom, kBossRight, INFOBAR_COLOR_BLACK);
	// Truncated: f = 0.004 gives a = 0 and no red at all.
	const int a = int(f * float(kBossBarSteps));
	if (a > 0)
		FillInfobarRect(kBossInnerTop, kBossRedLeft, kBossInnerBottom, kBossFillOrigin + a, INFOBAR_COLOR_BOSS_RED);
	if (a < kBossBarSteps)
		FillInfobarRect(kBossInnerTop, kBossFillOrigin + a, kBossInnerBottom, kBossFillRight, INFOBAR_COLOR_BLACK);
	// Makes SubmitInfobar draw the bottom quad even when the bottom-bar preference is off.
	gInfobarBossBarShown = true;
}

TriMeshData* MakeQuad(const QuadPlace& q)
{
	TriMeshData* mesh = NewQuadMesh(q.left, q.top, q.right, q.bottom, q.uMin, q.vMin, q.uMax, q.vMax);
	mesh->textureMode = kTextureModeOpaque;
	// The quad refers to the texture by name, so it must be made after Render_LoadTexture.
	mesh->glTextureName = gInfobarTextureName;
	return mesh;
}

// Steps 1-4 of the set-up: nothing left from a previous level, a fresh image with both backgrounds.
void BeginInfobarImage()
{
	GAME_ASSERT(gInfobarArtLoaded);
	// Releasing the previous level's image, texture and meshes first lets the set-up run again
	// without keeping the old ones.
	FreeInfobar();
	gInfobarDirty = true;
	gInfobarTexture = reinterpret_cast<uint32_t*>(NewPtrClear(Size(kImagePixels) * 4));
	DrawSprite(INFOBAR_SPRITE_TOP_BAR, 0, 0);
	DrawSprite(INFOBAR_SPRITE_BOTTOM_BAR, 0, kBottomBarY);
}

// The last steps: empty slots, no ball icon, everything drawn.
void DrawWholeInfobar()
{
	gInfobarLeftSlot = gInfobarPrevLeftSlot = INFOBAR_SPRITE_EMPTY_LEFT;
	gInfobarRightSlot = gInfobarPrevRightSlot = INFOBAR_SPRITE_EMPTY_RIGHT;
	gInfobarBallIconShown = false;
	// Every bit set, so RefreshInfobar draws each element; the FORM bit draws the gauge regardless
	// of its last value.
	gInfobarUpdateBits = 0xFFFFFFFFu;
	RefreshInfobar();
}

}  // namespace

//---------------------------------------------------------------------------------------------
// Art
//---------------------------------------------------------------------------------------------
void LoadSpriteResources()
{
	if (gInfobarArtLoaded)
		return;
	for (int n = 0; n < INFOBAR_NUM_SPRITES; n++)
		LoadSprite(n);
	LoadNitroGaugeTemplate();
	// Set only after every file loaded, so a load that stops partway leaves it false.
	gInfobarArtLoaded = true;
}

void DisposeInfobarArt()
{
	FreeNitroGaugeTemplate();
	// Every sprite that was read, also after a load that stopped at a broken file.
	for (InfobarSprite& sprite : gInfobarSprites)
	{
		DisposePtr(reinterpret_cast<Ptr>(sprite.pixels));
		DisposePtr(reinterpret_cast<Ptr>(sprite.mask));
		sprite = {};
	}
	gInfobarArtLoaded = false;
}

//---------------------------------------------------------------------------------------------
// Image primitives
//---------------------------------------------------------------------------------------------
uint32_t* GetInfobarTextureOffset(int x, int y)
{
	// Only the row start is checked here; the callers check the full width with AssertInsideImage.
	GAME_ASSERT_MESSAGE(gInfobarTexture && x >= 0 && y >= 0 && x < INFOBAR_TEXTURE_WIDTH && y < INFOBAR_TEXTURE_HEIGHT,
		"out >= gInfobarTexture");
	return gInfobarTexture + x + y * INFOBAR_TEXTURE_WIDTH;
}

void ExtendInfobarDirtyRect(int top, int left, int bottom, int right)
{
	InfobarRect& r = gInfobarDirtyRect;
	// After an upload the rectangle restarts from this area; otherwise it grows to the union, e.g.
	// {50, 274, 57, 366} plus a sprite at (320, 1) of 40 x 30 gives {1, 274, 57, 366}.
	if (!gInfobarDirty)
		r = {int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
	else
	{
		r.top = int16_t(std::min<int>(r.top, top));
		r.left = int16_t(std::min<int>(r.left, left));
		r.bottom = int16_t(std::max<int>(r.bottom, bottom));
		r.right = int16_t(std::max<int>(r.right, right));
	}
	gInfobarDirty = true;
}

void DrawSprite(int n, int x, int y)
{
	AssertSprite(n);
	const InfobarSprite& sprite = gInfobarSprites[n];
	AssertInsideImage(x, y, sprite.width, sprite.height);
	for (int row = 0; row < sprite.height; row++)
	{
		uint32_t* out = GetInfobarTextureOffset(x, y + row);
		const uint32_t* pixels = sprite.pixels + size_t(row) * size_t(sprite.width);
		const uint32_t* mask = sprite.mask + size_t(row) * size_t(sprite.width);
		for (int col = 0; col < sprite.width; col++)
			out[col] = (out[col] & ~mask[col]) | pixels[col];
	}
	ExtendInfobarDirtyRect(y, x, y + sprite.height, x + sprite.width);
}

void EraseSprite(int n, int x, int y)
{
	AssertSprite(n);
	const InfobarSprite& sprite = gInfobarSprites[n];
	const InfobarSprite& background = gInfobarSprites[INFOBAR_SPRITE_TOP_BAR];
	AssertInsideImage(x, y, sprite.width, sprite.height);
	// The top-bar background is the erase source: it must cover the whole area.
	GAME_ASSERT_MESSAGE(x + sprite.width <= background.width && y + sprite.height <= background.height,
		"top-bar background covers the erased area");
	for (int row = 0; row < sprite.height; row++)
	{
		// The sprite only supplies the size; the pixels come from the same position in the top-bar
		// sprite, so an erase restores the top-bar background.
		const uint32_t* from = background.pixels + size_t(y + row) * size_t(background.width) + size_t(x);
		std::memcpy(GetInfobarTextureOffset(x, y + row), from, size_t(sprite.width) * 4);
	}
	ExtendInfobarDirtyRect(y, x, y + sprite.height, x + sprite.width);
}

int GetSpriteWidth(int n)
{
	AssertSprite(n);
	return gInfobarSprites[n].width;
}

void FillInfobarRect(int top, int left, int bottom, int right, uint32_t color)
{
	// An empty rectangle (the boss bar's red part below 3 steps) fills nothing.
	if (right <= left || bottom <= top)
		return;
	AssertInsideImage(left, top, right - left, bottom - top);
	const uint32_t word = PixelWord(color);
	for (int y = top; y < bottom; y++)
	{
		// Indexes the image directly; AssertInsideImage above has checked the whole rectangle.
		uint32_t* out = gInfobarTexture + left + y * INFOBAR_TEXTURE_WIDTH;
		std::fill(out, out + (right - left), word);
	}
	ExtendInfobarDirtyRect(top, left, bottom, right);
}

int NitroGaugeValue(float ballTime)
{
	// The negated test also sends NaN to 0.
	if (!(ballTime > 0))
		return 0;
	return int(ballTime * float(kGaugeSteps));
}

int HealthBarEnd(float health)
{
	// Outside 0..1 the bar would run past its groove.
	health = std::clamp(health, 0.0f, 1.0f);
	return kHealthLeft + int(float(kHealthWidth) * health);
}

//---------------------------------------------------------------------------------------------
// Boss bar
//---------------------------------------------------------------------------------------------
void SetInfobarBoss(ObjNode* boss) { gBossObject = boss; }
ObjNode* GetInfobarBoss() { return gBossObject; }

float InfobarBossFraction()
{
	for (const BossLevel& level : kBossLevels)
	{
		if (level.levelIndex != gLevelIndex)
			continue;
		// Before the boss object is made the bar shows full.
		if (!gBossObject)
			return 1.0f;
		// A boss past full health or a broken value must not run the bar out of its box.
		const float f = gBossObject->Health / level.fullHealth;
		return f > 1.0f ? 1.0f : f > 0.0f ? f : 0.0f;
	}
	// Levels missing from kBossLevels get -1, which DrawBossBar treats as no bar.
	return -1.0f;
}

//---------------------------------------------------------------------------------------------
// The level's infobar
//---------------------------------------------------------------------------------------------
void InitInfobarImage()
{
	BeginInfobarImage();
	DrawWholeInfobar();
}

void InitInfobar()
{
	BeginInfobarImage();

	// The image has no alpha channel on the card: the quads are opaque.
	gInfobarTextureName = Render_LoadTexture(GL_RGB, INFOBAR_TEXTURE_WIDTH, INFOBAR_TEXTURE_HEIGHT, GL_RGBA,
		GL_UNSIGNED_BYTE, gInfobarTexture, kTextureFlagClampU | kTextureFlagClampV);

	GAME_ASSERT_MESSAGE(!gInfobarTopMesh, "infobar top mesh already created");
	gInfobarTopMesh = MakeQuad(kTopQuad);
	GAME_ASSERT_MESSAGE(!gInfobarBottomMesh, "infobar bottom mesh already created");
	// The bottom quad's shape is chosen once per level from the preference.
	gInfobarBottomMesh = MakeQuad(gPrefs.bottomBar ? kBottomQuadBar : kBottomQuadBossOnly);

	DrawWholeInfobar();
}

void RefreshInfobar()
{
	const uint32_t bits = gInfobarUpdateBits;
	// Without an image nothing is drawn, yet the bits are still cleared, so requests made outside
	// a level are dropped.
	if (bits && gInfobarTexture)
	{
		if (bits & INFOBAR_UPDATE_HEALTH)
			DrawHealth();
		if (bits & INFOBAR_UPDATE_LIVES)
			DrawLives();
		if (bits & INFOBAR_UPDATE_BALLTIME)
			DrawNitroGauge(true);
		if (bits & INFOBAR_UPDATE_LADYBUGS)
			DrawLadyBugIcons();
		// When both gauge bits are set the gauge is drawn twice, the second time unconditionally
		// with the slot or ball icons.
		if (bits & INFOBAR_UPDATE_FORM)
			DrawNitroGauge(false);
		if (bits & INFOBAR_UPDATE_COLLECTIBLE_C)
			DrawCounter(gLevelCounters.collectibleC, INFOBAR_SPRITE_COUNTER_C, kCounterCX);
		if (bits & INFOBAR_UPDATE_COLLECTIBLE_B)
			DrawCounter(gPlayerInfo.collectibleB, INFOBAR_SPRITE_COUNTER_B, kCounterBX);
		if (bits & INFOBAR_UPDATE_BOSS)
			DrawBossBar();
	}
	gInfobarUpdateBits = 0;
}

void SubmitInfobar()
{
	// Nothing is uploaded or shown after InitInfobarImage alone, which makes no texture.
	if (!gInfobarTextureName)
		return;

	if (gInfobarDirty)
	{
		const InfobarRect r = gInfobarDirtyRect;
		const int width = r.right - r.left, height = r.bottom - r.top;
		if (width > 0 && height > 0)
		{
			// The row stride of 1024 lets the sub-rectangle be read straight out of the full-width
			// image.
			Render_ReplaceTexturePart(gInfobarTextureName, r.left, r.top, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
				GetInfobarTextureOffset(r.left, r.top), INFOBAR_TEXTURE_WIDTH);
			gInfobarUploadStats.uploads++;
			gInfobarUploadStats.bytes += uint64_t(width) * uint64_t(height) * 4;
		}
		gInfobarDirty = false;
	}

	Render_SubmitMesh(gInfobarTopMesh, nullptr, &kInfobarMods, nullptr);
	// The bottom quad is shown if the preference asks for it or once a boss bar has been drawn
	// this level.
	if (gPrefs.bottomBar || gInfobarBossBarShown)
		Render_SubmitMesh(gInfobarBottomMesh, nullptr, &kInfobarMods, nullptr);
}

// Each resource is released only if present and its handle zeroed, so a second call releases
// nothing more.
void FreeInfobar()
{
	if (gInfobarTexture)
	{
		DisposePtr(reinterpret_cast<Ptr>(gInfobarTexture));
		gInfobarTexture = nullptr;
	}
	if (gInfobarTextureName)
	{
		Render_DeleteTexture(gInfobarTextureName);
		gInfobarTextureName = 0;
	}
	if (gInfobarTopMesh)
	{
		TriMesh_Free(gInfobarTopMesh);
		gInfobarTopMesh = nullptr;
	}
	if (gInfobarBottomMesh)
	{
		TriMesh_Free(gInfobarBottomMesh);
		gInfobarBottomMesh = nullptr;
	}
	gInfobarDirty = true;
}
