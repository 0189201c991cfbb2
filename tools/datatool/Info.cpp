// Data tool: `info` (a JSON summary of one file) and the two decode commands.
#include <algorithm>
#include <cstring>
#include <map>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "DataTool.h"
#include "QD3D/ThreeDMF.h"
#include "Toolbox/AppleDouble.h"
#include "Toolbox/ResourceFork.h"
#include "Toolbox/StructPack.h"

#include "QD3D/TextMesh.h"

namespace DataTool {

namespace {
// Lowercases byte by byte; passing each char through unsigned char keeps std::tolower defined for
// bytes above 0x7F, so Info matches ".TGA" as ".tga".
std::string Lower(std::string s)
{
	std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	return s;
}

// Prints the tool's one-line error to standard error and returns 1, which the commands hand
// straight back to main as the exit status.
int Fail(const std::filesystem::path& file, const std::string& why)
{
	std::fprintf(stderr, "verdil-data: %s: %s\n", file.string().c_str(), why.c_str());
	return 1;
}

// Runs the 3DMF reader inside Guarded, so an exception or a fatal game alert becomes false with
// its message in error. The JSON holds the counts, one entry per texture, and one entry per model
// listing its meshes.
bool Summarise3DMF(const std::filesystem::path& file, Json& j, std::string& error)
{
	std::ifstream in(file, std::ios::binary);
	if (!in) {
		error = "cannot open the file";
		return false;
	}
	return Guarded(
	    [&] {
		    Q3MetaFile* meta = Load3DMFStream(in);
		    if (!meta) throw std::runtime_error("the 3DMF reader returned nothing");
		    j.BeginObject().Field("format", "3dmf").Field("models", meta->numModels).Field("meshes", meta->numMeshes);
		    j.Key("textures").BeginArray();
		    for (int i = 0; i < meta->numTextures; i++) {
			    const MetaTexture& t = meta->textures[i];
			    j.BeginObject();
			    // A texture without a pixmap still gets an entry with its wrap modes only, so
			    // entries stay in texture order.
			    if (t.pixmap)
				    j.Field("width", t.pixmap->width).Field("height", t.pixmap->height).Field("pixelType", t.pixmap->pixelType);
			    j.Field("wrapU", t.wrapModeU).Field("wrapV", t.wrapModeV).EndObject();
		    }
		    j.EndArray().Key("modelList").BeginArray();
		    for (int m = 0; m < meta->numModels; m++) {
			    const MeshList& list = meta->models[m];
			    j.BeginObject().Field("type", m).Key("meshes").BeginArray();
			    for (int k = 0; k < list.numMeshes; k++) {
				    const TriMeshData* mesh = list.meshes[k];
				    // Opacity is the fourth diffuse colour component; each bounds corner is an [x,
				    // y, z] array, and Json::Number writes a non-finite value as null.
				    j.BeginObject()
				        .Field("triangles", mesh->numTriangles)
				        .Field("points", mesh->numPoints)
				        .Field("normals", mesh->hasVertexNormals)
				        .Field("uvs", mesh->vertexUVs != nullptr)
				        .Field("colors", mesh->hasVertexColors)
				        .Field("texture", mesh->textureIndex)
				        .Field("opacity", static_cast<double>(mesh->diffuseColor[3]))
				        .Key("boundsMin").BeginArray().Number(mesh->bounds.min.x).Number(mesh->bounds.min.y).Number(mesh->bounds.min.z).EndArray()
				        .Key("boundsMax").BeginArray().Number(mesh->bounds.max.x).Number(mesh->bounds.max.y).Number(mesh->bounds.max.z).EndArray()
				        .EndObject();
			    }
			    j.EndArray().EndObject();
		    }
		    j.EndArray().EndObject();
		    Free3DMFFile(meta);
	    },
	    error);
}

// Packs a four-character resource type big-endian, first character in the top byte; the uint8_t
// casts stop a high-bit char from sign-extending. For example, "Bone" gives 0x426F6E65.
constexpr uint32_t Res(const char (&code)[5])
{
	return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
	       uint32_t(uint8_t(code[3]));
}

// The bytes of one resource, or empty when the fork has no such resource.
std::vector<uint8_t> LoadResource(std::istream& in, const Mirel::ResourceTypeMap& map, uint32_t type, int16_t id)
{
	auto t = map.find(type);
	if (t == map.end()) return {};
	auto r = t->second.find(id);
	if (r == t->second.end()) return {};
	std::vector<uint8_t> bytes(r->second.size);
	// Clears eof or fail bits left by an earlier read, because seekg on a failed stream would
	// leave the read at the wrong place.
	in.clear();
	in.seekg(r->second.dataPosition);
	Mirel::ReadExact(in, bytes.data(), bytes.size());
	return bytes;
}

size_t Count(const Mirel::ResourceTypeMap& map, uint32_t type)
{
	auto t = map.find(type);
	return t == map.end() ? 0 : t->second.size();
}

// Skeleton forks: header, joints, animations with their keyframe and event counts, decomposed points.
void SummariseSkeleton(std::istream& in, const Mirel::ResourceTypeMap& map, Json& j)
{
	std::vector<uint8_t> hedr = LoadResource(in, map, Res("Hedr"), 1000);
	if (hedr.size() < 8) throw std::runtime_error("skeleton header 'Hedr' 1000 is missing or short");
	// The four 16-bit header fields are stored big-endian and are swapped in place by the '>4h'
	// layout before the copy. h[0] is the version, h[1] the animation count and h[2] the joint
	// count.
	Mirel::SwapStructFields(">4h", hedr.data());
	int16_t h[4];
	std::memcpy(h, hedr.data(), 8);
	j.Key("skeleton").BeginObject().Field("version", static_cast<int>(h[0])).Field("animations", static_cast<int>(h[1]))
	    .Field("joints", static_cast<int>(h[2]));
	std::vector<uint8_t> relp = LoadResource(in, map, Res("RelP"), 1000);
	// Each decomposed point takes 12 bytes, so a 120-byte RelP gives 10; a missing resource gives
	// 0.
	j.Field("decomposedPoints", static_cast<int64_t>(relp.size() / 12));
	j.Key("jointParents").BeginArray();
	for (int b = 0; b < h[2]; b++) {
		std::vector<uint8_t> bone = LoadResource(in, map, Res("Bone"), static_cast<int16_t>(1000 + b));
		// A missing or short Bone still takes its slot as "missing", so position b in the array
		// stays joint b.
		if (bone.size() < 4) {
			j.String("missing");
			continue;
		}
		// The parent is a big-endian signed 32-bit value; bytes FF FF FF FF give -1.
		int32_t parent = static_cast<int32_t>(uint32_t(bone[0]) << 24 | uint32_t(bone[1]) << 16 | uint32_t(bone[2]) << 8 | bone[3]);
		j.Int(parent);
	}
	j.EndArray().Key("animationList").BeginArray();
	for (int a = 0; a < h[1]; a++) {
		std::vector<uint8_t> head = LoadResource(in, map, Res("AnHd"), static_cast<int16_t>(1000 + a));
		std::vector<uint8_t> numk = LoadResource(in, map, Res("NumK"), static_cast<int16_t>(1000 + a));
		std::vector<uint8_t> evnt = LoadResource(in, map, Res("Evnt"), static_cast<int16_t>(1000 + a));
		j.BeginObject().Field("index", a);
		// The name has a length byte followed by up to 32 characters, so 33 bytes are required. A
		// length byte of 40 is capped at 32.
		if (head.size() >= 33) {
			size_t len = std::min<size_t>(head[0], 32);
			j.Field("name", std::string(reinterpret_cast<const char*>(head.data() + 1), len));
		}
		int keys = 0;
		// Every NumK byte is a keyframe count, and they are summed: bytes 3, 5 and 2 give 10.
		// Events are counted as 4-byte records.
		for (uint8_t k : numk) keys += k;
		j.Field("keyframes", keys).Field("events", static_cast<int64_t>(evnt.size() / 4)).EndObject();
	}
	j.EndArray().EndObject();
}

// Finds the fork inside the AppleDouble wrapper and lists every resource type with each id's size
// and any name. It then adds a skeleton section when the file looks like one.
bool SummariseResourceFork(const std::filesystem::path& file, Json& j, std::string& error)
{
	std::ifstream in(file, std::ios::binary);
	if (!in) {
		error = "cannot open the file";
		return false;
	}
	std::string name = file.filename().string();
	auto ends = [&](const std::string& suffix) {
		return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
	};
	return Guarded(
	    [&] {
		    Mirel::SeekToAppleDoubleResourceFork(in);
		    Mirel::ResourceTypeMap map = Mirel::ReadResourceMap(in, 1);
		    j.BeginObject().Field("format", "resource fork").Key("types").BeginArray();
		    for (const auto& [type, ids] : map) {
			    j.BeginObject().Field("type", FourCC(type)).Field("count", static_cast<int64_t>(ids.size())).Key("resources").BeginArray();
			    for (const auto& [id, entry] : ids) {
				    j.BeginObject().Field("id", static_cast<int>(id)).Field("size", static_cast<int64_t>(entry.size));
				    if (!entry.name.empty()) j.Field("name", entry.name);
				    j.EndObject();
			    }
			    j.EndArray().EndObject();
		    }
		    j.EndArray();
		    // Either the case-sensitive name test or the presence of both Bone and Hedr selects
		    // the skeleton part. If Hedr 1000 is then missing, the throw fails the command and the
		    // partly written JSON is never printed.
		    if (ends(".skeleton.rsrc") || (Count(map, Res("Bone")) && Count(map, Res("Hedr"))))
			    SummariseSkeleton(in, map, j);
		    j.EndObject();
	    },
	    error);
}

// Alpha is every fourth byte from index 3, so a 2 by 1 image checks bytes 3 and 7. One alpha value
// other than 255 is enough to set the flag.
bool SummariseTga(const std::filesystem::path& file, Json& j, std::string& error)
{
	DecodedImage img;
	if (!DecodeImage(file, img, error)) return false;
	bool anyTransparent = false;
	for (size_t i = 3; i < img.rgba.size(); i += 4)
		if (img.rgba[i] != 255) anyTransparent = true;
	j.BeginObject()
	    .Field("format", "tga")
	    .Field("imageType", img.imageType)
	    .Field("bpp", img.bpp)
	    .Field("width", img.width)
	    .Field("height", img.height)
	    .Field("hasTransparentPixels", anyTransparent)
	    .EndObject();
	return true;
}

// Frames are already sample frames, so seconds = frames / sampleRate: 44100 frames at 22050 Hz
// gives 2. A rate of 0 or below yields 0 instead of dividing.
bool SummariseAiff(const std::filesystem::path& file, Json& j, std::string& error)
{
	DecodedSound s;
	if (!DecodeSound(file, s, false, error)) return false;
	j.BeginObject()
	    .Field("format", "aiff")
	    .Field("channels", s.channels)
	    .Field("sampleRate", s.sampleRate)
	    .Field("frames", s.frames)
	    .Field("sampleSize", s.sampleSize)
	    .Field("compression", s.compression)
	    .Field("baseNote", s.baseNote)
	    .Field("seconds", s.sampleRate > 0 ? static_cast<double>(s.frames) / s.sampleRate : 0.0);
	if (s.loopEnd > s.loopStart) j.Key("sustainLoop").BeginArray().Int(s.loopStart).Int(s.loopEnd).EndArray();
	j.EndObject();
	return true;
}

bool SummariseSfl(const std::filesystem::path& file, Json& j, std::string& error)
{
	std::ifstream in(file, std::ios::binary);
	if (!in) {
		error = "cannot open the file";
		return false;
	}
	std::stringstream ss;
	ss << in.rdbuf();
	std::string text = ss.str();
	return Guarded(
	    [&] {
		    // The glyph table is global, so it is reset first; otherwise glyphs from a file parsed
		    // earlier would be counted too.
		    for (FontGlyph& g : gFontGlyphs) g = FontGlyph{};
		    TextMesh_ParseSFL(text.c_str());
		    int count = 0;
		    j.BeginObject().Field("format", "sfl").Field("lineHeight", static_cast<double>(gFontLineHeight));
		    j.Key("codepoints").BeginArray();
		    for (int c = 0; c < MAX_CODEPOINTS; c++) {
			    const FontGlyph& g = gFontGlyphs[c];
			    if (g.w > 0 || g.h > 0 || g.xAdvance > 0) {
				    j.Int(c);
				    count++;
			    }
		    }
		    j.EndArray().Field("glyphs", count).EndObject();
	    },
	    error);
}
}  // namespace

// Chooses a summary by the lowercased name's suffix, prints the JSON on one line and returns 0, or
// reports the reason and returns 1. ".ter.rsrc" is tested before the plain ".rsrc" test, so
// "Lawn.TER.rsrc" becomes "lawn.ter.rsrc" and goes to the playfield summary rather than the
// generic fork listing.
int Info(const std::filesystem::path& file)
{
	std::string name = Lower(file.filename().string());
	auto ends = [&](const char* suffix) {
		std::string s = suffix;
		return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
	};
	Json j;
	std::string error;
	bool ok;
	if (ends(".3dmf"))
		ok = Summarise3DMF(file, j, error);
	else if (ends(".tga"))
		ok = SummariseTga(file, j, error);
	else if (ends(".aiff") || ends(".aif") || ends(".aifc"))
		ok = SummariseAiff(file, j, error);
	else if (ends(".ter") || ends(".ter.rsrc"))
		ok = SummarisePlayfieldFile(file, j, error);
	else if (ends(".rsrc"))
		ok = SummariseResourceFork(file, j, error);
	else if (ends(".sfl"))
		ok = SummariseSfl(file, j, error);
	else
		return Fail(file, "unknown kind of file (expected .3dmf, .tga, .aiff/.aif/.aifc, .ter, .rsrc or .sfl)");
	if (!ok) return Fail(file, error);
	std::printf("%s\n", j.Text().c_str());
	return 0;
}

// Writes the converted pixels with no header and prints the width and height, which are needed to
// read OUT back. If the file could not be opened, the stream is left failed, so the check after
// the write catches it.
int DecodeImageCommand(const std::filesystem::path& file, const std::filesystem::path& out)
{
	DecodedImage img;
	std::string error;
	if (!DecodeImage(file, img, error)) return Fail(file, error);
	std::ofstream f(out, std::ios::binary);
	f.write(reinterpret_cast<const char*>(img.rgba.data()), static_cast<std::streamsize>(img.rgba.size()));
	if (!f) return Fail(out, "cannot write");
	std::printf("{\"width\":%d,\"height\":%d}\n", img.width, img.height);
	return 0;
}

int DecodeAudioCommand(const std::filesystem::path& file, const std::filesystem::path& out)
{
	DecodedSound s;
	std::string error;
	if (!DecodeSound(file, s, true, error)) return Fail(file, error);
	std::ofstream f(out, std::ios::binary);
	for (int16_t v : s.pcm) {
		// Each sample is written low byte first whatever the host order: -2 (0xFFFE) becomes FE
		// FF.
		char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
		f.write(b, 2);
	}
	if (!f) return Fail(out, "cannot write");
	// Samples are interleaved, so 1000 samples in stereo give 500 frames; with no channels the
	// count is 0.
	int64_t frames = s.channels > 0 ? static_cast<int64_t>(s.pcm.size()) / s.channels : 0;
	std::printf("{\"channels\":%d,\"sampleRate\":%.0f,\"frames\":%lld}\n", s.channels, s.sampleRate,
	            static_cast<long long>(frames));
	return 0;
}

}  // namespace DataTool
