// Writer for skeleton types: the ".skeleton" resource fork (in its AppleDouble side file) and the reference
// model ".3dmf" beside it, exactly as the game's skeleton loader reads them.
//
// Typical use (a two-joint arm with one animation):
//
//   SkeletonFileContent sk;
//   sk.joints = {{"Shoulder", -1, {0, 0, 0}}, {"Elbow", 0, {10, 0, 0}}};
//   ThreeDMFMesh& mesh = sk.model.models.emplace_back().meshes.emplace_back();
//   mesh.points = {...}; mesh.normals = {...}; mesh.triangles = {...};      // the rest pose; normals required
//   sk.jointOfPoint = [](const Point3D& p) { return p.x < 9 ? 0 : 1; };     // or fill sk.vertexJoints
//   SkeletonAnimContent& wave = sk.animations.emplace_back();
//   wave.name = "Wave";
//   wave.keyframes = {{Key(0, {0, 0, 0}), Key(30, {0, 0, 0}, {0, 0, 1.2f})},  // joint 0
//                     {Key(0, {10, 0, 0})}};                                  // joint 1
//   wave.events = {{30, kAnimEventLoop, 0}};
//   WriteSkeletonFiles("Data/Skeletons", "Arm", sk);   // Arm.skeleton.rsrc and Arm.3dmf
//
// Joint positions: restPosition is the joint's position in the rest pose in model space; a keyframe's position
// is relative to the parent joint (so a rest-pose keyframe of joint j has restPosition[j] - restPosition[parent]).
// Every decomposed point of the model is bound to one joint and stored relative to that joint's rest position.
//
// The writer decomposes the model with the game's own routine (after reading the written model back with the
// game's 3DMF reader), so the point and normal numbering always matches what the loader computes. Content that
// the loader would refuse (too many joints, animations, events or keyframes, joint 0 not the root, a point bound
// to two joints, a mesh without normals, ...) throws std::invalid_argument naming the problem.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Skeleton/SkeletonAnim.h"
#include "lib/AppleDoubleWriter.h"
#include "lib/ThreeDMFWriter.h"

struct SkeletonJointContent
{
	std::string name;                 // up to 31 bytes are stored (the game does not keep names)
	int parent = -1;                  // -1 for the root; joint 0 must be the root
	Point3D restPosition{0, 0, 0};    // model space, rest pose
};

struct SkeletonAnimContent
{
	std::string name;                                  // up to 32 bytes are stored
	std::vector<AnimEvent> events;                     // time order; at most MAX_EVENTS_PER_ANIM
	std::vector<std::vector<JointKeyframe>> keyframes; // [joint] -> time-ordered keys (at most MAX_KEYFRAMES);
	                                                   // joints past the end of the list get none
};

struct SkeletonFileContent
{
	std::vector<SkeletonJointContent> joints;          // 1..MAX_JOINTS
	std::vector<SkeletonAnimContent> animations;       // 1..MAX_ANIMATIONS
	ThreeDMFContent model;                             // reference model, rest pose; every mesh needs normals
	// The joint that moves each vertex: [mesh, in file order][vertex]. When empty, jointOfPoint decides by
	// position. Vertices that share a position (within the loader's tolerance) must share a joint.
	std::vector<std::vector<int>> vertexJoints;
	std::function<int(const Point3D&)> jointOfPoint;
};

// A keyframe in one line: time in ticks, position relative to the parent, rotation (radians), scale, easing.
JointKeyframe SkeletonKey(int time, Point3D position, Vector3D rotation = {0, 0, 0}, Vector3D scale = {1, 1, 1},
	int easing = kKeyframeEasing_Linear);

// The reference model file image (what WriteSkeletonFiles writes as <name>.3dmf).
ByteVector BuildSkeletonModel(const SkeletonFileContent& content);

// The .skeleton resources ('Hedr', 'Bone', 'BonP', 'BonN', 'RelP', 'AnHd', 'Evnt', 'NumK', 'KeyF'). Tests may
// alter the returned builder's items before building the fork, to make damaged files.
ResourceForkBuilder BuildSkeletonResources(const SkeletonFileContent& content);

// Writes <folder>/<baseName>.skeleton.rsrc (the skeleton file exists only as its side file) and
// <folder>/<baseName>.3dmf, creating the folder. Throws std::invalid_argument for bad content and
// std::runtime_error when a file cannot be written.
void WriteSkeletonFiles(const std::filesystem::path& folder, const std::string& baseName,
	const SkeletonFileContent& content);
