// Scripted actors of the transition scenes: their timeline of cues and their motions.
#include "Screens/SceneActors.h"

#include "Objects/ObjNode.h"
#include "Screens/ScreenFramework.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"

#include <cmath>

SceneTimeline gSceneTimeline;

namespace {

SceneActor* NewActor(ScreenItem* item, const Point3D& where, float startTime)
{
	SceneTimeline& s = gSceneTimeline;
	// Actors are appended in order and not removed until Scene_Reset; cues and carriers refer to
	// actors by this index.
	GAME_ASSERT_MESSAGE(s.numActors < MAX_SCENE_ACTORS, "too many scene actors");
	SceneActor& actor = s.actors[s.numActors++];
	// Zeroing clears every motion field, so a new actor is free and not landing, with no spin and
	// no animation phase.
	actor = {};
	actor.item = item;
	actor.motion = kSceneMotion_Free;
	actor.startTime = startTime;
	actor.carrier = -1;
	// The floor used for landing is the actor's starting height.
	actor.floorY = where.y;
	actor.restHeading = 0;
	// An actor that starts later stays hidden until Scene_Step reaches its start time; one
	// starting at 0 shows at once.
	item->hidden = startTime > 0;
	return &actor;
}

void FireCue(SceneCue& cue)
{
	SceneActor& actor = gSceneTimeline.actors[cue.actor];
	actor.velocity = cue.velocity;
	actor.gravity = cue.gravity;
	actor.spin = cue.spin;
	// Clearing landed lets a cue relaunch an actor that had come to rest.
	actor.landed = false;
	if (!std::isnan(cue.heading))
		actor.item->heading = cue.heading;
	// For creatures, the item's type field holds the animation, and SyncScreenItems blends to it.
	if (cue.anim != SCENE_KEEP_ANIM)
		actor.item->type = int16_t(cue.anim);
	cue.fired = true;
}

// A creature that should not start at the beginning of its animation gets its clock moved once its
// renderer object exists.
void ApplyAnimPhase(SceneActor& actor)
{
	// This is retried on every step until the creature's object and skeleton exist, then applied
	// only once. For example, a phase of 0.25 on a 2-second animation sets the clock to 0.5.
	if (actor.phaseApplied || actor.animPhase <= 0)
		return;
	ObjNode* node = actor.item->node;
	if (!node || !node->Skeleton)
		return;
	node->Skeleton->animClock = actor.animPhase * node->Skeleton->animLength;
	actor.phaseApplied = true;
}

void MoveFree(SceneActor& actor, float dt)
{
	Point3D& p = actor.item->position;
	if (actor.landed)
		return;
	// Gravity changes the velocity before the position moves. From rest with gravity 100 and dt
	// 0.1, vy becomes -10 and y drops by 1.
	actor.velocity.y -= actor.gravity * dt;
	p.x += actor.velocity.x * dt;
	p.y += actor.velocity.y * dt;
	p.z += actor.velocity.z * dt;
	actor.item->heading += actor.spin * dt;
	// Landing is only tested while falling, so an actor launched upward from the floor can leave
	// it. On touching down it snaps to the floor and stops, and a spinning actor settles to
	// restHeading.
	if (actor.lands && actor.velocity.y < 0 && p.y <= actor.floorY)
	{
		p.y = actor.floorY;
		actor.velocity = {0, 0, 0};
		if (actor.spin != 0)
			actor.item->heading = actor.restHeading;
		actor.spin = 0;
		actor.landed = true;
	}
}

}  // namespace

void Scene_Reset() { gSceneTimeline = {}; }

// Heading 0 faces -z: a direction of (0, -1) gives 0, and (1, 0) gives -pi/2.
float Scene_HeadingAlong(float dx, float dz) { return std::atan2(-dx, -dz); }

SceneActor* Scene_AddModel(int group, int type, const Point3D& where, float scale, float startTime)
{
	return NewActor(Screen_AddModel(group, type, where, scale, 0), where, startTime);
}

SceneActor* Scene_AddCreature(int skeletonType, int anim, const Point3D& where, float scale, float startTime)
{
	return NewActor(Screen_AddSkeleton(skeletonType, anim, where, scale, 0), where, startTime);
}

// This is only valid for pointers into gSceneTimeline.actors.
int Scene_ActorIndex(const SceneActor* actor) { return int(actor - gSceneTimeline.actors); }

void Scene_AddCue(float time, const SceneActor* actor, const Vector3D& velocity, float gravity, float spin, int anim,
	float heading)
{
	SceneTimeline& s = gSceneTimeline;
	GAME_ASSERT_MESSAGE(s.numCues < MAX_SCENE_CUES, "too many scene cues");
	s.cues[s.numCues++] = {time, Scene_ActorIndex(actor), velocity, gravity, spin, anim, heading, false};
}

void Scene_Carry(SceneActor* actor, const SceneActor* carrier, const Point3D& offset)
{
	// Scene_Step moves actors in index order, so the carrier must already have moved this step
	// when the rider copies its position.
	GAME_ASSERT(Scene_ActorIndex(carrier) < Scene_ActorIndex(actor));
	actor->motion = kSceneMotion_Carried;
	actor->carrier = Scene_ActorIndex(carrier);
	actor->offset = offset;
}

void Scene_Orbit(SceneActor* actor, const Point3D& centre, float radius, float angle, float angularSpeed)
{
	actor->motion = kSceneMotion_Orbit;
	actor->centre = centre;
	actor->radius = radius;
	actor->angle = angle;
	actor->angularSpeed = angularSpeed;
	// The actor is placed on the circle at once, so its position is right before the first step.
	actor->item->position = {centre.x + radius * std::cos(angle), centre.y, centre.z + radius * std::sin(angle)};
}

void Scene_Step(float dt)
{
	SceneTimeline& s = gSceneTimeline;
	s.time += dt;

	// Cues in time order, so that two cues of one actor apply in their order.
	for (;;)
	{
		SceneCue* next = nullptr;
		// Each pass picks the earliest unfired cue that is due. Equal times fire in the order they
		// were added, since only a strictly earlier time replaces the current choice.
		for (int i = 0; i < s.numCues; i++)
			if (!s.cues[i].fired && s.cues[i].time <= s.time && (!next || s.cues[i].time < next->time))
				next = &s.cues[i];
		if (!next)
			break;
		FireCue(*next);
	}

	for (int i = 0; i < s.numActors; i++)
	{
		SceneActor& actor = s.actors[i];
		// Cues may already have set an unstarted actor's motion, but the actor stays hidden and
		// still until its start time.
		if (s.time < actor.startTime)
			continue;
		actor.item->hidden = false;
		ApplyAnimPhase(actor);
		switch (actor.motion)
		{
			case kSceneMotion_Carried:
			{
				const Point3D& c = s.actors[actor.carrier].item->position;
				actor.item->position = {c.x + actor.offset.x, c.y + actor.offset.y, c.z + actor.offset.z};
				// A rider shows only while its carrier does.
				actor.item->hidden = s.actors[actor.carrier].item->hidden;
				break;
			}
			case kSceneMotion_Orbit:
			{
				actor.angle += actor.angularSpeed * dt;
				const float c = std::cos(actor.angle), sn = std::sin(actor.angle);
				actor.item->position = {actor.centre.x + actor.radius * c, actor.centre.y, actor.centre.z + actor.radius * sn};
				// The heading follows the tangent (-sin, cos), reversed for a negative speed. At
				// angle 0 with a positive speed, the actor faces +z, which is heading pi.
				const float dir = actor.angularSpeed >= 0 ? 1.0f : -1.0f;
				actor.item->heading = Scene_HeadingAlong(-sn * dir, c * dir);
				break;
			}
			default:
				MoveFree(actor, dt);
				break;
		}
	}
}
