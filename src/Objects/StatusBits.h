// Object status bits: the flags an ObjNode carries in StatusBits, also read by the renderer through
// RenderModifiers::statusBits (the render-related bits have the same values in both places).

#pragma once

#include <cstdint>

constexpr uint32_t STATUS_BIT_GROUNDED = 0x1;
constexpr uint32_t STATUS_BIT_NEVERCULL = 0x4;
constexpr uint32_t STATUS_BIT_NOTSOLID = 0x8;
constexpr uint32_t STATUS_BIT_ANIMATED = 0x20;
constexpr uint32_t STATUS_BIT_HIDDEN = 0x40;
constexpr uint32_t STATUS_BIT_ENVMAP = 0x80;
constexpr uint32_t STATUS_BIT_HIDESHADOW = 0x100;
constexpr uint32_t STATUS_BIT_ALTROTORDER = 0x200;
constexpr uint32_t STATUS_BIT_CULLED = 0x400;
constexpr uint32_t STATUS_BIT_ADDITIVE = 0x800;
constexpr uint32_t STATUS_BIT_TERRAINCONTACT = 0x1000;
constexpr uint32_t STATUS_BIT_UNLIT = 0x2000;
constexpr uint32_t STATUS_BIT_FORCECULLTEST = 0x4000;
constexpr uint32_t STATUS_BIT_NOZWRITE = 0x20000;
constexpr uint32_t STATUS_BIT_FOGFREE = 0x40000;
constexpr uint32_t STATUS_BIT_DISTANCEFADE = 0x80000;
constexpr uint32_t STATUS_BIT_UNLINKED = 0x100000;
constexpr uint32_t STATUS_BIT_FOLLOWSPLINE = 0x200000;
constexpr uint32_t STATUS_BIT_CLONEDMESHES = 0x800000;
constexpr uint32_t STATUS_BIT_DOUBLESIDED = 0x1000000;
constexpr uint32_t STATUS_BIT_DOUBLESIDED_2PASS = 0x2000000;
constexpr uint32_t STATUS_BIT_SLOWED = 0x4000000;
