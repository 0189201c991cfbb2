// Data tool: the JSON writer and thin wrappers around the game's own file readers.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "DataTool.h"
#include "System/Alerts.h"
#include "Toolbox/FileRefNums.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/Memory.h"

#include "QD3D/TGA.h"
#include "Audio/AIFF.h"
#include "Audio/Codecs.h"
#include "Audio/Mixer.h"
#include "Audio/SoundManager.h"

namespace DataTool {

// ---- Json ----

void Json::Separate()
{
	if (afterKey_) {
		afterKey_ = false;
		return;
	}
	if (!first_.empty()) {
		if (!first_.back()) text_ += ",";
		first_.back() = false;
	}
}

Json& Json::BeginObject()
{
	Separate();
	text_ += "{";
	first_.push_back(true);
	return *this;
}

Json& Json::EndObject()
{
	text_ += "}";
	if (!first_.empty()) first_.pop_back();
	return *this;
}

Json& Json::BeginArray()
{
	Separate();
	text_ += "[";
	first_.push_back(true);
	return *this;
}

Json& Json::EndArray()
{
	text_ += "]";
	if (!first_.empty()) first_.pop_back();
	return *this;
}

Json& Json::Key(const std::string& key)
{
	String(key);
	text_ += ":";
	afterKey_ = true;
	return *this;
}

Json& Json::String(const std::string& value)
{
	Separate();
	text_ += "\"";
	for (unsigned char c : value) {
		switch (c) {
		case '"': text_ += "\\\""; break;
		case '\\': text_ += "\\\\"; break;
		case '\n': text_ += "\\n"; break;
		case '\r': text_ += "\\r"; break;
		case '\t': text_ += "\\t"; break;
		default:
			if (c < 0x20 || c >= 0x7F) {
				char buf[8];
				std::snprintf(buf, sizeof buf, "\\u%04x", c);
				text_ += buf;
			} else {
				text_ += static_cast<char>(c);
			}
		}
	}
	text_ += "\"";
	return *this;
}

Json& Json::Number(double value)
{
	Separate();
	if (!std::isfinite(value)) {
		text_ += "null";
		return *this;
	}
	char buf[32];
	std::snprintf(buf, sizeof buf, "%.6g", value);
	text_ += buf;
	return *this;
}

Json& Json::Int(int64_t value)
{
	Separate();
	text_ += std::to_string(value);
	return *this;
}

Json& Json::Bool(bool value)
{
	Separate();
	text_ += value ? "true" : "false";
	return *this;
}

std::string FourCC(uint32_t code)
{
	std::string s;
	for (int shift = 24; shift >= 0; shift -= 8) {
		char c = static_cast<char>((code >> shift) & 0xFF);
		s += (c >= 0x20 && c < 0x7F) ? c : '?';
	}
	return s;
}

// ---- running the game's readers ----

bool Guarded(const std::function<void()>& body, std::string& error)
{
	// The game's alerts print to standard output; keep that stream for the tool's JSON. They are caught in a
	// temporary file, passed on to standard error, and a fatal one becomes the failure's message.
	std::fflush(stdout);
	int saved = dup(STDOUT_FILENO);
	std::FILE* capture = std::tmpfile();
	if (saved >= 0) dup2(capture ? fileno(capture) : STDERR_FILENO, STDOUT_FILENO);
	bool ok = false;
	bool fatal = false;
	try {
		body();
		ok = true;
	} catch (const QuitRequest&) {
		fatal = true;
	} catch (const std::exception& e) {
		error = e.what();
	} catch (...) {
		error = "unknown failure";
	}
	std::fflush(stdout);
	if (saved >= 0) {
		dup2(saved, STDOUT_FILENO);
		close(saved);
	}
	std::string alerts;
	if (capture) {
		std::rewind(capture);
		char buffer[4096];
		size_t n;
		while ((n = std::fread(buffer, 1, sizeof buffer, capture)) > 0) alerts.append(buffer, n);
		std::fclose(capture);
		std::fwrite(alerts.data(), 1, alerts.size(), stderr);
	}
	if (fatal) {
		const std::string tag = "VERDIL FATAL ALERT: ";
		const size_t at = alerts.rfind(tag);
		if (at != std::string::npos) {
			const size_t end = alerts.find('\n', at);
			error = "rejected by the game's reader: " + alerts.substr(at + tag.size(), end == std::string::npos ? std::string::npos : end - at - tag.size());
		} else {
			error = "rejected by the game's reader (see the alert above)";
		}
	}
	return ok;
}

void PrepareReaders()
{
	// No dialog may ever wait for a click in a command-line tool.
	setenv("VERDIL_NO_DIALOGS", "1", 1);
	if (!Mirel::IsHostVolumeCreated()) {
		Mirel::CreateHostVolume();
		// Reference number 0 stands for the System file, as when the game starts its Toolbox layer.
		Mirel::AllocateRefNum();
	}
}

namespace {
bool ReadTgaFile(const std::filesystem::path& file, DecodedImage& out, bool convert, std::string& error)
{
	PrepareReaders();
	if (!std::filesystem::is_regular_file(file)) {
		error = "no such file";
		return false;
	}
	return Guarded(
	    [&] {
		    Mirel::FSSpec spec = Mirel::ToFSSpec(std::filesystem::absolute(file));
		    Mirel::Ptr pixels = nullptr;
		    TGAHeader header{};
		    Mirel::OSErr err = ReadTGA(&spec, &pixels, &header, convert);
		    if (err != Mirel::noErr) throw std::runtime_error("ReadTGA failed with error " + std::to_string(err));
		    out.width = header.width;
		    out.height = header.height;
		    out.imageType = header.imageType;
		    out.bpp = header.bpp;
		    size_t bytes = static_cast<size_t>(header.width) * header.height * (header.bpp / 8);
		    out.rgba.assign(reinterpret_cast<uint8_t*>(pixels), reinterpret_cast<uint8_t*>(pixels) + bytes);
		    Mirel::DisposePtr(pixels);
	    },
	    error);
}
}  // namespace

bool DecodeImage(const std::filesystem::path& file, DecodedImage& out, std::string& error)
{
	// Report the stored type and depth, then the converted pixels.
	DecodedImage raw;
	if (!ReadTgaFile(file, raw, false, error)) return false;
	if (!ReadTgaFile(file, out, true, error)) return false;
	out.imageType = raw.imageType;
	out.bpp = raw.bpp;
	return true;
}

bool ReadImageRaw(const std::filesystem::path& file, DecodedImage& out, std::string& error)
{
	return ReadTgaFile(file, out, false, error);
}

bool SoundReaderBuiltIn() { return true; }

namespace {
// The samples a game channel plays for an effect file: the file opened and loaded as the game loads an effect,
// decoded in place as the game keeps effects, then handed to a mixer source as a channel does.
void ReadMixerSamples(const std::filesystem::path& file, DecodedSound& out)
{
	Mirel::FSSpec spec = Mirel::ToFSSpec(std::filesystem::absolute(file));
	Mirel::SInt16 refNum = -1;
	if (Mirel::FSpOpenDF(&spec, Mirel::fsRdPerm, &refNum) != Mirel::noErr) throw std::runtime_error("cannot open the file");
	Mirel::Handle sound = nullptr;
	try {
		sound = Mirel::LoadSoundFileAsSndHandle(refNum);
	} catch (...) {
		Mirel::FSClose(refNum);
		throw;
	}
	Mirel::FSClose(refNum);
	if (!sound) throw std::runtime_error("not an AIFF file name (.aiff, .aif, .aifc)");
	try {
		Mirel::SInt32 offset = 0;
		if (Mirel::GetSoundHeaderOffset(sound, &offset) != Mirel::noErr) throw std::runtime_error("no sound header");
		Mirel::DecompressSndHandle(&sound, &offset);
		cmixer::WavStream source;
		Mirel::LoadSoundIntoSource(source, *sound + offset, false);
		const int channels = source.GetChannelCount();
		const int64_t frames = source.GetLengthFrames();
		out.pcm.clear();
		out.pcm.reserve(static_cast<size_t>(frames) * static_cast<size_t>(channels));
		for (int64_t f = 0; f < frames; f++)
			for (int c = 0; c < channels; c++) out.pcm.push_back(source.GetSample(f, c));
		out.channels = channels;
	} catch (...) {
		Mirel::DisposeHandle(sound);
		throw;
	}
	Mirel::DisposeHandle(sound);
}
}  // namespace

bool DecodeSound(const std::filesystem::path& file, DecodedSound& out, bool withSamples, std::string& error)
{
	PrepareReaders();
	std::ifstream in(file, std::ios::binary);
	if (!in) {
		error = "cannot open the file";
		return false;
	}
	return Guarded(
	    [&] {
		    Mirel::SoundInfo info{};
		    Mirel::ParseAIFF(in, &info);
		    out.channels = info.nChannels;
		    out.sampleRate = info.sampleRate;
		    // Compressed files count packets; report sample frames, as they play.
		    out.frames = info.nFrames;
		    if (info.isCompressed)
			    out.frames *= Mirel::MakeCodec(info.compressionType)->SamplesPerPacket();
		    out.sampleSize = info.sampleSize;
		    out.compression = FourCC(info.compressionType);
		    out.baseNote = info.baseNote;
		    out.loopStart = info.loopStart;
		    out.loopEnd = info.loopEnd;
		    if (withSamples) ReadMixerSamples(file, out);
	    },
	    error);
}

}  // namespace DataTool
