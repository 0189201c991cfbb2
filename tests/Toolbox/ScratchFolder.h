// A fresh host folder for one test, removed afterwards, and small helpers around it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// Makes a uniquely named folder under the system temp directory with mkdtemp and removes it with
// all its contents on destruction; copying is deleted so that only one object ever removes the
// folder.
class ScratchFolder
{
public:
	ScratchFolder()
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "verdil-toolbox-XXXXXX").string();
		if (!mkdtemp(pattern.data()))
			throw std::runtime_error("mkdtemp failed");
		// The path is made canonical, so it compares equal to paths the code under test resolves
		// through symlinks.
		mPath = std::filesystem::canonical(pattern);
	}
	~ScratchFolder()
	{
		std::error_code ignored;
		// Owner permissions are restored first, so remove_all can enter a folder a test made
		// unreadable; errors go into an ignored error_code, so the destructor never throws.
		std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, ignored);
		std::filesystem::remove_all(mPath, ignored);
	}
	ScratchFolder(const ScratchFolder&) = delete;
	ScratchFolder& operator=(const ScratchFolder&) = delete;

	const std::filesystem::path& Path() const { return mPath; }
	std::filesystem::path operator/(const std::string& relative) const { return mPath / relative; }

	void WriteFile(const std::string& relative, const std::string& bytes) const
	{
		// Missing parent folders are created, and an existing file is truncated before the bytes
		// are written.
		std::filesystem::create_directories((mPath / relative).parent_path());
		std::ofstream out(mPath / relative, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), std::streamsize(bytes.size()));
	}

	std::string ReadFile(const std::string& relative) const
	{
		std::ifstream in(mPath / relative, std::ios::binary);
		// Reads the whole file as binary; if the file cannot be opened, the result is an empty
		// string.
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}

private:
	std::filesystem::path mPath;
};

// Sets an environment variable for the lifetime of the object, then restores it.
class ScopedEnv
{
public:
	ScopedEnv(const char* name, const char* value) : mName(name)
	{
		// The earlier value is saved before the change; a null value unsets the variable instead
		// of setting it.
		if (const char* old = std::getenv(name))
		{
			mHadValue = true;
			mOldValue = old;
		}
		if (value)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
	~ScopedEnv()
	{
		// Restores the saved value, or unsets the variable if it did not exist before.
		if (mHadValue)
			setenv(mName.c_str(), mOldValue.c_str(), 1);
		else
			unsetenv(mName.c_str());
	}

private:
	std::string mName;
	// Tells a variable that was absent apart from one that was set to an empty string.
	bool mHadValue = false;
	std::string mOldValue;
};
