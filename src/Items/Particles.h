// Particle groups: camera-facing textured squares (sparks, smoke, fire, drops, sparkles) that fly under
// gravity, optionally attract one another, bounce off the floor, hurt the player or enemies, shrink, fade
// and die; plus the two ready-made water effects, the splash and the ripple ring.
//
// Invariants while the groups exist (InitParticleGroups .. FreeParticleGroups):
// - All storage is fixed: PARTICLE_GROUP_POOL records, each with its own particle pool of
//   PARTICLES_PER_GROUP slots and its own mesh of 2 triangles and 4 points per slot, made once and reused.
// - A group index is in use in the group pool exactly while the group lives; a group whose particle pool
//   is empty is released on its next move turn, so a released group never has live particles.
// - A group id is index | generation << 8; it is valid only while that index is in use and the record's
//   generation equals the id's upper bits, so a reused group invalidates every id held for its old life.
// - Generations run 0 .. PARTICLE_MAX_GENERATION and then start again at 0.
#pragma once

#include <cstdint>

#include "QD3D/QD3DMath.h"
#include "QD3D/Renderer.h"

struct ObjNode;
struct Pool;

constexpr int PARTICLE_GROUP_POOL = 50;
constexpr int PARTICLES_PER_GROUP = 200;
constexpr int NUM_PARTICLE_TEXTURES = 8;
constexpr int PARTICLE_FIRST_TEXTURE = 130;             // texture files 130 .. 137
constexpr int32_t PARTICLE_MAX_GENERATION = 0x7FFFFE;   // the last generation before the wrap to 0

enum
{
	PARTICLE_TYPE_PLAIN = 0,
	PARTICLE_TYPE_MAGNET = 1,
};

// Behaviour bits of a group.
enum
{
	PFLAG_BOUNCE = 0x01,       // falling particles bounce off the floor
	PFLAG_HURTPLAYER = 0x02,   // a particle touching the player hurts it
	PFLAG_BURNPLAYER = 0x04,   // with PFLAG_HURTPLAYER: a full hurt, and a player killed by it burns
	PFLAG_HURTENEMY = 0x08,    // enemies ask ParticleHitObject with this bit
	PFLAG_CEILING = 0x10,      // rising particles are stopped by the ceiling
	PFLAG_WATER = 0x20,        // water (puts fire out)
	PFLAG_FIRE = 0x40,         // fire (ignites flammable things)
};

struct ParticleGroupRecord
{
	int32_t generation;                     // gParticleGroupGeneration when the group was handed out
	Pool* pool;                             // which particle slots are alive
	uint8_t type;                           // PARTICLE_TYPE_*
	uint8_t flags;                          // PFLAG_*
	uint8_t imageIndex;                     // 0 .. NUM_PARTICLE_TEXTURES - 1
	float gravityPull;                      // units/s² taken from the vertical speed; negative rises
	float magnetPull;                       // strength of the mutual pull of a magnet group
	float particleSize;                     // half-size of a particle of scale 1
	float sizeLoss;                         // scale lost per second (negative grows)
	float alphaLoss;                        // opacity lost per second
	float opacity[PARTICLES_PER_GROUP];
	float sizeFactor[PARTICLES_PER_GROUP];
	Point3D pos[PARTICLES_PER_GROUP];
	Vector3D vel[PARTICLES_PER_GROUP];      // units per second
	TriMeshData* mesh;                      // the group's drawing mesh
};

extern Pool* gParticleGroupPool;
extern ParticleGroupRecord gParticleGroups[PARTICLE_GROUP_POOL];
extern int32_t gParticleGroupGeneration;
extern GLuint gParticleTextureNames[NUM_PARTICLE_TEXTURES];
extern RenderModifiers gParticleRenderMods;
extern float gParticleMagnetCache[PARTICLES_PER_GROUP][PARTICLES_PER_GROUP];
extern bool gParticleGroupsInitialized;
extern bool gParticleTexturesLoaded;

// The routine that hurts the player when a particle touches it (the player's HurtPlayer); tests put an
// observer here.
using ParticleHurtPlayerCall = void (*)(ObjNode* attacker, float damage, bool ignoreInvincibility,
	bool setWorkingVelocity, bool knockback, float hurtTime);
extern ParticleHurtPlayerCall gParticleHurtPlayer;

// Makes whatever groups and textures don't exist yet (live groups survive a second call) and resets the
// shared render modifiers.
void InitParticleGroups();
// Frees whatever exists.
void FreeParticleGroups();

// A new group's id, or -1 when every group is in use. Fatal before InitParticleGroups.
int32_t NewParticleGroup(uint8_t type, uint8_t flags, float gravityPull, float magnetPull, float particleSize,
	float sizeLoss, float alphaLoss, uint8_t imageIndex);
// Adds one particle. Returns true when it was NOT added (stale id or full group): make a new group then.
// A negative id is fatal.
bool AddParticleToGroup(int32_t groupID, const Point3D* where, const Vector3D* delta, float scale, float alpha);
bool IsParticleGroupValid(int32_t groupID);

// Once per frame, in the move phase.
void MoveParticleGroups();
// Once per frame, in the scene draw: one mesh per group.
void DrawParticleGroup();

// Whether a live particle (opacity ≥ 0.4) of a group sharing a bit with flagMask (0: any group) is within
// 40 units of one of the node's collision boxes.
bool ParticleHitObject(ObjNode* node, uint16_t flagMask);

// A burst of water drops (trunc(size × 30) particles) and the splash sound at the given volume.
void SpawnSplash(float x, float y, float z, float size, float volume);
// An expanding, fading ring object; null when it could not be made.
ObjNode* SpawnRipple(float x, float y, float z, float scale);
