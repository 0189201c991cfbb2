// Data tool: `info` (a JSON summary of one file) and the two decode commands.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "DataTool.h"
#include "QD3D/ThreeDMF.h"
#include "Toolbox/AppleDouble.h"
#include "Toolbox/ResourceFork.h"

#if __has_include("QD3D/TextMesh.h")
#include "QD3D/TextMesh.h"
#define VERDIL_HAVE_SFL_READER 1
#endif

namespace DataTool {

namespace {
std::string Lower(std::string s)
{
	std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	return s;
}

int Fail(const std::filesystem::path& file, const std::string& why)
{
	std::fprintf(stderr, "verdil-data: %s: %s\n", file.string().c_str(), why.c_str());
	return 1;
}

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

bool SummariseResourceFork(const std::filesystem::path& file, Json& j, std::string& error)
{
	std::ifstream in(file, std::ios::binary);
	if (!in) {
		error = "cannot open the file";
		return false;
	}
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
		    j.EndArray().EndObject();
	    },
	    error);
}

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
#ifdef VERDIL_HAVE_SFL_READER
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
#else
	(void)file;
	(void)j;
	error = "this build has no font reader";
	return false;
#endif
}
}  // namespace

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
	else if (ends(".rsrc"))
		ok = SummariseResourceFork(file, j, error);
	else if (ends(".sfl"))
		ok = SummariseSfl(file, j, error);
	else
		return Fail(file, "unknown kind of file (expected .3dmf, .tga, .aiff/.aif/.aifc, .rsrc or .sfl)");
	if (!ok) return Fail(file, error);
	std::printf("%s\n", j.Text().c_str());
	return 0;
}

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
		char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
		f.write(b, 2);
	}
	if (!f) return Fail(out, "cannot write");
	int64_t frames = s.channels > 0 ? static_cast<int64_t>(s.pcm.size()) / s.channels : 0;
	std::printf("{\"channels\":%d,\"sampleRate\":%.0f,\"frames\":%lld}\n", s.channels, s.sampleRate,
	            static_cast<long long>(frames));
	return 0;
}

}  // namespace DataTool
