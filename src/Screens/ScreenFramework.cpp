// The screen framework: scene items, pick targets and selection, the frame loop, the menu background.
//
// Scene items are the screen's own record of what it shows; the renderer's objects mirror them. The
// item table and the pick-target table are fixed arrays: nothing is allocated per frame.
#include "Screens/ScreenFramework.h"
#include "System/Trace.h"

#include "Input/Input.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/TextMesh.h"
#include "QD3D/TriMesh.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonFile.h"
#include "System/StartUp.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Items/Particles.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/Renderer.h"
#include "System/DebugOverlay.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

ScreenItem gScreenItems[MAX_SCREEN_ITEMS];
ScreenCamera gScreenCamera = {{0, 0, 250}, {0, 0, 0}, 1.0f, 40, 2000, {0, 0, 0, 1}};
// Holds the pick under the cursor or the keyboard focus, refreshed by GetHoveredPick; it is
// NO_PICK when there is none.
int32_t gHoveredPick = NO_PICK;
// Index of the keyboard-focused pick target, or -1 while the cursor decides.
int gMenuFocus = -1;

namespace {

// Targets are kept in the order added. Screen_PickAt tests them from the end, so a later target
// wins where targets overlap.
PickTarget gPickTargets[MAX_PICK_TARGETS];
int gNumPickTargets = 0;
ViewSetup* gScreenView = nullptr;

// The menu scene's resting camera: every menu screen lays itself out for this view.
constexpr ScreenCamera kMenuCamera = {{0, 0, 250}, {0, 0, 0}, 1.0f, 40, 2000, {0, 0, 0, 1}};

// The spider buttons' items and pick quads share this key, so they can be removed together by sort
// key.
constexpr int32_t SPIDER_SORT_KEY = 3000;
constexpr float SPIDER_BUTTON_SIZE = 42.75f;
constexpr float SPIDER_SCALE = 0.19f;
constexpr float SPIDER_LABEL_SIZE = 0.285f;
constexpr float SPIDER_LABEL_DROP = 16.0f;
constexpr int SPIDER_ANIM_IDLE = 0;
constexpr int SPIDER_ANIM_WALK = 2;
constexpr float SPIDER_HOVER_ANIM_SPEED = 1.25f;
constexpr int32_t DECORATION_SORT_KEY = 999;
constexpr float DECORATION_TURN_SPEED = 0.03f;

// The selection plate: a warm translucent panel a little larger than the target, breathing slowly, drawn
// without depth writes so that whatever stands in front of it shows whole.
constexpr int32_t SELECTION_SORT_KEY = 0x7FFF5E1;
constexpr int SELECTION_CORNER_STEPS = 8;
constexpr float kSelectionColor[4] = {1.0f, 0.55f, 0.1f, 1.0f};
constexpr float SELECTION_OPACITY = 0.5f;
constexpr float SELECTION_PULSE = 0.12f;       // opacity swing of the breathing
constexpr float SELECTION_PULSE_SPEED = 4.0f;  // radians per second
// Items bound to the selected target: how far they come forward, how much they grow and sway.
constexpr float LIFT_DISTANCE = 24.0f;
constexpr float LIFT_GROWTH = 0.3f;
constexpr float LIFT_SWAY = 0.3f;              // radians of heading
constexpr float LIFT_SWAY_SPEED = 3.0f;
constexpr float LIFT_EASE_RATE = 10.0f;        // per second
constexpr uint16_t kPlateSlot = 40;

// The plate is created on the first hover and then kept, hidden while nothing is hovered. The
// pointer is cleared when its item is deleted.
ScreenItem* gSelectionPlate = nullptr;
SelectionStyle gSelectionStyle = SELECTION_DEFAULT_STYLE;
float gSelectionClock = 0;

ScreenItem* NewItem(uint8_t kind, const Point3D& position, float scale, int32_t sortKey)
{
	// Takes the first unused slot and resets it fully, so nothing of a deleted item carries over.
	// Every item starts opaque, white, centred and unbound to any pick.
	for (ScreenItem& item : gScreenItems)
	{
		if (item.used)
			continue;
		item = {};
		item.used = true;
		item.kind = kind;
		item.position = position;
		item.scale = scale;
		item.opacity = 1.0f;
		item.sortKey = sortKey;
		item.animSpeed = 1.0f;
		item.selectPick = NO_PICK;
		item.align = kTextMeshAlignCenter;
		for (float& c : item.color)
			c = 1.0f;
		return &item;
	}
	// A full item table is fatal.
	ShowFatalAlert("Assertion failed! %s:%d: %s", __func__, __LINE__, "too many screen items");
}

void CopyText(char* out, const char* text)
{
	// A null text becomes an empty string, and longer text is cut to SCREEN_TEXT_LENGTH - 1
	// characters.
	std::snprintf(out, SCREEN_TEXT_LENGTH, "%s", text ? text : "");
}

ScreenItem* gDecoration = nullptr;

constexpr uint16_t kModelSlot = 50;
constexpr uint16_t kTextSlot = 100;
constexpr float kSpiderBlendSpeed = 10.0f;

// A rounded rectangle in the x-y plane facing +z, centred on the origin: a fan around the centre.
TriMeshData* NewPlateMesh(float width, float height, float corner, const float color[4])
{
	// Nine points per corner give 36 points around the outline; with the centre point that makes
	// 37 points and 36 fan triangles.
	constexpr int kOutline = 4 * (SELECTION_CORNER_STEPS + 1);
	TriMeshData* mesh = TriMesh_New(kOutline, kOutline + 1, 0);
	const float hw = width * 0.5f, hh = height * 0.5f;
	// The corner radius is limited to half the shorter side so the arcs cannot cross. For example,
	// a 60 by 20 plate with corner 15 uses radius 10.
	const float r = std::fmin(corner, std::fmin(hw, hh));
	// Arc centres run top-right, top-left, bottom-left, bottom-right. Corner k sweeps from k to
	// k+1 quarter turns, so the outline runs counter-clockwise seen from +z, and each straight
	// edge joins one arc's end to the next arc's start.
	const float cx[4] = {hw - r, -hw + r, -hw + r, hw - r};
	const float cy[4] = {hh - r, hh - r, -hh + r, -hh + r};
	mesh->points[0] = {0, 0, 0};
	int n = 1;
	for (int corner = 0; corner < 4; corner++)
		for (int step = 0; step <= SELECTION_CORNER_STEPS; step++)
		{
			const float a = (float(corner) + float(step) / float(SELECTION_CORNER_STEPS)) * float(M_PI) * 0.5f;
			mesh->points[n++] = {cx[corner] + r * std::cos(a), cy[corner] + r * std::sin(a), 0};
		}
	for (int i = 0; i < kOutline; i++)
	{
		mesh->triangles[3 * i + 0] = 0;
		mesh->triangles[3 * i + 1] = uint32_t(1 + i);
		// The modulo closes the fan: the last triangle joins the final outline point back to point
		// 1.
		mesh->triangles[3 * i + 2] = uint32_t(1 + (i + 1) % kOutline);
	}
	for (int i = 0; i < 4; i++)
		mesh->diffuseColor[i] = color[i];
	Q3BoundingBox_SetFromPoints3D(&mesh->bounds, mesh->points, mesh->numPoints, sizeof(Point3D));
	return mesh;
}

// Makes the renderer's object for an item. Items whose model or creature isn't loaded show nothing.
void CreateItemNode(ScreenItem* item)
{
	// shownColor and shownAnim record what the object was built with, so SyncScreenItems can spot
	// later changes.
	item->node = nullptr;
	item->textChanged = false;
	for (int i = 0; i < 4; i++)
		item->shownColor[i] = item->color[i];
	item->shownAnim = item->type;
	// Without a view, or for text without the font, the item keeps no object. SyncScreenItems
	// retries text and plates each frame, but models and skeletons only when their colour or
	// change flag says so.
	if (!Screen_GetView())
		return;

	switch (item->kind)
	{
		case kScreenItem_Text:
		{
			if (!gFontTexture)
				return;
			TextStyle style;
			TextMesh_DefaultStyle(&style);
			style.slot = kTextSlot;
			style.position = item->position;
			style.scale = item->scale;
			style.align = item->align;
			for (int i = 0; i < 4; i++)
				style.color[i] = item->color[i];
			item->node = TextMesh_Create(&style, item->text);
			break;
		}

		case kScreenItem_Model:
		{
			// An out-of-range group, or a type past the group's loaded count, leaves the item
			// without an object.
			if (item->group < 0 || item->group >= MAX_3DMF_GROUPS || item->type < 0 ||
				item->type >= gNumObjectsInGroupList[item->group])
				return;
			NewObjectParams def = {};
			def.ModelGroup = uint8_t(item->group);
			def.ModelType = uint8_t(item->type);
			def.Coord = item->position;
			def.Slot = kModelSlot;
			def.Rot = item->heading;
			def.Scale = item->scale;
			item->node = MakeNewDisplayGroupObject(&def);
			break;
		}

		case kScreenItem_Skeleton:
		{
			// For skeleton items, group holds the skeleton type and type holds the animation.
			if (item->group < 0 || item->group >= MAX_SKELETON_TYPES || !gSkeletonTypes[item->group])
				return;
			NewObjectParams def = {};
			def.ModelType = uint8_t(item->group);
			def.StartAnim = uint8_t(item->type);
			def.Coord = item->position;
			def.Slot = kModelSlot;
			def.Rot = item->heading;
			def.Scale = item->scale;
			item->node = MakeNewSkeletonObject(&def);
			break;
		}

		case kScreenItem_Plate:
		{
			NewObjectParams def = {};
			def.ModelGroup = 0xFF;
			def.Coord = item->position;
			def.Slot = kPlateSlot;
			def.Flags = STATUS_BIT_UNLIT | STATUS_BIT_NOZWRITE | STATUS_BIT_FOGFREE;
			def.Scale = 1;
			item->node = MakeNewDisplayGroupObject(&def);
			// The plate's size and corner radius are baked into its mesh, and the mesh's ownership
			// passes to the object. A new size or style therefore needs a new object.
			TriMeshData* mesh = NewPlateMesh(item->plateWidth, item->plateHeight, gSelectionStyle.corner, item->color);
			AttachGeometryToDisplayGroupObject(item->node, 1, &mesh, kAttachGeometry_TransferMeshOwnership);
			break;
		}

		default:
			break;
	}
}

void DeleteItemNode(ScreenItem* item)
{
	if (item->node)
		DeleteObject(item->node);
	item->node = nullptr;
}

void PlaceNode(ObjNode* node, const ScreenItem& item, float zOffset)
{
	const float lift = item.lift;
	// lift runs from 0 to 1. At 1 the item comes 24 units toward the camera, grows by 30% and
	// sways up to 0.3 radians; at 0 it sits exactly at its own position.
	const float sway = lift * LIFT_SWAY * std::sin(gSelectionClock * LIFT_SWAY_SPEED);
	// Plates keep scale 1 because their size is already in the mesh.
	const float scale = item.kind == kScreenItem_Plate ? 1.0f : item.scale * (1.0f + LIFT_GROWTH * lift);
	node->Position = {item.position.x, item.position.y, item.position.z + zOffset + LIFT_DISTANCE * lift};
	node->Rotation.y = item.heading + sway;
	node->Scale = {scale, scale, scale};
	if (item.hidden)
		node->StatusBits |= STATUS_BIT_HIDDEN;
	else
		node->StatusBits &= ~STATUS_BIT_HIDDEN;
	// Text opacity uses only the item's opacity, while other kinds also multiply by the colour's
	// alpha.
	SetObjectOpacity(node, item.opacity * (item.kind == kScreenItem_Text ? 1.0f : item.color[3]));
	RebuildObjectTransform(node);
}

// Brings every item's object up to date before the frame is drawn. Objects are only remade when a
// text or its colour changed, so a steady screen allocates nothing.
void SyncScreenItems()
{
	for (ScreenItem& item : gScreenItems)
	{
		if (!item.used)
			continue;
		// A text change or any colour difference forces a rebuild. Text and plates without an
		// object are rebuilt as well, which picks up a view or font that appeared after they were
		// added.
		bool remake = item.textChanged;
		for (int i = 0; i < 4; i++)
			remake |= item.shownColor[i] != item.color[i];
		if (remake || (!item.node && (item.kind == kScreenItem_Text || item.kind == kScreenItem_Plate)))
		{
			DeleteItemNode(&item);
			CreateItemNode(&item);
		}
		if (!item.node)
			continue;
		PlaceNode(item.node, item, 0);
		// A shadow is placed like its owner, a tenth of a unit behind it.
		if (item.node->Shadow)
			PlaceNode(item.node->Shadow, item, -0.1f);
		if (item.kind == kScreenItem_Skeleton && item.node->Skeleton)
		{
			// A changed animation blends in rather than snapping. The play rate is reapplied every
			// frame so UpdateSpiderButtons can vary it.
			if (item.shownAnim != item.type)
			{
				BlendToSkeletonAnim(item.node->Skeleton, item.type, kSpiderBlendSpeed);
				item.shownAnim = item.type;
			}
			item.node->Skeleton->playRate = item.animSpeed;
		}
	}
}

}  // namespace

//---------------------------------------------------------------------------------------------
// Scene items
//---------------------------------------------------------------------------------------------
ScreenItem* Screen_AddText(const char* text, const Point3D& position, float scale, const float color[4], int32_t sortKey)
{
	ScreenItem* item = NewItem(kScreenItem_Text, position, scale, sortKey);
	CopyText(item->text, text);
	for (int i = 0; i < 4; i++)
		item->color[i] = color ? color[i] : 1.0f;
	CreateItemNode(item);
	return item;
}

ScreenItem* Screen_AddModel(int group, int type, const Point3D& position, float scale, int32_t sortKey)
{
	ScreenItem* item = NewItem(kScreenItem_Model, position, scale, sortKey);
	item->group = int16_t(group);
	item->type = int16_t(type);
	CreateItemNode(item);
	return item;
}

ScreenItem* Screen_AddSkeleton(int skeletonType, int anim, const Point3D& position, float scale, int32_t sortKey)
{
	ScreenItem* item = NewItem(kScreenItem_Skeleton, position, scale, sortKey);
	item->group = int16_t(skeletonType);
	item->type = int16_t(anim);
	CreateItemNode(item);
	return item;
}

void Screen_SetText(ScreenItem* item, const char* text)
{
	if (!item || !item->used)
		return;
	char copy[SCREEN_TEXT_LENGTH];
	CopyText(copy, text);
	// The comparison uses the truncated copy, so setting the same text again triggers no rebuild.
	if (std::strcmp(copy, item->text) != 0)
	{
		std::memcpy(item->text, copy, sizeof(copy));
		item->textChanged = true;
	}
}

void Screen_SetTextAlign(ScreenItem* item, int align)
{
	if (!item || !item->used || item->align == align)
		return;
	item->align = int8_t(align);
	item->textChanged = true;
}

float Screen_TextWidth(const char* text, float scale)
{
	float width = 0;
	// Sums each byte's glyph advance and scales the total; a null text counts as empty. For
	// example, two glyphs advancing 10 each at scale 0.5 give 10.
	for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text ? text : ""); *c; c++)
		width += gFontGlyphs[*c].xAdvance;
	return width * scale;
}

void Screen_DeleteItem(ScreenItem* item)
{
	if (!item)
		return;
	// Cached pointers to this item are dropped so they never point at a reused slot.
	if (item == gDecoration)
		gDecoration = nullptr;
	if (item == gSelectionPlate)
		gSelectionPlate = nullptr;
	DeleteItemNode(item);
	item->used = false;
}

void Screen_DeleteItemsWithSortKey(int32_t sortKey)
{
	for (ScreenItem& item : gScreenItems)
		if (item.used && item.sortKey == sortKey)
			Screen_DeleteItem(&item);
}

void Screen_DeleteAllItems()
{
	for (ScreenItem& item : gScreenItems)
		if (item.used)
			Screen_DeleteItem(&item);
	gDecoration = nullptr;
	gSelectionPlate = nullptr;
}

int Screen_CountItems()
{
	int n = 0;
	for (const ScreenItem& item : gScreenItems)
		n += item.used ? 1 : 0;
	return n;
}

ScreenItem* Screen_FindText(const char* text)
{
	// Returns the first matching text item in table order.
	for (ScreenItem& item : gScreenItems)
		if (item.used && item.kind == kScreenItem_Text && std::strcmp(item.text, text) == 0)
			return &item;
	return nullptr;
}

//---------------------------------------------------------------------------------------------
// Pick targets
//---------------------------------------------------------------------------------------------
void Screen_NewPickQuad(const Point3D& position, float width, float height, int32_t pickID, int32_t sortKey)
{
	GAME_ASSERT_MESSAGE(gNumPickTargets < MAX_PICK_TARGETS, "too many pick targets");
	// A new target is appended after the existing ones, so it takes priority in Screen_PickAt over
	// any target it overlaps.
	gPickTargets[gNumPickTargets++] = {pickID, position, width, height, sortKey};
}

void Screen_MovePickTarget(int32_t pickID, const Point3D& position)
{
	// Every target with this ID is moved.
	for (int i = 0; i < gNumPickTargets; i++)
		if (gPickTargets[i].pickID == pickID)
			gPickTargets[i].position = position;
}

void Screen_DeletePickTargets()
{
	// Clearing all targets also drops the keyboard focus and the hover, and restores the default
	// selection style.
	gNumPickTargets = 0;
	gMenuFocus = -1;
	gHoveredPick = NO_PICK;
	gSelectionStyle = SELECTION_DEFAULT_STYLE;
}

void Screen_DeletePickTargetsWithSortKey(int32_t sortKey)
{
	// Focus is remembered by ID because the compaction below shifts indices. For example, with
	// targets A, B and C, focus on C (index 2) and B removed, focus becomes index 1. If the
	// focused target itself was removed, focus returns to -1.
	const int32_t focusedID = gMenuFocus >= 0 ? gPickTargets[gMenuFocus].pickID : NO_PICK;
	int kept = 0;
	for (int i = 0; i < gNumPickTargets; i++)
		if (gPickTargets[i].sortKey != sortKey)
			gPickTargets[kept++] = gPickTargets[i];
	gNumPickTargets = kept;

	gMenuFocus = -1;
	for (int i = 0; i < gNumPickTargets; i++)
		if (gPickTargets[i].pickID == focusedID)
			gMenuFocus = i;
}

int Screen_NumPickTargets() { return gNumPickTargets; }

const PickTarget& Screen_GetPickTarget(int index)
{
	GAME_ASSERT(index >= 0 && index < gNumPickTargets);
	return gPickTargets[index];
}

int32_t Screen_PickAt(float windowX, float windowY, int windowWidth, int windowHeight)
{
	if (windowWidth <= 0 || windowHeight <= 0)
		return NO_PICK;

	// Camera basis: forward toward the target, right = forward x up, up' = right x forward.
	const Point3D& from = gScreenCamera.from;
	Vector3D f = {gScreenCamera.to.x - from.x, gScreenCamera.to.y - from.y, gScreenCamera.to.z - from.z};
	float len = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
	if (len <= 0)
		return NO_PICK;
	f = {f.x / len, f.y / len, f.z / len};
	// For a camera looking down -z, f is (0, 0, -1), which gives right (1, 0, 0) and up (0, 1, 0).
	// A camera looking straight up or down makes right zero, and picking then returns nothing.
	Vector3D r = {f.y * 0 - f.z * 1, f.z * 0 - f.x * 0, f.x * 1 - f.y * 0};   // f x (0, 1, 0)
	len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
	if (len <= 0)
		return NO_PICK;
	r = {r.x / len, r.y / len, r.z / len};
	const Vector3D u = {r.y * f.z - r.z * f.y, r.z * f.x - r.x * f.z, r.x * f.y - r.y * f.x};

	const float aspect = float(windowWidth) / float(windowHeight);
	// halfH is the tangent of half the field of view, so fov is read in radians.
	const float halfH = std::tan(gScreenCamera.fov * 0.5f);
	// Pixel centres (+0.5) are mapped to -1..1 with y up, and x is widened by the window aspect.
	const float ndcX = (windowX + 0.5f) / float(windowWidth) * 2.0f - 1.0f;
	const float ndcY = 1.0f - (windowY + 0.5f) / float(windowHeight) * 2.0f;
	const Vector3D dir = {f.x + r.x * ndcX * halfH * aspect + u.x * ndcY * halfH,
		f.y + r.y * ndcX * halfH * aspect + u.y * ndcY * halfH,
		f.z + r.z * ndcX * halfH * aspect + u.z * ndcY * halfH};
	// Every target lies in a plane of constant z, so a ray with no z motion cannot meet any of
	// them.
	if (std::fabs(dir.z) < 1e-6f)
		return NO_PICK;

	for (int i = gNumPickTargets - 1; i >= 0; i--)
	{
		const PickTarget& t = gPickTargets[i];
		// k is the distance along the ray to the target's plane, and targets behind the camera are
		// skipped. With the menu camera at z 250 looking at the origin, the window centre gives
		// dir (0, 0, -1) and k 250 for a target at z 0, hitting the point (0, 0).
		const float k = (t.position.z - from.z) / dir.z;
		if (k <= 0)
			continue;
		const float x = from.x + dir.x * k;
		const float y = from.y + dir.y * k;
		if (std::fabs(x - t.position.x) <= t.width * 0.5f && std::fabs(y - t.position.y) <= t.height * 0.5f)
			return t.pickID;
	}
	return NO_PICK;
}

bool Screen_MoveFocus(int direction)
{
	if (gNumPickTargets == 0)
	{
		gMenuFocus = -1;
		return false;
	}
	// From no focus, forward goes to the first target and back goes to the last. Otherwise the
	// focus wraps; for example, with three targets, back from 0 gives (0 + 2) % 3 = 2.
	if (gMenuFocus < 0 || gMenuFocus >= gNumPickTargets)
		gMenuFocus = direction > 0 ? 0 : gNumPickTargets - 1;
	else
		gMenuFocus = (gMenuFocus + (direction > 0 ? 1 : gNumPickTargets - 1)) % gNumPickTargets;
	return true;
}

bool GetHoveredPick()
{
	bool moved = false;
	// Down and right step forward; up and left step back.
	if (GetNewKeyState(kKey_MenuDown) || GetNewKeyState(kKey_MenuRight))
		moved |= Screen_MoveFocus(+1);
	if (GetNewKeyState(kKey_MenuUp) || GetNewKeyState(kKey_MenuLeft))
		moved |= Screen_MoveFocus(-1);

	const VirtualCursor cursor = UpdateVirtualCursor();
	// Any cursor movement hands control back to the mouse by dropping the keyboard focus.
	if (cursor.moved)
	{
		gMenuFocus = -1;
		moved = true;
	}

	// Keyboard focus takes priority; without it, the target under the cursor is picked. The
	// function returns true when the focus moved or the cursor moved.
	if (gMenuFocus >= 0 && gMenuFocus < gNumPickTargets)
		gHoveredPick = gPickTargets[gMenuFocus].pickID;
	else
		gHoveredPick = Screen_PickAt(float(cursor.x), float(cursor.y), gWindowWidth, gWindowHeight);
	return moved;
}

//---------------------------------------------------------------------------------------------
// Selection highlight
//---------------------------------------------------------------------------------------------
void Screen_SetSelectionStyle(const SelectionStyle& style)
{
	gSelectionStyle = style;
	if (gSelectionPlate)
		gSelectionPlate->textChanged = true;   // remade in the new shape
}

void Screen_BindItemToPick(ScreenItem* item, int32_t pickID)
{
	if (item)
		item->selectPick = pickID;
}

const ScreenItem* Screen_GetSelectionPlate() { return gSelectionPlate; }

void Screen_UpdateSelection(float dt)
{
	gSelectionClock += dt;
	if (gSelectionClock > 1000.0f)
		gSelectionClock -= 1000.0f;

	const PickTarget* target = nullptr;
	// When several targets share the hovered ID, the last one wins.
	for (int i = 0; i < gNumPickTargets && gHoveredPick != NO_PICK; i++)
		if (gPickTargets[i].pickID == gHoveredPick)
			target = &gPickTargets[i];

	// The plate is made once and then moved and resized. When nothing is hovered it is only
	// hidden, not deleted.
	if (target && !gSelectionPlate)
	{
		gSelectionPlate = NewItem(kScreenItem_Plate, target->position, 1.0f, SELECTION_SORT_KEY);
		for (int i = 0; i < 4; i++)
			gSelectionPlate->color[i] = kSelectionColor[i];
		gSelectionPlate->textChanged = true;   // made by the next sync, at the target's size
	}
	if (gSelectionPlate)
	{
		gSelectionPlate->hidden = target == nullptr;
		if (target)
		{
			// The plate extends by the style's margin on every side and sits the style's depth
			// from the target's plane. It is rebuilt only when its size changes, not when it
			// moves.
			const float w = target->width + 2 * gSelectionStyle.margin, h = target->height + 2 * gSelectionStyle.margin;
			if (w != gSelectionPlate->plateWidth || h != gSelectionPlate->plateHeight)
			{
				gSelectionPlate->plateWidth = w;
				gSelectionPlate->plateHeight = h;
				gSelectionPlate->textChanged = true;
			}
			gSelectionPlate->position = {target->position.x, target->position.y, target->position.z + gSelectionStyle.depth};
		}
		// The opacity breathes between 0.38 and 0.62 around 0.5.
		gSelectionPlate->opacity =
			SELECTION_OPACITY + SELECTION_PULSE * std::sin(gSelectionClock * SELECTION_PULSE_SPEED);
	}

	// Each item's lift closes a fixed share of the gap to its goal each frame; at 60 frames a
	// second, that share is 10/60 of the remaining distance. The share is capped at 1, so a long
	// frame lands on the goal instead of overshooting.
	const float ease = std::fmin(1.0f, LIFT_EASE_RATE * dt);
	for (ScreenItem& item : gScreenItems)
	{
		if (!item.used || item.selectPick == NO_PICK)
			continue;
		// Only items bound to the hovered target rise. All others sink back to 0, as do all items
		// while nothing is hovered.
		const float goal = target && item.selectPick == gHoveredPick ? 1.0f : 0.0f;
		item.lift += (goal - item.lift) * ease;
	}
}

bool Screen_ChosePick()
{
	const bool keyConfirm = GetNewKeyState(kKey_MenuConfirm) || GetNewKeyState(kKey_MenuPadConfirm);
	// A keyboard confirm counts only while the keyboard holds the focus; otherwise
	// MenuConfirmPressed must coincide with a hovered target.
	if (gMenuFocus >= 0 && keyConfirm)
		return true;
	return MenuConfirmPressed() && gHoveredPick != NO_PICK;
}

void Screen_TraceReady(const char* name)
{
	// Screens are numbered in the order they report ready, and the counter advances only while
	// screen tracing is wanted.
	static int count = 0;
	if (!Trace_IsWanted(kTrace_Screens))
		return;
	Trace_Printf(kTrace_Screens, "SCREEN %d %s", ++count, name);
}

//---------------------------------------------------------------------------------------------
// Frame loop and view
//---------------------------------------------------------------------------------------------
float Screen_BeginFrame()
{
	PollInput();
	// Objects move before the decoration turns, and its new heading reaches its object in
	// Screen_EndFrame's sync.
	MoveAllObjects();
	if (gDecoration)
		gDecoration->heading += DECORATION_TURN_SPEED * gFrameStep;
	return gFrameStep;
}

// The screens' scene: their objects, then the particles of the screens that make any.
static void Screen_DrawObjectsAndParticles(ViewSetup* setup)
{
	DrawAllObjects(setup);
	DrawParticleGroup();
}

void Screen_EndFrame()
{
	// The selection is updated before the sync, so the plate's new size and position and every
	// item's lift reach their objects in this same frame.
	Screen_UpdateSelection(gFrameStep);
	SyncScreenItems();
	QD3D_DrawScene(gScreenView, Screen_DrawObjectsAndParticles);
	UpdateFrameTiming();
	PumpEvents();
}

void Screen_SetupView()
{
	// Any previous view is disposed first, so calling this again rebuilds the view from the
	// current gScreenCamera.
	if (gScreenView)
		QD3D_DisposeWindowSetup(&gScreenView);
	Skeleton_InstallObjectHooks();

	ViewDef def;
	QD3D_DefaultViewDef(&def);
	for (int i = 0; i < 4; i++)
		def.clearColor[i] = gScreenCamera.clearColor[i];
	def.cameraFrom = gScreenCamera.from;
	def.cameraTo = gScreenCamera.to;
	def.hither = gScreenCamera.hither;
	def.yon = gScreenCamera.yon;
	def.fov = gScreenCamera.fov;
	def.useFog = false;
	def.numFillLights = 2;
	def.fillDirection[0] = {0.4f, -0.35f, -1.0f};
	def.fillDirection[1] = {-0.6f, -0.2f, -0.5f};
	for (int i = 0; i < 3; i++)
	{
		def.fillColor[0][i] = 1.0f;
		def.fillColor[1][i] = 1.0f;
	}
	def.fillBrightness[0] = 1.0f;
	def.fillBrightness[1] = 0.4f;
	QD3D_SetupWindow(&def, &gScreenView);
}

void Screen_DisposeView()
{
	QD3D_DisposeWindowSetup(&gScreenView);
	gScreenView = nullptr;
}

ViewSetup* Screen_GetView() { return gScreenView; }

void Screen_HideCursor() { SDL_ShowCursor(0); }
void Screen_ShowCursor() { SDL_ShowCursor(1); }

void Screen_UpdateCamera()
{
	// Does nothing before Screen_SetupView or after Screen_DisposeView.
	if (gScreenView)
		QD3D_SetCameraPositionAndTarget(gScreenView, &gScreenCamera.from, &gScreenCamera.to);
}

//---------------------------------------------------------------------------------------------
// Sound, models and skeletons
//---------------------------------------------------------------------------------------------
void Screen_PlaySong(int song, bool loop) { PlaySong(song, loop); }
void Screen_StopSong() { StopSong(); }
bool Screen_IsSongPlaying() { return IsSongPlaying(); }
void Screen_PlayEffect(int effect) { PlayEffect(effect); }

void Screen_PlayEffectParms(int effect, int note, float volume)
{
	// The volume is a fraction of full channel volume and is used for both channel volumes; for
	// example, 0.5 gives half of FULL_CHANNEL_VOLUME.
	const uint32_t v = uint32_t(float(FULL_CHANNEL_VOLUME) * volume);
	PlayEffect_Parms(effect, v, v, note);
}

void Screen_LoadSoundBank(int bank) { LoadSoundBank(bank); }
void Screen_DisposeSoundBank(int bank) { DisposeSoundBank(bank); }
void Screen_LoadModelFile(const char* colonPath, int group)
{
	// The group is freed first, so loading into a used group replaces its models. A path that
	// cannot be resolved is fatal.
	Screen_FreeModelGroup(group);
	Mirel::FSSpec spec = {};
	const Mirel::OSErr err = Mirel::FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, colonPath, &spec);
	if (err != Mirel::noErr)
		ShowFatalAlert("Assertion failed! %s:%d: %s (%s)", __func__, __LINE__, "err == noErr", colonPath);
	LoadGrouped3DMF(&spec, group);
}

void Screen_FreeModelGroup(int group) { Free3DMFGroup(group); }
void Screen_FreeAllModelGroups() { FreeAll3DMFGroups(); }
void Screen_LoadSkeletonType(int skeletonType) { LoadASkeleton(skeletonType); }
void Screen_FreeAllSkeletonTypes() { FreeAllSkeletonTypes(-1); }

//---------------------------------------------------------------------------------------------
// MakeScreenBackground / ScreenCleanup
//---------------------------------------------------------------------------------------------
void MakeScreenBackground(int variant)
{
	// Old targets, focus and selection style are cleared before the new screen lays itself out.
	Screen_DeletePickTargets();

	// The camera is reset before the view is built, because Screen_SetupView copies gScreenCamera.
	// Variant 2 clears to white; all others clear to black.
	gScreenCamera = kMenuCamera;
	const float white[4] = {1, 1, 1, 1};
	const float black[4] = {0, 0, 0, 1};
	for (int i = 0; i < 4; i++)
		gScreenCamera.clearColor[i] = variant == 2 ? white[i] : black[i];
	Screen_SetupView();

	Screen_LoadModelFile(":Models:BonusScreen.3dmf", 1);
	Screen_LoadModelFile(":Models:Lawn_Models2.3dmf", 4);
	Screen_LoadSkeletonType(SKELETON_TYPE_SPIDER);
	Screen_LoadSoundBank(SOUND_BANK_MENU);
	Screen_LoadSoundBank(SOUND_BANK_MENU_EXTRA);

	// Only variant 0 gets the turning decoration, which Screen_BeginFrame rotates each frame.
	if (variant == 0)
		gDecoration = Screen_AddModel(1, 10, {0, 0, -100}, 30, DECORATION_SORT_KEY);

	ClearAllInputs();
	StartFadeEvent(true);
}

void ScreenCleanup()
{
	// Items and all remaining objects are deleted before the skeleton types and model groups they
	// use are freed. The sound banks are disposed in the reverse of their loading order.
	Screen_HideCursor();
	FadeOutScreen(false);
	Screen_DeletePickTargets();
	Screen_DeleteAllItems();
	DeleteAllObjNodes();
	Screen_FreeAllSkeletonTypes();
	Screen_FreeAllModelGroups();
	QD3D_FreeShards();
	Screen_DisposeView();
	Screen_DisposeSoundBank(SOUND_BANK_MENU_EXTRA);
	Screen_DisposeSoundBank(SOUND_BANK_MENU);
	GetNewClick();
}

//---------------------------------------------------------------------------------------------
// Spider buttons
//---------------------------------------------------------------------------------------------
ScreenItem* MakeSpiderButton(const Point3D& position, const char* label, int32_t pickID)
{
	// The pick quad is a square centred on the button. The spider stands one unit below and behind
	// it, and the label sits 16 units lower.
	Screen_NewPickQuad(position, SPIDER_BUTTON_SIZE, SPIDER_BUTTON_SIZE, pickID, SPIDER_SORT_KEY);
	ScreenItem* spider = Screen_AddSkeleton(SKELETON_TYPE_SPIDER, SPIDER_ANIM_IDLE,
		{position.x, position.y - 1, position.z - 1}, SPIDER_SCALE, SPIDER_SORT_KEY);
	spider->heading = 5.0f * float(M_PI) / 8.0f;
	// intVar links the spider to its pick, so UpdateSpiderButtons can match it against
	// gHoveredPick.
	spider->intVar = pickID;
	Screen_AddText(label, {position.x, position.y - SPIDER_LABEL_DROP, position.z}, SPIDER_LABEL_SIZE, kWhite,
		SPIDER_SORT_KEY);
	return spider;
}

void UpdateSpiderButtons()
{
	for (ScreenItem& item : gScreenItems)
	{
		if (!item.used || item.kind != kScreenItem_Skeleton || item.sortKey != SPIDER_SORT_KEY)
			continue;
		// Hovering switches to the walk animation at 1.25 speed, and SyncScreenItems blends to it.
		const bool hovered = gHoveredPick != NO_PICK && item.intVar == gHoveredPick;
		item.type = int16_t(hovered ? SPIDER_ANIM_WALK : SPIDER_ANIM_IDLE);
		item.animSpeed = hovered ? SPIDER_HOVER_ANIM_SPEED : 1.0f;
	}
}

//---------------------------------------------------------------------------------------------
// WaitWithCameraDrift
//---------------------------------------------------------------------------------------------
bool WaitWithCameraDrift(float seconds)
{
	// Returns true as soon as the player asks to leave, and false once the full time has passed.
	// Over 2 seconds, the eye rises 16 and moves 10 closer while the target rises 12.
	float timer = seconds;
	while (timer > 0)
	{
		const float dt = Screen_BeginFrame();
		gScreenCamera.from.y += 8.0f * dt;
		gScreenCamera.from.z -= 5.0f * dt;
		gScreenCamera.to.y += 6.0f * dt;
		Screen_UpdateCamera();
		QD3D_MoveShards();
		MoveParticleGroups();
		Screen_EndFrame();
		if (UserWantsToLeave())
			return true;
		timer -= dt;
	}
	return false;
}

//---------------------------------------------------------------------------------------------
// Tweens
//---------------------------------------------------------------------------------------------
float EaseSine(float x) { return std::sin(x * float(M_PI) * 0.5f); }
float EaseLinear(float x) { return x; }

void Tween(EaseFunction ease, float time, float duration, int count, float* out, const float* from, const float* to)
{
	for (int i = 0; i < count; i++)
	{
		// A non-positive time gives from. With time past 0, a non-positive duration or a time at
		// or past the end gives to; otherwise the eased fraction blends the two. For example,
		// EaseSine at half the duration weights to by sin(pi/4), about 0.71.
		if (time <= 0 || duration <= 0)
			out[i] = time <= 0 ? from[i] : to[i];
		else if (time >= duration)
			out[i] = to[i];
		else
		{
			const float w = ease(time / duration);
			out[i] = from[i] * (1 - w) + to[i] * w;
		}
	}
}

float TweenFloat(EaseFunction ease, float time, float duration, float from, float to)
{
	float out = 0;
	Tween(ease, time, duration, 1, &out, &from, &to);
	return out;
}

Point3D TweenPoint(EaseFunction ease, float time, float duration, const Point3D& from, const Point3D& to)
{
	const float a[3] = {from.x, from.y, from.z};
	const float b[3] = {to.x, to.y, to.z};
	float out[3];
	Tween(ease, time, duration, 3, out, a, b);
	return {out[0], out[1], out[2]};
}
