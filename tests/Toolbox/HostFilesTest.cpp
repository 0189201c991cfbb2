// Colon paths over the host volume, file and folder creation, the preferences folder, aliases.
#include "Toolbox/HostFiles.h"
#include "Toolbox/Memory.h"
#include "Toolbox/ToolboxLayer.h"

#include "Toolbox/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

using namespace Mirel;
namespace fs = std::filesystem;

namespace {

// Each test registers its own scratch folder. Make resolves names relative to that folder on
// volume 0.
class HostFiles : public testing::Test
{
protected:
	void SetUp() override
	{
		InitToolboxLayer();
		dirID = GetHostVolume().GetDirectoryID(scratch.Path());
	}

	OSErr Make(const char* name, FSSpec* spec) { return FSMakeFSSpec(0, dirID, name, spec); }

	fs::path PathOf(const FSSpec& spec) { return GetPath(&spec); }

	ScratchFolder scratch;
	SInt32 dirID = -1;
};

TEST_F(HostFiles, ColonPathsResolveInsideTheVolume)
{
	scratch.WriteFile("Audio/MenuSong.aiff", "x");
	scratch.WriteFile("Top.txt", "x");

	FSSpec withColon{}, withoutColon{};
	ASSERT_EQ(Make(":Audio:MenuSong.aiff", &withColon), noErr);
	// A relative path may omit the leading colon, and both forms resolve to the same folder ID.
	// The spec's name is the last path component.
	ASSERT_EQ(Make("Audio:MenuSong.aiff", &withoutColon), noErr);
	EXPECT_EQ(withColon.vRefNum, 0);
	EXPECT_EQ(withColon.parID, withoutColon.parID);
	EXPECT_STREQ(withColon.name, "MenuSong.aiff");
	EXPECT_EQ(PathOf(withColon), scratch / "Audio/MenuSong.aiff");

	// "::" climbs to the parent; a trailing colon ends the walk.
	FSSpec up{};
	// Each extra colon climbs one folder. A trailing colon ends the walk and names the folder
	// itself, with its parent's ID.
	EXPECT_EQ(Make(":Audio::Top.txt", &up), noErr);
	EXPECT_EQ(PathOf(up), scratch / "Top.txt");
	FSSpec folder{};
	EXPECT_EQ(Make(":Audio:", &folder), noErr);
	EXPECT_STREQ(folder.name, "Audio");
	EXPECT_EQ(folder.parID, dirID);

	// The same folder always gets the same directory ID.
	FSSpec again{};
	ASSERT_EQ(Make(":Audio:MenuSong.aiff", &again), noErr);
	EXPECT_EQ(again.parID, withColon.parID);
	EXPECT_EQ(GetHostVolume().GetDirectoryID(scratch / "Audio"), withColon.parID);

	// A spec of a folder made from its own ID and an empty name names the folder itself.
	FSSpec self{};
	// An empty name with a folder's own ID names that folder.
	EXPECT_EQ(FSMakeFSSpec(0, withColon.parID, "", &self), noErr);
	EXPECT_EQ(PathOf(self), scratch / "Audio");
}

TEST_F(HostFiles, MissingFileIsFilledInAndCanBeCreated)
{
	FSSpec spec{};
	// A missing file still gets a filled spec, parent ID and name included, so it can be passed to
	// FSpCreate.
	EXPECT_EQ(Make(":Prefs", &spec), fnfErr);
	EXPECT_EQ(spec.parID, dirID);
	EXPECT_STREQ(spec.name, "Prefs");
	EXPECT_EQ(FSpCreate(&spec, FourCC("Vrdl"), FourCC("Pref"), 0), noErr);
	EXPECT_TRUE(fs::is_regular_file(scratch / "Prefs"));
	EXPECT_EQ(Make(":Prefs", &spec), noErr);

	// A file that cannot be created is reported.
	FSSpec inMissingFolder{};
	EXPECT_EQ(Make(":NoFolder:File", &inMissingFolder), fnfErr);
	// The folder doesn't exist, so the host can't create the file, and the result is ioErr.
	EXPECT_EQ(FSpCreate(&inMissingFolder, 0, 0, 0), ioErr);

	// FSpCreate truncates an existing file.
	scratch.WriteFile("Old", "contents");
	FSSpec old{};
	ASSERT_EQ(Make(":Old", &old), noErr);
	// FSpCreate on an existing file empties it.
	EXPECT_EQ(FSpCreate(&old, 0, 0, 0), noErr);
	EXPECT_EQ(fs::file_size(scratch / "Old"), 0u);
}

TEST_F(HostFiles, SideFileCountsOnlyForTheLastPart)
{
	scratch.WriteFile("Terrain/Lawn.ter.rsrc", "side");
	scratch.WriteFile("Skeletons.rsrc", "side");

	FSSpec spec{};
	// A side file "<name>.rsrc" makes the name count as present, but only for the last component
	// of the path.
	EXPECT_EQ(Make(":Terrain:Lawn.ter", &spec), noErr);
	EXPECT_STREQ(spec.name, "Lawn.ter");
	EXPECT_EQ(Make(":Skeletons:DoodleBug.3dmf", &spec), fnfErr) << "a side file does not stand for a folder";
	EXPECT_EQ(Make(":Missing:Lawn.ter", &spec), fnfErr);
	// Even when a folder on the way is missing, the spec still maps to the host path the name
	// would have.
	EXPECT_EQ(PathOf(spec), scratch / "Missing/Lawn.ter");
	EXPECT_EQ(Make(":Terrain:Pond.ter", &spec), fnfErr);
}

TEST_F(HostFiles, BadVolumesAndDirectoryIDs)
{
	FSSpec spec{};
	// Only volume 0 is accepted, so 1, −1, 3 and 7 are all nsvErr.
	EXPECT_EQ(FSMakeFSSpec(1, dirID, ":x", &spec), nsvErr);
	EXPECT_EQ(FSMakeFSSpec(-1, dirID, ":x", &spec), nsvErr);
	spec.vRefNum = 3;
	EXPECT_EQ(FSpCreate(&spec, 0, 0, 0), nsvErr);
	EXPECT_EQ(FSpDelete(&spec), nsvErr);
	EXPECT_EQ(DirCreate(7, dirID, "x", nullptr), nsvErr);

	// Registered IDs run below GetDirectoryCount, so −1 and the count itself throw instead of
	// returning an error code.
	for (SInt32 badID : {-1, GetHostVolume().GetDirectoryCount()})
	{
		try
		{
			FSMakeFSSpec(0, badID, ":x", &spec);
			ADD_FAILURE() << "no exception for directory ID " << badID;
		}
		catch (const std::runtime_error& e)
		{
			EXPECT_STREQ(e.what(), "HostVolume::FSMakeFSSpec: directory ID not registered.");
		}
	}
}

TEST_F(HostFiles, FSpDelete)
{
	scratch.WriteFile("Save", "x");
	FSSpec spec{};
	ASSERT_EQ(Make(":Save", &spec), noErr);
	EXPECT_EQ(FSpDelete(&spec), noErr);
	EXPECT_FALSE(fs::exists(scratch / "Save"));
	// A second delete finds nothing and returns fnfErr.
	EXPECT_EQ(FSpDelete(&spec), fnfErr);

	// A host failure (a folder that is not empty) is a filesystem error named "remove".
	scratch.WriteFile("Full/file", "x");
	ASSERT_EQ(Make(":Full", &spec), noErr);
	try
	{
		// A non-empty folder can't be removed, and the host's std::filesystem error comes through
		// as an exception.
		FSpDelete(&spec);
		ADD_FAILURE() << "no exception";
	}
	catch (const fs::filesystem_error& e)
	{
		EXPECT_NE(std::string(e.what()).find("remove"), std::string::npos) << e.what();
	}
}

TEST_F(HostFiles, DirCreate)
{
	SInt32 newID = -1;
	EXPECT_EQ(DirCreate(0, dirID, "Verdil", &newID), noErr);
	EXPECT_TRUE(fs::is_directory(scratch / "Verdil"));
	EXPECT_EQ(newID, GetHostVolume().GetDirectoryID(scratch / "Verdil"));
	EXPECT_EQ(DirCreate(0, dirID, "Other", nullptr), noErr);

	SInt32 untouched = 12345;
	// An existing folder counts as success, and the out ID is left as it was.
	EXPECT_EQ(DirCreate(0, dirID, "Verdil", &untouched), noErr);
	EXPECT_EQ(untouched, 12345) << "an existing folder does not write the out value";

	scratch.WriteFile("Plain", "x");
	testing::internal::CaptureStderr();
	// A plain file with the name gives bdNamErr and writes its quoted path to stderr.
	EXPECT_EQ(DirCreate(0, dirID, "Plain", &untouched), bdNamErr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		"DirCreate: a file with the same name already exists:\"" + (scratch / "Plain").string() + "\"\n");

	testing::internal::CaptureStderr();
	// A missing parent folder makes the host call throw, and that becomes ioErr plus a stderr line
	// naming create_directory.
	EXPECT_EQ(DirCreate(0, dirID, "Missing/Deeper", &untouched), ioErr);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err.rfind("DirCreate threw ", 0), 0u) << err;
	EXPECT_NE(err.find("create_directory"), std::string::npos) << err;
}

TEST_F(HostFiles, GetDirectoryIDWarnsAboutFiles)
{
	scratch.WriteFile("odd\"name", "x");
	testing::internal::CaptureStderr();
	// Called on a file, GetDirectoryID still returns an ID but warns on stderr. The path is
	// quoted, with the embedded quote escaped as \".
	SInt32 id = GetHostVolume().GetDirectoryID(scratch / "odd\"name");
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		"Warning: GetDirectoryID should only be used on directories! \"" + scratch.Path().string() + "/odd\\\"name\"\n");
	// The ID works like any folder ID: GetPath appends the name to the file's path.
	EXPECT_EQ(GetHostVolume().GetPath(id, "x"), scratch / "odd\"name/x");
}

TEST_F(HostFiles, ToFSSpecAndGetPath)
{
	// The parent folder of a host path gets the same ID as the scratch folder registered in SetUp.
	FSSpec data = ToFSSpec(scratch / "Data");
	EXPECT_EQ(data.vRefNum, 0);
	EXPECT_EQ(data.parID, dirID);
	EXPECT_STREQ(data.name, "Data");
	EXPECT_EQ(GetPath(data.parID, data.name), scratch / "Data");

	// A trailing slash is ignored, so the name is still "Data".
	FSSpec trailing = ToFSSpec(scratch.Path().string() + "/Data/");
	EXPECT_EQ(trailing.parID, dirID);
	EXPECT_STREQ(trailing.name, "Data");

	// Names are cut to 255 bytes; the host's refusal of such a name is a filesystem error.
	std::string name(300, 'n');
	FSSpec longName = ToFSSpec(scratch / name);
	// Names are cut to 255 bytes. Resolving the full 300-byte name makes the host throw.
	EXPECT_EQ(std::strlen(longName.name), 255u);
	EXPECT_THROW(Make(name.c_str(), &longName), fs::filesystem_error);
}

TEST_F(HostFiles, FindFolderGivesThePreferencesFolder)
{
	fs::path config = scratch / "config";
	// The preferences folder is taken from XDG_CONFIG_HOME.
	ScopedEnv xdg("XDG_CONFIG_HOME", config.c_str());

	SInt16 vRefNum = -1;
	SInt32 prefsID = -1;
	EXPECT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kDontCreateFolder, &vRefNum, &prefsID), noErr);
	EXPECT_FALSE(fs::exists(config)) << "nothing is created unless asked";
	EXPECT_EQ(vRefNum, 0);
	// The preferences ID is usable before the folder exists.
	EXPECT_EQ(GetPath(prefsID, "Verdil"), config / "Verdil");

	EXPECT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRefNum, &prefsID), noErr);
	EXPECT_TRUE(fs::is_directory(config));
	EXPECT_EQ(DirCreate(vRefNum, prefsID, "Verdil", nullptr), noErr);
	EXPECT_TRUE(fs::is_directory(config / "Verdil"));

	// Folder types other than preferences are fnfErr. A vRefNum other than kOnSystemDisk throws
	// std::runtime_error.
	EXPECT_EQ(FindFolder(kOnSystemDisk, FourCC("temp"), kCreateFolder, &vRefNum, &prefsID), fnfErr);
	EXPECT_THROW(FindFolder(0, kPreferencesFolderType, kCreateFolder, &vRefNum, &prefsID), std::runtime_error);

	scratch.WriteFile("notafolder", "x");
	ScopedEnv fileInstead("XDG_CONFIG_HOME", (scratch / "notafolder").c_str());
	// When the configured path is a file, creating the folder returns dupFNErr.
	EXPECT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRefNum, &prefsID), dupFNErr);
}

TEST_F(HostFiles, PreferencesFolderFallsBackToHome)
{
	// When XDG_CONFIG_HOME is unset, empty or relative, the folder falls back to .config under
	// HOME.
	ScopedEnv home("HOME", scratch.Path().c_str());
	{
		ScopedEnv unset("XDG_CONFIG_HOME", nullptr);
		EXPECT_EQ(GetUserPreferencesFolder(), scratch / ".config");
	}
	{
		ScopedEnv empty("XDG_CONFIG_HOME", "");
		EXPECT_EQ(GetUserPreferencesFolder(), scratch / ".config");
	}
	{
		ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
		EXPECT_EQ(GetUserPreferencesFolder(), scratch / ".config") << "a relative XDG_CONFIG_HOME is ignored";
	}
}

// An alias record of `size` bytes naming `name`, with the given version and kind.
Handle MakeAlias(Size size, const std::string& name, int version = 2, int kind = 0, int sizeField = -1)
{
	// The handle starts zeroed, so every field the helper doesn't set reads 0.
	Handle alias = NewHandleClear(size);
	unsigned char* r = reinterpret_cast<unsigned char*>(*alias);
	// Under 114 bytes the record stays all zero, which the size check rejects before anything
	// else.
	if (size >= 114)
	{
		// The size field is stored high byte first in bytes 4 and 5. Passing sizeField lets it
		// disagree with the handle's real size.
		int field = sizeField < 0 ? size : sizeField;
		r[4] = uint8_t(field >> 8);
		r[5] = uint8_t(field);
		r[7] = uint8_t(version);
		r[9] = uint8_t(kind);
		// The name's length goes in byte 50 and up to 63 name bytes follow it, so the whole field
		// ends at byte 113.
		r[50] = uint8_t(name.size());
		std::memcpy(r + 51, name.data(), std::min<size_t>(name.size(), 63));
	}
	return alias;
}

TEST_F(HostFiles, ResolveAlias)
{
	scratch.WriteFile("Target.3dmf", "x");
	FSSpec from{}, target{};
	// The alias's own spec needn't exist; fnfErr here still fills it in.
	ASSERT_EQ(Make(":Alias", &from), fnfErr);

	Boolean changed = true;
	Handle good = MakeAlias(150, "Target.3dmf");
	EXPECT_EQ(ResolveAlias(&from, good, &target, &changed), noErr);
	EXPECT_FALSE(changed);
	EXPECT_EQ(PathOf(target), scratch / "Target.3dmf");
	DisposeHandle(good);

	// A length byte beyond the 63-byte field stays inside the record.
	Handle longName = MakeAlias(114, std::string(63, 'z'));
	// A length byte of 200 is clamped to the 63-byte field. The name read is 63 'z's, no such file
	// exists, and the result is fnfErr.
	reinterpret_cast<unsigned char*>(*longName)[50] = 200;
	EXPECT_EQ(ResolveAlias(&from, longName, &target, &changed), fnfErr);
	EXPECT_EQ(std::strlen(target.name), 63u);
	DisposeHandle(longName);

	struct Case { Handle alias; const char* message; };
	const Case cases[] = {
		{MakeAlias(100, "x"), "unexpected size of alias: 100\n"},
		{MakeAlias(120, "x", 2, 0, 114), "unexpected size field in alias\n"},
		{MakeAlias(114, "x", 3), "unexpected alias version number\n"},
		{MakeAlias(114, "x", 2, 3), "unsupported alias kind 3\n"},
	};
	// Records that fail the size, size-field, version or kind check return unimpErr and print
	// their reason to stderr.
	for (const Case& c : cases)
	{
		testing::internal::CaptureStderr();
		EXPECT_EQ(ResolveAlias(&from, c.alias, &target, &changed), unimpErr);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
		DisposeHandle(c.alias);
	}
}

TEST_F(HostFiles, ReplaceFilePutsTheNewFileInPlace)
{
	scratch.WriteFile("Prefs", "old contents");
	scratch.WriteFile("Prefs.tmp", "new");
	FSSpec target{}, temp{};
	ASSERT_EQ(Make(":Prefs", &target), noErr);
	ASSERT_EQ(Make(":Prefs.tmp", &temp), noErr);

	// The temporary file replaces the target's contents and then no longer exists under its own
	// name.
	EXPECT_EQ(FSpReplaceFile(&temp, &target), noErr);
	EXPECT_EQ(scratch.ReadFile("Prefs"), "new");
	EXPECT_FALSE(fs::exists(scratch / "Prefs.tmp"));

	// Without a source, the target is left alone.
	EXPECT_EQ(FSpReplaceFile(&temp, &target), fnfErr);
	EXPECT_EQ(scratch.ReadFile("Prefs"), "new");

	// Replacing into a spot the host refuses (a folder) fails and keeps both.
	scratch.WriteFile("Folder/inside", "x");
	scratch.WriteFile("Another.tmp", "data");
	FSSpec folder{}, another{};
	ASSERT_EQ(Make(":Folder", &folder), noErr);
	ASSERT_EQ(Make(":Another.tmp", &another), noErr);
	testing::internal::CaptureStderr();
	// A non-empty folder as the target makes the host refuse with ioErr. Both the folder and the
	// source stay in place, and the stderr output is captured and discarded.
	EXPECT_EQ(FSpReplaceFile(&another, &folder), ioErr);
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(scratch.ReadFile("Another.tmp"), "data");
	EXPECT_TRUE(fs::is_directory(scratch / "Folder"));
}

}  // namespace
