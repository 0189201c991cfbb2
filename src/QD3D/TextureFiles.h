// Numbered texture files: a TGA read as R,G,B,A, optionally padded to power-of-two size, keyed out on
// black (with edge padding) or turned into an alpha mask, then uploaded.

#pragma once

#include <GL/gl.h>
#include <cstdint>

#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxTypes.h"

enum
{
	kTextureFlagClampU = 0x01,            // clamp s at the edge instead of repeating
	kTextureFlagClampV = 0x02,            // clamp t
	kTextureFlagKeyOutBlack = 0x10,       // pure black texels become transparent, then edge padding
	kTextureFlagGrayscaleToAlpha = 0x20,  // white texels with alpha from the blue component
	kTextureFlagKeepAlpha = 0x40,         // upload with an alpha channel
	kTextureFlagPowerOfTwo = 0x80,        // pad the image to power-of-two dimensions
};

// The pixels of a prepared texture: width x height R,G,B,A bytes in a Toolbox pointer block that the
// caller disposes of, and whether the upload keeps the alpha channel.
struct TexturePixels
{
	Mirel::Ptr pixels;
	int width;
	int height;
	bool withAlpha;
};

// Reads and prepares a texture file (every step of QD3D_LoadTextureFile but the upload). A file that
// can't be read is the fatal assertion "err == noErr".
TexturePixels QD3D_PrepareTextureFile(const Mirel::FSSpec* spec, uint32_t flags);

// Loads ":Images:Textures:<textureNumber>.tga" from the data folder and uploads it; returns the GL name.
GLuint QD3D_LoadTextureFile(int textureNumber, uint32_t flags);
