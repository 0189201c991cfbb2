// Scripted actors of the level intros and the win and lose scenes: each actor is a screen item (a model
// or a creature) with a simple motion, and a timeline of cues changes motions and animations at set
// times. The timeline only needs the screen items, so a scene can be stepped without a window.
//
// Invariants: at most MAX_SCENE_ACTORS actors and MAX_SCENE_CUES cues; an actor is hidden and still until
// its start time; a carried actor is placed after its carrier (carriers have lower indices); cues fire
// once each, in the order of their times.
#pragma once

#include "QD3D/QD3DMath.h"

#include <cmath>
#include <cstdint>

struct ScreenItem;

constexpr int MAX_SCENE_ACTORS = 24;
constexpr int MAX_SCENE_CUES = 48;
constexpr int SCENE_KEEP_ANIM = -1;   // a cue that leaves the animation as it is

enum SceneMotion : uint8_t
{
	kSceneMotion_Free = 0,    // velocity and gravity, optionally landing on a floor
	kSceneMotion_Carried,     // at its carrier's position plus an offset
	kSceneMotion_Orbit,       // round a centre, facing along its path
};

struct SceneActor
{
	ScreenItem* item;
	uint8_t motion;
	float startTime;          // seconds; hidden and still before
	Vector3D velocity;        // units per second
	float gravity;            // units per second², pulls the velocity down
	bool lands;               // stops on floorY when falling onto it
	float floorY;
	bool landed;
	float spin;               // heading change per second while airborne
	float restHeading;        // the heading a spinning actor settles to on landing
	int carrier;              // actor index, for kSceneMotion_Carried
	Point3D offset;
	Point3D centre;           // kSceneMotion_Orbit
	float radius;
	float angle;              // radians, position = centre + radius (cos, 0, sin)
	float angularSpeed;       // radians per second
	float animPhase;          // 0..1: where in its first animation a creature starts
	bool phaseApplied;
};

struct SceneCue
{
	float time;
	int actor;
	Vector3D velocity;
	float gravity;
	float spin;
	int anim;                 // SCENE_KEEP_ANIM or the creature's new animation
	float heading;            // NAN keeps the heading
	bool fired;
};

struct SceneTimeline
{
	float time;
	int numActors;
	SceneActor actors[MAX_SCENE_ACTORS];
	int numCues;
	SceneCue cues[MAX_SCENE_CUES];
};

extern SceneTimeline gSceneTimeline;

void Scene_Reset();
// A model of a model group or a creature; both start at the given time (0: at once).
SceneActor* Scene_AddModel(int group, int type, const Point3D& where, float scale, float startTime);
SceneActor* Scene_AddCreature(int skeletonType, int anim, const Point3D& where, float scale, float startTime);
int Scene_ActorIndex(const SceneActor* actor);
// At `time`: the actor takes this velocity, gravity and spin (and lands again if it lands), and the
// creature this animation.
void Scene_AddCue(float time, const SceneActor* actor, const Vector3D& velocity, float gravity, float spin,
	int anim = SCENE_KEEP_ANIM, float heading = NAN);
// Makes an actor ride on another (which must have been added before it).
void Scene_Carry(SceneActor* actor, const SceneActor* carrier, const Point3D& offset);
void Scene_Orbit(SceneActor* actor, const Point3D& centre, float radius, float angle, float angularSpeed);

// The heading that faces along (dx, dz) of the ground plane (heading 0 faces -z).
float Scene_HeadingAlong(float dx, float dz);

// Advances the timeline: fires the cues that are due, then moves every actor that has started.
void Scene_Step(float dt);
