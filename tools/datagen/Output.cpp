// File output of the content generator: hands generated content to the shared format writers.
#include <fstream>
#include <stdexcept>

#include "Content.h"
#include "lib/AiffWriter.h"
#include "lib/TgaWriter.h"
#include "lib/ThreeDMFWriter.h"

namespace Content {

// Stores the image with its store mode and one clamp flag for both axes, and returns its index in
// textures. A mesh names it by setting its texture field to that index, and WriteModelFile
// converts the entries in this same order, so the index stays valid in the written file.
int ModelFile::AddTexture(Image image, TexStore store, bool clamp)
{
	ModelTexture t;
	t.image = std::move(image);
	t.store = store;
	t.clampU = t.clampV = clamp;
	textures.push_back(std::move(t));
	return static_cast<int>(textures.size() - 1);
}

// Returns the model's position in models, which is also the order WriteModelFile hands models to
// the writer.
int ModelFile::Add(KitModel model)
{
	models.push_back(std::move(model));
	return static_cast<int>(models.size() - 1);
}

std::filesystem::path Output::Path(const std::string& relative) const { return root / relative; }

// The folder error code is not looked at here. A missing folder makes the open fail, and a failed
// open or write leaves the stream failed, which is then recorded as a problem instead of counting
// the file.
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

// Writes one mono channel at the synthesiser's rate. With sustainLoop set and at least one sample,
// the loop runs from sample 0 to the sample count, so the whole sound repeats; an empty sound gets
// no loop. Writer exceptions become problems, so one bad file does not stop the run.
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

void Output::WriteTga(const std::string& relative, const Image& image, bool withAlpha)
{
	try {
		// Width and height go into the TGA header's 16-bit fields; withAlpha picks 32 bits per
		// pixel, otherwise 24.
		TgaImage tga = TgaFromRGBA(static_cast<uint16_t>(image.width), static_cast<uint16_t>(image.height),
		                           image.pixels.data(), TGA_IMAGETYPE_RAW_RGB, withAlpha ? 32 : 24);
		WriteTGAFile(Path(relative).string(), tga);
		filesWritten++;
	} catch (const std::exception& e) {
		problems.push_back(relative + ": " + e.what());
	}
}

void Output::WriteGreyTga(const std::string& relative, const Image& image)
{
	try {
		// The same RGBA pixel buffer as WriteTga, written as an 8-bit greyscale image.
		TgaImage tga = TgaFromRGBA(static_cast<uint16_t>(image.width), static_cast<uint16_t>(image.height),
		                           image.pixels.data(), TGA_IMAGETYPE_RAW_GRAYSCALE, 8);
		WriteTGAFile(Path(relative).string(), tga);
		filesWritten++;
	} catch (const std::exception& e) {
		problems.push_back(relative + ": " + e.what());
	}
}
namespace {
ThreeDMFTexture ToWriterTexture(const ModelTexture& t)
{
	const Image& img = t.image;
	ThreeDMFTexture out;
	// Cutout packs each RGBA texel into 16 bits: bit 15 alpha, bits 10-14 red, 5-9 green, 0-4
	// blue, each colour keeping its top five bits. For example, (255, 128, 0, 200) gives 0x8000 |
	// 0x7C00 | 0x0200 = 0xFE00.
	if (t.store == TexStore::Cutout) {
		// 1-5-5-5 with a one-bit alpha: texels under half opacity are cut out.
		out.width = static_cast<uint32_t>(img.width);
		out.height = static_cast<uint32_t>(img.height);
		out.pixelType = kQ3PixelTypeARGB16;
		out.pixels.resize(static_cast<size_t>(img.width) * img.height * 2);
		for (size_t i = 0, n = static_cast<size_t>(img.width) * img.height; i < n; i++) {
			const uint8_t* p = &img.pixels[i * 4];
			uint16_t w = static_cast<uint16_t>((p[3] >= 128 ? 0x8000 : 0) | ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
			// The low byte is stored first, so 0xFE00 is written as 0x00, 0xFE.
			out.pixels[i * 2] = static_cast<uint8_t>(w & 0xFF);
			out.pixels[i * 2 + 1] = static_cast<uint8_t>(w >> 8);
		}
	} else {
		// Other stores go through the writer's RGBA path, whose last argument is true only for
		// Blended.
		out = ThreeDMFTexture::FromRGBA(static_cast<uint32_t>(img.width), static_cast<uint32_t>(img.height),
		                                img.pixels.data(), t.store == TexStore::Blended);
	}
	out.wrapModeU = t.clampU ? kQ3ShaderUVBoundaryClamp : kQ3ShaderUVBoundaryWrap;
	out.wrapModeV = t.clampV ? kQ3ShaderUVBoundaryClamp : kQ3ShaderUVBoundaryWrap;
	return out;
}

ThreeDMFMesh ToWriterMesh(const KitMesh& m)
{
	ThreeDMFMesh out;
	out.triangles = m.triangles;
	out.points.reserve(m.points.size());
	for (const Vec3& p : m.points) out.points.push_back({p.x, p.y, p.z});
	for (const Vec3& n : m.normals) out.normals.push_back({n.x, n.y, n.z});
	// Only textured meshes carry UVs; the writer takes them as the game sees them (v = 0 is the first row).
	if (m.texture >= 0)
		for (const Vec2& uv : m.uvs) {
			out.uvs.push_back(uv.u);
			// For example, v = 0.25 is written as 0.75.
			out.uvs.push_back(1.0f - uv.v);
		}
	// Vertex colours are flattened to three floats (r, g, b) each.
	for (const Color& c : m.colors) {
		out.colors.push_back(c.r);
		out.colors.push_back(c.g);
		out.colors.push_back(c.b);
	}
	// The flat colour and opacity are copied for every mesh, textured or not. texture is the
	// file's texture index, negative when the mesh has none.
	out.diffuse[0] = m.diffuse.r;
	out.diffuse[1] = m.diffuse.g;
	out.diffuse[2] = m.diffuse.b;
	out.alpha = m.opacity;
	out.texture = m.texture;
	return out;
}
}  // namespace

// Converts all textures first, then checks and converts the models mesh by mesh. The first empty
// mesh, textured mesh whose UV count differs from its point count, or model without meshes records
// a problem and returns, so nothing of that file is written. Only a file that passes every check
// reaches the writer and counts once.
void Output::WriteModelFile(const std::string& relative, const ModelFile& file)
{
	ThreeDMFContent content;
	for (const ModelTexture& t : file.textures) content.textures.push_back(ToWriterTexture(t));
	for (size_t i = 0; i < file.models.size(); i++) {
		const KitModel& model = file.models[i];
		// emplace_back keeps content.models aligned with file.models, so model i in the file stays
		// type i.
		ThreeDMFModel& out3 = content.models.emplace_back();
		for (const KitMesh& m : model.meshes) {
			if (m.points.empty() || m.triangles.empty()) {
				problems.push_back(relative + ": model " + std::to_string(i) + " (" + model.name + ") has an empty mesh");
				return;
			}
			if (m.texture >= 0 && m.uvs.size() != m.points.size()) {
				problems.push_back(relative + ": model " + std::to_string(i) + " (" + model.name + ") is textured without UVs");
				return;
			}
			out3.meshes.push_back(ToWriterMesh(m));
		}
		if (out3.meshes.empty()) {
			problems.push_back(relative + ": model " + std::to_string(i) + " (" + model.name + ") has no mesh");
			return;
		}
	}
	try {
		Write3DMFFile(Path(relative).string(), content);
		filesWritten++;
	} catch (const std::exception& e) {
		problems.push_back(relative + ": " + e.what());
	}
}

}  // namespace Content
