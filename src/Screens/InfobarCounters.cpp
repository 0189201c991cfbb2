// The per-level counters the infobar shows and the bonus screen pays out: keys, money, lady bugs and the
// collectibles; and the two item slots beside the gauge, which follow pickups rather than counts.
//
// Invariants: a slot shows an item only while it is held; the counters never wrap (they stop at the largest
// value their type holds); collectible counter B lives in the player info for the whole game.
#include <limits>

#include "Screens/Infobar.h"

#include "System/Alerts.h"
#include "Player/Player.h"
#include "Terrain/Terrain.h"

LevelCounters gLevelCounters = {};

namespace {

constexpr int16_t kCounterMax = std::numeric_limits<int16_t>::max();

void CountUp(int16_t* counter)
{
	if (*counter < kCounterMax)
		(*counter)++;
}

// The slot icons only show in bug form; in ball form they are redrawn when the player turns back.
void SlotsChanged()
{
	if (gPlayerIsBug)
		gInfobarUpdateBits |= INFOBAR_UPDATE_FORM;
}

// An item takes the left slot if it shows `emptyLeft`, else the right slot if it shows `emptyRight`; otherwise
// it is held without an icon.
void TakeSlot(uint8_t emptyLeft, uint8_t left, uint8_t emptyRight, uint8_t right)
{
	if (gInfobarLeftSlot == emptyLeft)
		gInfobarLeftSlot = left;
	else if (gInfobarRightSlot == emptyRight)
		gInfobarRightSlot = right;
	SlotsChanged();
}

void AssertKey(int key) { GAME_ASSERT_MESSAGE(key >= 0 && key < INFOBAR_NUM_KEYS, "illegal key ID#"); }

int16_t CountLadyBugItems()
{
	if (!gMapItemList || gNumMapItems <= 0)
		return 0;
	int16_t count = 0;
	const TerrainItemEntry* items = *gMapItemList;
	for (int i = 0; i < gNumMapItems; i++)
		if (items[i].type == INFOBAR_LADYBUG_ITEM_TYPE)
			count++;
	return count;
}

}  // namespace

void InitLevelCounters()
{
	LevelCounters& c = gLevelCounters;
	for (bool& key : c.keys)
		key = false;
	c.money = 0;
	c.ladyBugsInLevel = CountLadyBugItems();
	c.ladyBugsRescued = 0;
	c.collectibleA = 0;
	c.collectibleC = 0;
	c.lastGaugeValue = -1;
	gInfobarBossBarShown = false;
	// The last level's boss went with its objects; this level's boss sets itself when it is made.
	SetInfobarBoss(nullptr);
}

void AddCollectibleA() { CountUp(&gLevelCounters.collectibleA); }

void AddCollectibleB()
{
	CountUp(&gPlayerInfo.collectibleB);
	gInfobarUpdateBits |= INFOBAR_UPDATE_COLLECTIBLE_B;
}

void AddCollectibleC()
{
	CountUp(&gLevelCounters.collectibleC);
	gInfobarUpdateBits |= INFOBAR_UPDATE_COLLECTIBLE_C;
}

void AddLadyBugRescued()
{
	CountUp(&gLevelCounters.ladyBugsRescued);
	gInfobarUpdateBits |= INFOBAR_UPDATE_LADYBUGS;
}

void GetKey(int key)
{
	AssertKey(key);
	gLevelCounters.keys[key] = true;
	TakeSlot(INFOBAR_SPRITE_EMPTY_LEFT, uint8_t(INFOBAR_SPRITE_KEY_LEFT + 2 * key), INFOBAR_SPRITE_EMPTY_RIGHT,
		uint8_t(INFOBAR_SPRITE_KEY_LEFT + 1 + 2 * key));
}

bool HaveKey(int key)
{
	AssertKey(key);
	return gLevelCounters.keys[key];
}

void UseKey(int key)
{
	AssertKey(key);
	gLevelCounters.keys[key] = false;
	TakeSlot(uint8_t(INFOBAR_SPRITE_KEY_LEFT + 2 * key), INFOBAR_SPRITE_EMPTY_LEFT,
		uint8_t(INFOBAR_SPRITE_KEY_LEFT + 1 + 2 * key), INFOBAR_SPRITE_EMPTY_RIGHT);
}

void AddMoney()
{
	CountUp(&gLevelCounters.money);
	TakeSlot(INFOBAR_SPRITE_EMPTY_LEFT, INFOBAR_SPRITE_MONEY_LEFT, INFOBAR_SPRITE_EMPTY_RIGHT, INFOBAR_SPRITE_MONEY_RIGHT);
}

bool HaveMoney() { return gLevelCounters.money > 0; }

void SpendMoney()
{
	gLevelCounters.money--;
	TakeSlot(INFOBAR_SPRITE_MONEY_LEFT, INFOBAR_SPRITE_EMPTY_LEFT, INFOBAR_SPRITE_MONEY_RIGHT, INFOBAR_SPRITE_EMPTY_RIGHT);
}
