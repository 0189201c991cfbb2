// File output of the content generator: hands generated content to the shared format writers.
#include <fstream>
#include <stdexcept>

#include "Content.h"
#include "lib/AiffWriter.h"
#if __has_include("lib/TgaWriter.h")
#include "lib/TgaWriter.h"
#define VERDIL_HAVE_TGA_WRITER 1
#endif
#if __has_include("lib/ThreeDMFWriter.h")
#include "lib/ThreeDMFWriter.h"
#define VERDIL_HAVE_3DMF_WRITER 1
#endif

namespace Content {

int ModelFile::AddTexture(Image image, TexStore store, bool clamp)
{
	ModelTexture t;
	t.image = std::move(image);
	t.store = store;
	t.clampU = t.clampV = clamp;
	textures.push_back(std::move(t));
	return static_cast<int>(textures.size() - 1);
}

int ModelFile::Add(KitModel model)
{
	models.push_back(std::move(model));
	return static_cast<int>(models.size() - 1);
}

std::filesystem::path Output::Path(const std::string& relative) const { return root / relative; }

void Output::WriteText(const std::string& relative, const std::string& text)
{
	std::filesystem::path p = Path(relative);
	std::error_code ec;
	std::filesystem::create_directories(p.parent_path(), ec);
	std::ofstream f(p, std::ios::binary);
	f.write(text.data(), static_cast<std::streamsize>(text.size()));
	if (!f) {
		problems.push_back(relative + ": cannot write");
		return;
	}
	filesWritten++;
}

void Output::WriteAiff(const std::string& relative, const SynthKit::Buffer& sound, bool sustainLoop, int baseNote)
{
	AiffSound s;
	s.channelCount = 1;
	s.sampleRate = SynthKit::kSampleRate;
	s.samples = SynthKit::ToPcm16(sound);
	s.baseNote = baseNote;
	if (sustainLoop && !s.samples.empty()) s.sustainLoop = AiffLoop{0, static_cast<uint32_t>(s.samples.size())};
	try {
		WriteAiffFile(Path(relative), s);
		filesWritten++;
	} catch (const std::exception& e) {
		problems.push_back(relative + ": " + e.what());
	}
}

#ifndef VERDIL_HAVE_TGA_WRITER
void Output::WriteTga(const std::string&, const Image&, bool) {}
void Output::WriteGreyTga(const std::string&, const Image&) {}
#endif
#ifndef VERDIL_HAVE_3DMF_WRITER
void Output::WriteModelFile(const std::string& relative, const ModelFile&)
{
	// Until models can be written, the probe file still has to exist for the game to find the folder.
	if (relative == "Skeletons/DoodleBug.3dmf") WriteText(relative, "3DMF");
}
#endif

}  // namespace Content
