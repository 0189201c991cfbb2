// Data tool: shared declarations of its commands, the JSON writer and the game-reader wrappers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace DataTool {

// Minimal JSON text builder: values are appended in order; commas are inserted automatically.
class Json {
public:
	Json& BeginObject();
	Json& EndObject();
	Json& BeginArray();
	Json& EndArray();
	Json& Key(const std::string& key);
	Json& String(const std::string& value);
	Json& Number(double value);
	Json& Int(int64_t value);
	Json& Bool(bool value);
	Json& Field(const std::string& key, const std::string& value) { return Key(key).String(value); }
	Json& Field(const std::string& key, const char* value) { return Key(key).String(value); }
	Json& Field(const std::string& key, int64_t value) { return Key(key).Int(value); }
	Json& Field(const std::string& key, int value) { return Key(key).Int(value); }
	Json& Field(const std::string& key, unsigned value) { return Key(key).Int(value); }
	Json& Field(const std::string& key, double value) { return Key(key).Number(value); }
	Json& Field(const std::string& key, bool value) { return Key(key).Bool(value); }
	const std::string& Text() const { return text_; }

private:
	void Separate();
	std::string text_;
	std::vector<bool> first_;
	bool afterKey_ = false;
};

std::string FourCC(uint32_t code);

// Runs `body` and turns every failure of the game's readers (exceptions, fatal alerts) into a message.
// Returns true when body finished; otherwise `error` says why.
bool Guarded(const std::function<void()>& body, std::string& error);

// Sets up what the game's readers need (the host volume for file specs); safe to call repeatedly.
void PrepareReaders();

// ---- decoded forms, all through the game's readers ----
struct DecodedImage {
	int width = 0, height = 0;
	int imageType = 0, bpp = 0;          // as stored in the file
	std::vector<uint8_t> rgba;           // as ReadTGA converts it
};
bool DecodeImage(const std::filesystem::path& file, DecodedImage& out, std::string& error);
// Raw pixels as stored (no conversion), for grey templates.
bool ReadImageRaw(const std::filesystem::path& file, DecodedImage& out, std::string& error);

struct DecodedSound {
	int channels = 0;
	double sampleRate = 0;
	int64_t frames = 0;
	int sampleSize = 0;
	std::string compression;
	int baseNote = 60;
	int64_t loopStart = 0, loopEnd = 0;
	std::vector<int16_t> pcm;            // interleaved, as the mixer receives it
};
bool DecodeSound(const std::filesystem::path& file, DecodedSound& out, bool withSamples, std::string& error);
bool SoundReaderBuiltIn();

// ---- playfields, through the game's loader ----
// Level index (0–9) of a playfield file name ("Lawn.ter" or "Lawn.ter.rsrc"), or -1 for another name.
int PlayfieldLevelIndex(const std::filesystem::path& file);
// `info` for a playfield: header, trimmed size, supertiles, texture tiles, items by type with the start item,
// splines and fences. A level's file is loaded as its level kind; another file with a ceiling when it has one.
bool SummarisePlayfieldFile(const std::filesystem::path& file, Json& j, std::string& error);
// The content rules for a playfield of the given level (-1: the rules that hold on every level); each problem
// is one line of text.
std::vector<std::string> CheckPlayfieldFile(const std::filesystem::path& file, int levelIndex);
// The fence textures a level loads whether or not it has fences: one per fence type allowed on its kind, each of
// which must exist in the data folder and load. One line per problem.
std::vector<std::string> CheckFenceTextures(const std::filesystem::path& dataFolder, int levelIndex);

// ---- commands ----
int Info(const std::filesystem::path& file);
int DecodeImageCommand(const std::filesystem::path& file, const std::filesystem::path& out);
int DecodeAudioCommand(const std::filesystem::path& file, const std::filesystem::path& out);
int Check(const std::filesystem::path& dataFolder);

struct RenderOptions {
	int type = -1;              // one model, or -1 for a grid of every model of the file
	int cellSize = 256;         // pixels per model
	float yawDegrees = -35;     // camera around the model, 0 = looking from +z
	float pitchDegrees = 28;    // camera above the model
};
// Draws a model file with the game's reader and renderer into a PNG (needs a GL display).
int RenderCommand(const std::filesystem::path& file, const std::filesystem::path& out, const RenderOptions& options);

}  // namespace DataTool
