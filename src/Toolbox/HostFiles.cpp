// Host files and folders: FSSpecs with colon paths over one host volume, file and folder creation,
// the preferences folder, and aliases.
//
// Invariants:
// - gVolumes[i] has vRefNum i; after InitToolboxLayer it holds exactly one HostVolume.
// - A HostVolume's directory table only grows; an ID never changes its path.

#include "Toolbox/HostFiles.h"

#include "Toolbox/Memory.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Mirel {

namespace {

std::vector<std::unique_ptr<Volume>> gVolumes;

// Host queries that report host errors as filesystem errors named after the query.
fs::file_status Status(const fs::path& path)
{
	std::error_code error;
	fs::file_status status = fs::status(path, error);
	if (error && status.type() != fs::file_type::not_found)
		throw fs::filesystem_error("status", path, error);
	return status;
}

bool Exists(const fs::path& path)
{
	std::error_code error;
	bool exists = fs::exists(path, error);
	if (error)
		throw fs::filesystem_error("exists", path, error);
	return exists;
}

bool IsRegularFile(const fs::path& path)
{
	return fs::is_regular_file(Status(path));
}

// A path as standard error shows it: in double quotes, with quotes and backslashes escaped.
std::string Quoted(const fs::path& path)
{
	std::string text = "\"";
	for (char c : path.string())
	{
		if (c == '"' || c == '\\')
			text += '\\';
		text += c;
	}
	return text + "\"";
}

void CopyName(FSSpec* spec, const std::string& name)
{
	size_t length = std::min(name.size(), FSSPEC_MAX_NAME_LENGTH);
	std::memcpy(spec->name, name.data(), length);
	spec->name[length] = '\0';
}

std::string SpecName(const FSSpec* spec)
{
	return std::string(spec->name, strnlen(spec->name, sizeof(spec->name)));
}

// A lexically normal path without a trailing separator ("/a/b/" → "/a/b"), so the same folder
// always has the same spelling in the directory table.
fs::path CleanPath(const fs::path& path)
{
	fs::path clean = path.lexically_normal();
	if (!clean.has_filename() && clean.has_relative_path())
		clean = clean.parent_path();
	return clean;
}

// fsync a file or folder by path; best effort for folders, whose sync some hosts refuse.
bool SyncToDisk(const fs::path& path, bool isDirectory)
{
	int fd = ::open(path.c_str(), isDirectory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
	if (fd < 0)
		return false;
	bool ok = ::fsync(fd) == 0;
	::close(fd);
	return ok;
}

}  // namespace

//---------------------------------------------------------------------------------------------
// HostVolume
//---------------------------------------------------------------------------------------------

HostVolume::HostVolume(SInt16 vRefNum)
	: mVRefNum(vRefNum)
{
	std::error_code error;
	fs::path workingDirectory = fs::current_path(error);
	if (error)
		throw fs::filesystem_error("current_path()", error);
	mDirectories.push_back(workingDirectory);
}

//
// GetDirectoryID
//
SInt32 HostVolume::GetDirectoryID(const fs::path& path)
{
	fs::file_status status = Status(path);
	if (fs::exists(status) && !fs::is_directory(status))
		std::cerr << "Warning: GetDirectoryID should only be used on directories! " << Quoted(path) << "\n";

	for (size_t i = 0; i < mDirectories.size(); i++)
		if (mDirectories[i] == path)
			return SInt32(i);

	mDirectories.push_back(path);
	return SInt32(mDirectories.size() - 1);
}

//
// GetPath
//
fs::path HostVolume::GetPath(SInt32 dirID, const char* name) const
{
	if (dirID < 0 || size_t(dirID) >= mDirectories.size())
		throw std::runtime_error("HostVolume::GetPath: directory ID not registered.");
	return (mDirectories[size_t(dirID)] / fs::path(name ? name : "")).lexically_normal();
}

//
// ToFSSpec
//
FSSpec HostVolume::ToFSSpec(const fs::path& path)
{
	fs::path clean = CleanPath(fs::absolute(path));
	FSSpec spec{};
	spec.vRefNum = mVRefNum;
	spec.parID = GetDirectoryID(clean.parent_path());
	CopyName(&spec, clean.filename().string());
	return spec;
}

//
// FSMakeFSSpec: walks a colon path from a registered folder. A leading colon is ignored, an empty
// part ("::") climbs to the parent, a trailing colon ends the walk. The last part also counts as found
// when only its resource-fork side file exists.
//
OSErr HostVolume::FSMakeFSSpec(SInt32 dirID, const char* name, FSSpec* spec)
{
	if (dirID < 0 || size_t(dirID) >= mDirectories.size())
		throw std::runtime_error("HostVolume::FSMakeFSSpec: directory ID not registered.");
	if (!spec)
		return paramErr;

	fs::path path = mDirectories[size_t(dirID)];
	bool found = Exists(path);

	std::string_view rest = name ? name : "";
	if (!rest.empty() && rest.front() == ':')
		rest.remove_prefix(1);

	size_t start = 0;
	while (start < rest.size())
	{
		size_t colon = rest.find(':', start);
		std::string_view part = rest.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
		size_t next = colon == std::string_view::npos ? rest.size() : colon + 1;
		bool isLast = next >= rest.size();

		if (part.empty())
		{
			path = path.parent_path();
		}
		else
		{
			fs::path candidate = path / fs::path(std::string(part));
			bool result = false;
			if (Exists(path))
			{
				if (Exists(candidate))
					result = true;
				else if (isLast && IsRegularFile(fs::path(candidate) += RESOURCE_FORK_SIDE_FILE_SUFFIX))
					result = true;
			}
			path = candidate;
			found = result;
		}
		start = next;
	}

	path = CleanPath(path);
	spec->vRefNum = mVRefNum;
	spec->parID = GetDirectoryID(path.parent_path());
	CopyName(spec, path.filename().string());

	return found ? noErr : fnfErr;
}

//
// FSpCreate: an empty file (an existing one is truncated). Creator, type and script have no host
// meaning. A file that cannot be made is reported, not passed off as created.
//
OSErr HostVolume::FSpCreate(const FSSpec* spec, OSType, OSType, SInt16)
{
	std::ofstream file(GetPath(spec->parID, SpecName(spec).c_str()), std::ios::binary | std::ios::trunc);
	return file.is_open() ? noErr : ioErr;
}

//
// FSpDelete
//
OSErr HostVolume::FSpDelete(const FSSpec* spec)
{
	fs::path path = GetPath(spec->parID, SpecName(spec).c_str());
	std::error_code error;
	bool removed = fs::remove(path, error);
	if (error)
		throw fs::filesystem_error("remove", path, error);
	return removed ? noErr : fnfErr;
}

//
// DirCreate
//
OSErr HostVolume::DirCreate(SInt32 parentDirID, const char* name, SInt32* createdDirID)
{
	try
	{
		fs::path path = GetPath(parentDirID, name);
		fs::file_status status = Status(path);

		if (!fs::exists(status))
		{
			std::error_code error;
			fs::create_directory(path, error);
			if (error)
				throw fs::filesystem_error("create_directory", path, error);
			if (createdDirID)
				*createdDirID = GetDirectoryID(path);
			return noErr;
		}

		if (fs::is_directory(status))
			return noErr;

		std::cerr << "DirCreate" << ": a file with the same name already exists:" << Quoted(path) << "\n";
		return bdNamErr;
	}
	catch (const std::exception& e)
	{
		std::cerr << "DirCreate" << " threw " << e.what() << "\n";
		return ioErr;
	}
}

//
// ReplaceFile
//
OSErr HostVolume::ReplaceFile(const FSSpec* source, const FSSpec* target)
{
	fs::path from = GetPath(source->parID, SpecName(source).c_str());
	fs::path to = GetPath(target->parID, SpecName(target).c_str());

	if (!IsRegularFile(from))
		return fnfErr;

	// The data must be on the disk before the name points at it, or a crash could leave an empty file.
	if (!SyncToDisk(from, false))
	{
		std::cerr << "FSpReplaceFile: couldn't flush " << Quoted(from) << "\n";
		return ioErr;
	}

	std::error_code error;
	fs::rename(from, to, error);
	if (error)
	{
		std::cerr << "FSpReplaceFile: couldn't rename " << Quoted(from) << " to " << Quoted(to) << ": "
			<< error.message() << "\n";
		return ioErr;
	}

	SyncToDisk(to.parent_path(), true);
	return noErr;
}

//---------------------------------------------------------------------------------------------
// The volume table
//---------------------------------------------------------------------------------------------

bool IsHostVolumeCreated()
{
	return !gVolumes.empty();
}

void CreateHostVolume()
{
	if (!gVolumes.empty())
		throw std::logic_error("CreateHostVolume: the host volume already exists");
	gVolumes.push_back(std::make_unique<HostVolume>(SInt16(0)));
}

Volume* GetVolume(SInt16 vRefNum)
{
	if (vRefNum < 0 || size_t(vRefNum) >= gVolumes.size())
		return nullptr;
	return gVolumes[size_t(vRefNum)].get();
}

HostVolume& GetHostVolume()
{
	if (gVolumes.empty())
		throw std::logic_error("GetHostVolume: the Toolbox layer is not initialised");
	return static_cast<HostVolume&>(*gVolumes[0]);
}

SInt16 GetVolumeCount()
{
	return SInt16(gVolumes.size());
}

//---------------------------------------------------------------------------------------------
// Public calls
//---------------------------------------------------------------------------------------------

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, const char* fileName, FSSpec* spec)
{
	Volume* volume = GetVolume(vRefNum);
	if (!volume)
		return nsvErr;
	return volume->FSMakeFSSpec(dirID, fileName, spec);
}

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag)
{
	if (!spec)
		return paramErr;
	Volume* volume = GetVolume(spec->vRefNum);
	if (!volume)
		return nsvErr;
	return volume->FSpCreate(spec, creator, fileType, scriptTag);
}

OSErr FSpDelete(const FSSpec* spec)
{
	if (!spec)
		return paramErr;
	Volume* volume = GetVolume(spec->vRefNum);
	if (!volume)
		return nsvErr;
	return volume->FSpDelete(spec);
}

OSErr DirCreate(SInt16 vRefNum, SInt32 parentDirID, const char* name, SInt32* createdDirID)
{
	Volume* volume = GetVolume(vRefNum);
	if (!volume)
		return nsvErr;
	return volume->DirCreate(parentDirID, name, createdDirID);
}

OSErr FSpReplaceFile(const FSSpec* source, const FSSpec* target)
{
	if (!source || !target)
		return paramErr;
	Volume* volume = GetVolume(source->vRefNum);
	if (!volume || !GetVolume(target->vRefNum))
		return nsvErr;
	if (source->vRefNum != target->vRefNum)
		return paramErr;
	return volume->ReplaceFile(source, target);
}

//
// GetUserPreferencesFolder
//
fs::path GetUserPreferencesFolder()
{
	const char* configHome = std::getenv("XDG_CONFIG_HOME");
	if (configHome && configHome[0] && fs::path(configHome).is_absolute())
		return fs::path(configHome);

	const char* home = std::getenv("HOME");
	if (!home || !home[0])
	{
		const passwd* user = ::getpwuid(::getuid());
		home = user ? user->pw_dir : nullptr;
	}
	if (!home || !home[0])
		return {};
	return fs::path(home) / ".config";
}

//
// FindFolder: only the preferences folder on the system disk.
//
OSErr FindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, SInt16* foundVRefNum, SInt32* foundDirID)
{
	if (vRefNum != kOnSystemDisk)
		throw std::runtime_error("FindFolder only supports kOnSystemDisk");
	if (folderType != kPreferencesFolderType)
		return fnfErr;

	fs::path path = GetUserPreferencesFolder();
	if (path.empty())
		return fnfErr;
	path = CleanPath(fs::absolute(path));

	fs::file_status status = Status(path);
	if (fs::exists(status) && !fs::is_directory(status))
		return dupFNErr;
	if (!fs::exists(status) && createFolder)
	{
		std::error_code error;
		fs::create_directories(path, error);
		if (error)
			throw fs::filesystem_error("create_directories", path, error);
	}

	SInt32 dirID = GetHostVolume().GetDirectoryID(path);
	if (foundVRefNum)
		*foundVRefNum = 0;
	if (foundDirID)
		*foundDirID = dirID;
	return noErr;
}

//
// ResolveAlias: a minimal alias record that names a file beside `fromFile`.
//
OSErr ResolveAlias(const FSSpec* fromFile, Handle alias, FSSpec* target, Boolean* wasChanged)
{
	constexpr Size ALIAS_RECORD_SIZE = 114;
	constexpr size_t ALIAS_SIZE_FIELD = 4;
	constexpr size_t ALIAS_VERSION_FIELD = 6;
	constexpr size_t ALIAS_KIND_FIELD = 8;
	constexpr size_t ALIAS_FILE_NAME_FIELD = 50;
	constexpr size_t ALIAS_FILE_NAME_WIDTH = 63;

	if (wasChanged)
		*wasChanged = false;
	if (!fromFile || !alias || !*alias || !target)
		return paramErr;

	Size size = GetHandleSize(alias);
	if (size < ALIAS_RECORD_SIZE)
	{
		std::cerr << "unexpected size of alias: " << size << "\n";
		return unimpErr;
	}

	const unsigned char* record = reinterpret_cast<const unsigned char*>(*alias);
	auto read16 = [record](size_t at) { return unsigned((record[at] << 8) | record[at + 1]); };

	if (read16(ALIAS_SIZE_FIELD) != unsigned(size))
	{
		std::cerr << "unexpected size field in alias\n";
		return unimpErr;
	}
	if (read16(ALIAS_VERSION_FIELD) != 2)
	{
		std::cerr << "unexpected alias version number\n";
		return unimpErr;
	}
	unsigned kind = read16(ALIAS_KIND_FIELD);
	if (kind >= 3)
	{
		std::cerr << "unsupported alias kind " << kind << "\n";
		return unimpErr;
	}

	// The length byte may claim more than its 63-byte field holds; the name never reaches past it.
	size_t nameLength = std::min<size_t>(record[ALIAS_FILE_NAME_FIELD], ALIAS_FILE_NAME_WIDTH);
	std::string name(reinterpret_cast<const char*>(record + ALIAS_FILE_NAME_FIELD + 1), nameLength);
	name = name.substr(0, strnlen(name.c_str(), name.size()));
	return FSMakeFSSpec(fromFile->vRefNum, fromFile->parID, name.c_str(), target);
}

//---------------------------------------------------------------------------------------------
// Calls used inside the layer and by start-up
//---------------------------------------------------------------------------------------------

fs::path GetPath(SInt32 dirID, const char* name)
{
	return GetHostVolume().GetPath(dirID, name);
}

fs::path GetPath(const FSSpec* spec)
{
	Volume* volume = GetVolume(spec->vRefNum);
	if (!volume)
		throw std::runtime_error("GetPath: no such volume");
	return static_cast<HostVolume*>(volume)->GetPath(spec->parID, SpecName(spec).c_str());
}

FSSpec ToFSSpec(const fs::path& hostPath)
{
	return GetHostVolume().ToFSSpec(hostPath);
}

}  // namespace Mirel
