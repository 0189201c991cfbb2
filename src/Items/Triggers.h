// The trigger table: one routine per trigger kind (a trigger object's Variant), called by DispatchTrigger
// when a mover hits one of the trigger's TriggerFaces.
//
// Invariants:
// - Indexed by Variant, 0 … NUM_TRIGGER_KINDS − 1; a Variant beyond it is a broken invariant (fatal).
// - An empty slot is a kind whose item has not been written yet: the trigger blocks like a solid.
// - A routine may run several times for one mover in one frame (once per collision pass and once more for
//   every duplicate entry of the same trigger), so it must be idempotent within a frame: take its effect
//   once (use one key, count one pick-up) and keep answering the same block/pass result.
#pragma once

#include <cstdint>

struct ObjNode;

// Returns true when the trigger blocks the mover like a solid, false to let it pass.
using TriggerRoutine = bool (*)(ObjNode* trigger, ObjNode* mover, uint32_t sideBits);

constexpr int NUM_TRIGGER_KINDS = 13;

extern TriggerRoutine gTriggerTable[NUM_TRIGGER_KINDS];
