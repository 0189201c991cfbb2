// Host files and folders: FSSpecs with colon paths over one host volume, file and folder creation,
// the preferences folder, and aliases.
//
// Volume 0 is the only volume. Its directory IDs are absolute host folder paths, registered on first
// use: the position of a path in the directory table is its ID, and an ID keeps its meaning until exit.
// Entry 0 is the working directory at the time the volume was created.
#pragma once

#include "Toolbox/ToolboxTypes.h"

#include <filesystem>
#include <vector>

namespace Mirel {

// A file on a volume, which may not exist yet. `name` is a NUL-terminated UTF-8 name of at most
// 255 bytes (not a length-prefixed string).
struct FSSpec
{
	SInt16  vRefNum;
	SInt32  parID;
	char    name[256];
};

constexpr size_t FSSPEC_MAX_NAME_LENGTH = 255;

// Fork kinds of OpenFork.
constexpr int FORK_KIND_DATA = 0;
constexpr int FORK_KIND_RESOURCE = 1;

// The side file that holds a file's resource fork: the file's name plus this suffix.
constexpr const char* RESOURCE_FORK_SIDE_FILE_SUFFIX = ".rsrc";

class Volume
{
public:
	virtual ~Volume() = default;
	virtual OSErr FSMakeFSSpec(SInt32 dirID, const char* name, FSSpec* spec) = 0;
	virtual OSErr OpenFork(const FSSpec* spec, int forkKind, SInt8 permission, SInt16 refNum) = 0;
	virtual OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag) = 0;
	virtual OSErr FSpDelete(const FSSpec* spec) = 0;
	virtual OSErr DirCreate(SInt32 parentDirID, const char* name, SInt32* createdDirID) = 0;
	virtual OSErr ReplaceFile(const FSSpec* source, const FSSpec* target) = 0;
};

class HostVolume : public Volume
{
public:
	// Registers the current working directory as directory 0 (failure: filesystem_error "current_path()").
	explicit HostVolume(SInt16 vRefNum);

	OSErr FSMakeFSSpec(SInt32 dirID, const char* name, FSSpec* spec) override;
	OSErr OpenFork(const FSSpec* spec, int forkKind, SInt8 permission, SInt16 refNum) override;
	OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag) override;
	OSErr FSpDelete(const FSSpec* spec) override;
	OSErr DirCreate(SInt32 parentDirID, const char* name, SInt32* createdDirID) override;
	OSErr ReplaceFile(const FSSpec* source, const FSSpec* target) override;

	// ID of a folder, registering it when new. Warns on standard error when the path is an existing non-folder.
	SInt32 GetDirectoryID(const std::filesystem::path& path);

	// The folder of `dirID` joined with `name`, lexically normalised. An unknown ID throws std::runtime_error.
	std::filesystem::path GetPath(SInt32 dirID, const char* name) const;

	// The FSSpec of a host path on this volume.
	FSSpec ToFSSpec(const std::filesystem::path& path);

	SInt32 GetDirectoryCount() const { return SInt32(mDirectories.size()); }

private:
	SInt16                              mVRefNum;
	std::vector<std::filesystem::path>  mDirectories;   // index = directory ID
};

// ---- Public calls (a bad vRefNum, negative or not below the volume count, gives nsvErr) ----

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, const char* fileName, FSSpec* spec);
OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag);
OSErr FSpDelete(const FSSpec* spec);
OSErr DirCreate(SInt16 vRefNum, SInt32 parentDirID, const char* name, SInt32* createdDirID);
OSErr FindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, SInt16* foundVRefNum, SInt32* foundDirID);
OSErr ResolveAlias(const FSSpec* fromFile, Handle alias, FSSpec* target, Boolean* wasChanged);

// Puts the complete file `source` in the place of `target` in one step: the source's data is flushed
// to the disk, then the source is renamed over the target, which the host replaces atomically. Until
// that moment the old target stays intact; afterwards the source name is gone. Both specs must be on
// the same volume (else paramErr). Source missing: fnfErr. Host failure: ioErr (target untouched).
// This is how the player's own files are saved: write "name.tmp" completely, then replace "name".
OSErr FSpReplaceFile(const FSSpec* source, const FSSpec* target);

// ---- Calls used inside the layer and by start-up ----

std::filesystem::path GetPath(SInt32 dirID, const char* name);   // on volume 0
std::filesystem::path GetPath(const FSSpec* spec);               // on the FSSpec's volume
FSSpec ToFSSpec(const std::filesystem::path& hostPath);          // on volume 0

// The per-user folder for application data: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config (the home folder comes from the user database when HOME is unset). Empty when none.
std::filesystem::path GetUserPreferencesFolder();

// ---- The volume table ----

bool IsHostVolumeCreated();
void CreateHostVolume();                 // volume 0; done by InitToolboxLayer
Volume* GetVolume(SInt16 vRefNum);       // null for a bad vRefNum
HostVolume& GetHostVolume();             // volume 0; throws std::logic_error before InitToolboxLayer
SInt16 GetVolumeCount();

}  // namespace Mirel
