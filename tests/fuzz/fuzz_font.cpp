// Fuzz target: the bitmap font's description file (the glyph table the text meshes read) on arbitrary
// text. A parse must end in the loaded table or a fatal assertion; a loaded table is then used the way
// the screens use it: every code point laid out in one text mesh, which is then rebuilt in place.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QD3D/TextMesh.h"
#include "QD3D/TriMesh.h"
#include "System/Alerts.h"

namespace {

// Every code point but the terminator, with line breaks among them.
std::string AllCodePoints()
{
	std::string text;
	for (int c = 1; c < MAX_CODEPOINTS; c++)
	{
		text.push_back(char(c));
		if (c % 64 == 0)
			text.push_back('\n');
	}
	return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	setenv("VERDIL_NO_DIALOGS", "1", 1);
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	// Fatal assertions print a line each; keep the fuzzer's output readable.
	if (!std::freopen("/dev/null", "w", stdout))
		std::abort();
	TextMesh_SetFontTexture(1);   // a name only: nothing is drawn
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// The game reads the file whole and terminates it; an inner NUL ends the text early, as it would there.
	const std::string file(reinterpret_cast<const char*>(data), size);
	try
	{
		TextMesh_ParseSFL(file.c_str());
	}
	catch (const QuitRequest&)
	{
		return 0;
	}

	static const std::string text = AllCodePoints();
	TextStyle style;
	TextMesh_DefaultStyle(&style);
	for (int align : {kTextMeshAlignLeft, kTextMeshAlignCenter, kTextMeshAlignRight})
	{
		style.align = align;
		TriMeshData* mesh = TextMesh_NewMesh(&style, text.c_str());
		TextMesh_SetMesh(&style, "A\nB C", mesh);
		TriMesh_Free(mesh);
	}
	return 0;
}
