// The in-level HUD: one CPU-side 1024 x 128 RGBA image into which sprites and filled rectangles are blitted
// only when something changes, uploaded once per frame as one dirty rectangle of one GL texture and shown
// by two quads in the 640 x 480 2D phase; and the small per-level counters it shows (keys, money, lady bugs,
// collectibles).
//
// Invariants: the image exists only between InitInfobar and FreeInfobar (the texture with it); the dirty
// rectangle (bottom and right exclusive) covers every pixel changed since the last upload; the art is loaded
// once and kept for the run; every blit and fill lies wholly inside the image.
#pragma once

#include <cstdint>

#include "QD3D/TriMesh.h"

#include <GL/gl.h>

struct ObjNode;

constexpr int INFOBAR_TEXTURE_WIDTH = 1024;
constexpr int INFOBAR_TEXTURE_HEIGHT = 128;
constexpr int INFOBAR_NUM_SPRITES = 31;
constexpr int gNitroGaugeMaxSkipsPerRow = 8;
constexpr int INFOBAR_NUM_KEYS = 5;

// Sprite numbers with a fixed role.
enum
{
	INFOBAR_SPRITE_LIFE = 0,            // 0, 1, 2
	INFOBAR_SPRITE_COUNTER_B = 3,       // 3..6: 1, 2, 3, 4 or more
	INFOBAR_SPRITE_COUNTER_C = 7,       // 7..10
	INFOBAR_SPRITE_LADYBUGS_CAGED = 11,
	INFOBAR_SPRITE_LADYBUGS_ALL = 12,
	INFOBAR_SPRITE_LADYBUG_MARK = 13,
	INFOBAR_SPRITE_EMPTY_LEFT = 14,
	INFOBAR_SPRITE_EMPTY_RIGHT = 15,
	INFOBAR_SPRITE_MONEY_LEFT = 16,
	INFOBAR_SPRITE_MONEY_RIGHT = 17,
	INFOBAR_SPRITE_KEY_LEFT = 18,       // key k: 18 + 2k left, 19 + 2k right
	INFOBAR_SPRITE_BALL = 28,
	INFOBAR_SPRITE_TOP_BAR = 29,
	INFOBAR_SPRITE_BOTTOM_BAR = 30,
};

// What RefreshInfobar redraws; callers OR bits in, RefreshInfobar clears them all.
constexpr uint32_t INFOBAR_UPDATE_LIVES = 0x2;
constexpr uint32_t INFOBAR_UPDATE_HEALTH = 0x4;
constexpr uint32_t INFOBAR_UPDATE_BALLTIME = 0x8;     // the gauge, only when its value moved by 2 or more
constexpr uint32_t INFOBAR_UPDATE_LADYBUGS = 0x10;
constexpr uint32_t INFOBAR_UPDATE_FORM = 0x20;        // the gauge always, with the slot icons or the ball icon
constexpr uint32_t INFOBAR_UPDATE_COLLECTIBLE_C = 0x40;
constexpr uint32_t INFOBAR_UPDATE_COLLECTIBLE_B = 0x80;
constexpr uint32_t INFOBAR_UPDATE_BOSS = 0x100;

// Colours as 0xRRGGBBAA.
constexpr uint32_t INFOBAR_COLOR_HEALTH_RED = 0xF70018FF;
constexpr uint32_t INFOBAR_COLOR_YELLOW = 0xFFF700FF;
constexpr uint32_t INFOBAR_COLOR_BLACK = 0x000000FF;
constexpr uint32_t INFOBAR_COLOR_GAUGE_GREEN = 0x00BD29FF;
constexpr uint32_t INFOBAR_COLOR_BOSS_RED = 0xDD0806FF;

// ---- Art (loaded once, kept for the run) ----
struct InfobarSprite
{
	uint32_t* pixels;   // width x height pixels, bytes R, G, B, A
	uint32_t* mask;     // all ones where the pixel is not exactly (0, 0, 0, 255), else 0
	int32_t width;
	int32_t height;
};

struct NitroGaugeTemplate
{
	uint8_t* pixels;    // w x h grey values; 0 transparent, v lights once the gauge reaches v - 1
	uint32_t* skips;    // h rows x gNitroGaugeMaxSkipsPerRow run lengths of transparent pixels
	int32_t width, height;
	int32_t left, top, right, bottom;   // where it sits in the image
};

extern bool gInfobarArtLoaded;
extern InfobarSprite gInfobarSprites[INFOBAR_NUM_SPRITES];
extern NitroGaugeTemplate gNitroGauge;

void LoadSpriteResources();
void DisposeInfobarArt();

// ---- The image, its texture and quads ----
struct InfobarRect
{
	int16_t top, left, bottom, right;   // bottom and right exclusive
};

extern uint32_t* gInfobarTexture;       // the CPU image, bytes R, G, B, A per pixel; null outside a level
extern GLuint gInfobarTextureName;      // 0 outside a level
extern TriMeshData* gInfobarTopMesh;
extern TriMeshData* gInfobarBottomMesh;
extern bool gInfobarDirty;              // the dirty rectangle holds changes not uploaded yet
extern InfobarRect gInfobarDirtyRect;
extern uint8_t gInfobarLeftSlot, gInfobarRightSlot;
extern uint8_t gInfobarPrevLeftSlot, gInfobarPrevRightSlot;
extern bool gInfobarBallIconShown;
extern bool gInfobarBossBarShown;
extern uint32_t gInfobarUpdateBits;

// Uploads made by SubmitInfobar (for tests, statistics and benchmarks).
struct InfobarUploadStats
{
	uint32_t uploads;
	uint64_t bytes;
};
extern InfobarUploadStats gInfobarUploadStats;

void InitInfobar();
// The CPU side of InitInfobar alone (no texture, no quads): the image drawn whole. For tests and tools
// that run without a GL context.
void InitInfobarImage();
void RefreshInfobar();
void SubmitInfobar();
void FreeInfobar();

uint32_t* GetInfobarTextureOffset(int x, int y);
void DrawSprite(int n, int x, int y);
void EraseSprite(int n, int x, int y);
int GetSpriteWidth(int n);
void FillInfobarRect(int top, int left, int bottom, int right, uint32_t color);
void ExtendInfobarDirtyRect(int top, int left, int bottom, int right);

// The gauge value 0..180 of a ball time (trunc(ball time x 180), negative counts as 0).
int NitroGaugeValue(float ballTime);
// The red end of the health bar: 274 + trunc(92 x health).
int HealthBarEnd(float health);

// ---- The boss bar ----
// The boss whose Health the bar shows on the boss levels (the nest, the queen bee, the ant king); null while
// it does not exist. The boss code sets it when the boss is made and clears it when the boss goes away.
void SetInfobarBoss(ObjNode* boss);
ObjNode* GetInfobarBoss();
// The bar's fraction on this level: Health / the level's full health, 1 while there is no boss; negative
// on a level without a boss bar.
float InfobarBossFraction();

// ---- Level counters ----
struct LevelCounters
{
	bool keys[INFOBAR_NUM_KEYS];
	int16_t money;
	int16_t ladyBugsInLevel;    // map items of the lady bug bonus type
	int16_t ladyBugsRescued;
	int16_t collectibleA;       // counter B lives with the player info for the whole game
	int16_t collectibleC;
	int32_t lastGaugeValue;     // -1: draw the gauge at the next chance
};
extern LevelCounters gLevelCounters;

constexpr int INFOBAR_LADYBUG_ITEM_TYPE = 1;

void InitLevelCounters();
void AddCollectibleA();
void AddCollectibleB();
void AddCollectibleC();
void AddLadyBugRescued();
void GetKey(int key);
bool HaveKey(int key);
void UseKey(int key);
void AddMoney();
bool HaveMoney();
void SpendMoney();
