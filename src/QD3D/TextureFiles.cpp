// Texture file preparation: power-of-two padding, black key-out with edge padding, grey to alpha.

#include "QD3D/TextureFiles.h"

#include <cstdio>
#include <cstring>

#include "QD3D/Renderer.h"
#include "QD3D/TGA.h"
#include "QD3D/ThreeDMF.h"
#include "System/Alerts.h"
#include "System/StartUp.h"
#include "Toolbox/Memory.h"

using namespace Mirel;

namespace
{

// Returns the smallest power of two that is at least n, found by doubling from 1: 300 gives 512,
// 256 stays 256, and 0 or 1 gives 1.
int NextPowerOfTwo(int n)
{
	int p = 1;
	while (p < n)
		p <<= 1;
	return p;
}

} // namespace

TexturePixels QD3D_PrepareTextureFile(const FSSpec* spec, uint32_t flags)
{
	TGAHeader header;
	Ptr pixels = nullptr;
	OSErr err = ReadTGA(spec, &pixels, &header, true);
	GAME_ASSERT(err == noErr);
	GAME_ASSERT(header.bpp == 32);
	GAME_ASSERT(header.imageType == TGA_IMAGETYPE_CONVERTED_RGBA);

	int width = header.width;
	int height = header.height;

	// Each source row is copied to the start of its row in a zero-filled block, so the added
	// columns on the right and rows at the bottom are transparent black; for example 300x200
	// becomes 512x256.
	if (flags & kTextureFlagPowerOfTwo)
	{
		const int paddedWidth = NextPowerOfTwo(width);
		const int paddedHeight = NextPowerOfTwo(height);
		if (paddedWidth != width || paddedHeight != height)
		{
			Ptr padded = NewPtrClear(paddedWidth * paddedHeight * 4);
			for (int y = 0; y < height; y++)
				std::memcpy(padded + (size_t) y * paddedWidth * 4, pixels + (size_t) y * width * 4, (size_t) width * 4);
			DisposePtr(pixels);
			pixels = padded;
			width = paddedWidth;
			height = paddedHeight;
		}
	}

	auto* texels = (uint8_t*) pixels;
	const size_t texelCount = (size_t) width * height;
	bool withAlpha;

	if (flags & kTextureFlagKeyOutBlack)
	{
		// Any alpha in the file is overwritten: pure black texels get alpha 0 and every other
		// texel alpha 255.
		for (size_t i = 0; i < texelCount; i++)
		{
			uint8_t* t = texels + 4 * i;
			t[3] = (t[0] == 0 && t[1] == 0 && t[2] == 0) ? 0 : 0xFF;
		}

		// The pixel buffer is handed to EdgePadding as an RGBA32 pixmap so that the keyed-out
		// texels take their neighbours' colours.
		Pixmap pixmap{};
		pixmap.image = texels;
		pixmap.width = (uint32_t) width;
		pixmap.height = (uint32_t) height;
		pixmap.rowBytes = (uint32_t) width * 4;
		pixmap.pixelSize = 32;
		pixmap.pixelType = kQ3PixelTypeRGBA32;
		pixmap.byteOrder = kQ3EndianBig;
		EdgePadding(&pixmap);
		withAlpha = true;
	}
	else if (flags & kTextureFlagGrayscaleToAlpha)
	{
		// Alpha is taken from byte 2 before the colour bytes are set to 255, so this order of
		// steps must stay.
		for (size_t i = 0; i < texelCount; i++)
		{
			uint8_t* t = texels + 4 * i;
			t[3] = t[2];
			t[0] = t[1] = t[2] = 0xFF;
		}
		withAlpha = true;
	}
	else
	{
		// Without either conversion the pixels are left as read, and only the KeepAlpha flag
		// decides whether alpha is uploaded.
		withAlpha = (flags & kTextureFlagKeepAlpha) != 0;
	}

	return {pixels, width, height, withAlpha};
}

GLuint QD3D_LoadTextureFile(int textureNumber, uint32_t flags)
{
	char path[128];
	std::snprintf(path, sizeof(path), ":Images:Textures:%d.tga", textureNumber);

	// A missing file is reported by the read below ("err == noErr").
	FSSpec spec;
	FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, path, &spec);

	TexturePixels texture = QD3D_PrepareTextureFile(&spec, flags);
	// The source is always 4 bytes per texel; an internal format of GL_RGB drops the alpha channel
	// on upload.
	GLuint name = Render_LoadTexture(texture.withAlpha ? GL_RGBA : GL_RGB, texture.width, texture.height,
	                                 GL_RGBA, GL_UNSIGNED_BYTE, texture.pixels, flags);
	DisposePtr(texture.pixels);
	return name;
}
