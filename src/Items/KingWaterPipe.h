// The king's water pipes (ant king level only): a fast ball or a kick sets a pipe gushing water for four
// seconds, raining down round its spout; water puts the ant king's fire out. After a gush the pipe rests
// five seconds before it can gush again.
//
// Invariants:
// - A pipe is gushing exactly while its gush time (FloatVars[0]) is above 0, and resting while its rest
//   time (FloatVars[2]) is above 0; never both.
// - Its looping sound's channel is held only while it gushes.
#pragma once

#include <cstdint>

struct ObjNode;
struct TerrainItemEntry;

constexpr uint8_t TRIGGER_KIND_KING_WATER_PIPE = 11;
constexpr int KING_PIPE_LEVEL = 9;
constexpr float KING_PIPE_HIT_SPEED = 500.0f;        // the ball must be at least this fast
constexpr float KING_PIPE_GUSH_SECONDS = 4.0f;
constexpr float KING_PIPE_REST_SECONDS = 5.0f;
constexpr float KING_PIPE_SPOUT_HEIGHT = 300.0f;     // the spray comes from this far above the pipe's foot
constexpr float KING_PIPE_SPRAY_REACH = 475.0f;      // the spray falls within this of the spout in x and z

// Map item 63 (parm[0] = the pipe's number); fatal "AddKingWaterPipe: not on this level!" elsewhere.
bool AddKingWaterPipe(TerrainItemEntry* item, int x, int z);
// Trigger kind 11: the ball at KING_PIPE_HIT_SPEED or more sets a rested pipe gushing. Always blocks.
bool DoTrig_KingWaterPipe(ObjNode* pipe, ObjNode* who, uint32_t sideBits);
// A kick does what the fast ball does.
void KickKingWaterPipe(ObjNode* pipe);
void MoveKingWaterPipe(ObjNode* pipe);
bool KingWaterPipeGushing(const ObjNode* pipe);
