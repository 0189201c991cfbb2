// Basic types, result codes and constants of the Toolbox compatibility layer.
#pragma once

#include <cstdint>

namespace Mirel {

using SInt8 = int8_t;
using UInt8 = uint8_t;
using SInt16 = int16_t;
using UInt16 = uint16_t;
using SInt32 = int32_t;
using UInt32 = uint32_t;
using SInt64 = int64_t;
using UInt64 = uint64_t;
using Boolean = bool;

using Ptr = char*;          // address of a block's payload
using Handle = Ptr*;        // address of the master pointer that holds the payload's address
using Size = int32_t;       // signed byte count
using OSErr = int16_t;
using OSType = uint32_t;    // four-character code
using ResType = OSType;

struct UnsignedWide
{
	UInt32 hi;
	UInt32 lo;
};

// Four-character code from a four-letter string, read big-endian: FourCC("pref") == 0x70726566.
constexpr OSType FourCC(const char (&code)[5])
{
	return (OSType(uint8_t(code[0])) << 24) | (OSType(uint8_t(code[1])) << 16)
		| (OSType(uint8_t(code[2])) << 8) | OSType(uint8_t(code[3]));
}

// ---- Result codes ----
enum : OSErr
{
	noErr       = 0,
	unimpErr    = -4,    // feature not implemented (or a permission this layer does not support)
	nsvErr      = -35,   // no such volume
	ioErr       = -36,   // host I/O failure
	bdNamErr    = -37,   // bad name (a file stands where a folder was asked for)
	fnOpnErr    = -38,   // reference number valid but no fork open on it
	eofErr      = -39,   // end of fork reached
	tmfoErr     = -42,   // too many files open
	fnfErr      = -43,   // file not found
	dupFNErr    = -48,   // a file stands where a folder was expected
	paramErr    = -50,
	rfNumErr    = -51,   // bad reference number
	wrPermErr   = -61,   // fork not open for writing
	memFullErr  = -108,
};

// ---- Fork permissions ----
enum : SInt8
{
	fsCurPerm  = 0,
	fsRdPerm   = 1,
	fsWrPerm   = 2,
	fsRdWrPerm = 3,
};

// ---- Position modes of SetFPos ----
enum : SInt16
{
	fsAtMark    = 0,
	fsFromStart = 1,
	fsFromLEOF  = 2,
	fsFromMark  = 3,
};

// ---- FindFolder ----
constexpr SInt16 kOnSystemDisk = -32768;
constexpr OSType kPreferencesFolderType = FourCC("pref");
constexpr Boolean kCreateFolder = true;
constexpr Boolean kDontCreateFolder = false;

}  // namespace Mirel
