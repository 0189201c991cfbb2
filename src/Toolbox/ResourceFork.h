// Resource forks: read-only access to typed, numbered resources kept in a file's resource fork.
//
// Each open resource file keeps its whole map in memory: resource type -> (resource ID -> entry), both
// levels ordered by key (types as unsigned 32-bit values, IDs as signed 16-bit values). Resource data
// is read from the fork's stream only when a resource is loaded. Open files form a chain in the order
// they were opened; a lookup searches the current file and then every file opened before it.
#pragma once

#include "Toolbox/ToolboxTypes.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

namespace Mirel {

constexpr OSErr resNotFound = -192;

// Every reference entry takes 12 bytes of the fork, so a map cannot honestly describe more references
// than the fork has room for; a map that does is refused like a truncated one, which keeps a damaged map
// (reference lists pointing at each other) from turning into an endless load.
constexpr uint32_t RESMAP_REFERENCE_SIZE = 12;
constexpr uint32_t RESFORK_HEADER_RESERVED = 240;
constexpr uint32_t RESFORK_EXPECTED_DATA_OFFSET = 256;
constexpr uint8_t RESATTR_COMPRESSED = 0x01;

struct ResourceEntry
{
	int16_t			refNum = 0;			// file the resource lives in
	uint32_t		type = 0;
	int16_t			id = 0;
	uint8_t			flags = 0;			// attribute byte from the map
	uint32_t		size = 0;			// bytes of data
	int64_t			dataPosition = 0;	// absolute stream position of the first data byte
	std::string		name;				// empty when the resource has none
};

using ResourceIDMap = std::map<int16_t, ResourceEntry>;
using ResourceTypeMap = std::map<uint32_t, ResourceIDMap>;

// Reads a fork's header and map from the stream, whose current position is the start of the fork.
// Throws std::runtime_error "FSpOpenResFile: Unexpected data offset" / "FSpOpenResFile: Compressed
// resources not supported yet", and std::out_of_range "Read past end of stream!" for a truncated fork.
ResourceTypeMap ReadResourceMap(std::istream& stream, int16_t refNum);

// ---- The resource-file chain ----

struct FSSpec;

// Opens the resource fork of a file (its ".rsrc" side file) and reads its map; the file becomes the
// current resource file. Returns the reference number, or -1 with ResError() set to the open error.
SInt16 FSpOpenResFile(const FSSpec* spec, SInt8 permission);
SInt16 OpenResFile(const char* name);	// name relative to volume 0, directory 0, read-only

void UseResFile(SInt16 refNum);
SInt16 CurResFile();
void CloseResFile(SInt16 refNum);

// Searches the current file, then every file opened before it. Null with ResError() == resNotFound
// when no open file has the resource.
Handle GetResource(ResType type, SInt16 id);
void ReleaseResource(Handle resource);
void DetachResource(Handle resource);
OSErr ResError();

// Indexed access to the current file only (indices from 1).
SInt16 Count1Resources(ResType type);
SInt16 Count1Types();
void Get1IndType(ResType* type, SInt16 index);
Handle Get1IndResource(ResType type, SInt16 index);

// Name goes into a 256-byte buffer as a zero-terminated string. Any out pointer may be null.
void GetResInfo(Handle resource, SInt16* id, ResType* type, char* name);

// The attribute byte of a loaded resource; ResError() == resNotFound and 0 for a handle not loaded
// from a resource file.
SInt16 GetResAttrs(Handle resource);

}
