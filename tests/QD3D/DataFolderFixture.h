// Test fixture: a scratch folder registered with the host volume, addressed by colon paths.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"

// Gives each test a fresh temporary folder registered with the host volume. SetUp creates it and
// records its directory ID, Spec resolves colon paths against that ID, WriteBytes writes files
// beneath it, and TearDown deletes the whole tree.
class DataFolderFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Mirel::InitToolboxLayer();
		std::string pattern = (std::filesystem::temp_directory_path() / "verdil-data3d-XXXXXX").string();
		// mkdtemp fills in the XXXXXX inside pattern's own buffer, so pattern then names the
		// created folder.
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		root = std::filesystem::canonical(pattern);
		dirID = Mirel::GetHostVolume().GetDirectoryID(root);
	}

	void TearDown() override
	{
		std::error_code ignored;
		std::filesystem::remove_all(root, ignored);
	}

	std::string Folder(const std::string& relative) const { return (root / relative).string(); }

	Mirel::FSSpec Spec(const char* colonPath) const
	{
		Mirel::FSSpec spec{};
		Mirel::FSMakeFSSpec(0, dirID, colonPath, &spec);
		return spec;
	}

	void WriteBytes(const std::string& relative, const std::vector<uint8_t>& bytes) const
	{
		// Missing parent folders are created first; trunc overwrites any existing file.
		std::filesystem::create_directories((root / relative).parent_path());
		std::ofstream out(root / relative, std::ios::binary | std::ios::trunc);
		out.write((const char*) bytes.data(), (std::streamsize) bytes.size());
	}

	std::filesystem::path root;
	// Stays -1 until SetUp registers root.
	Mirel::SInt32 dirID = -1;
};
