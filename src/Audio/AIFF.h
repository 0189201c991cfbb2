// Reader of AIFF and AIFF-C sound files (the format of every music and effect file of the game).
//
// The file is a chain of big-endian IFF chunks inside a FORM of type "AIFF" or "AIFC". COMM, FVER, MARK, INST and
// SSND are read; other chunks are skipped. Every malformed file raises an exception with a fixed message
// ("AIFF: …", "Read past end of stream!", "invalid map<K, T> key", "unknown AIFF-C compression type", …).
#pragma once

#include "Audio/SoundManager.h"
#include "Toolbox/ToolboxTypes.h"

#include <istream>

namespace Mirel {

// Reads the chunks into `info` (its data pointer stays null) and leaves the stream at the first sample byte,
// whose position it returns.
std::streamoff ParseAIFF(std::istream& stream, SoundInfo* info);

// ParseAIFF, then a handle in the layer's own sound format holding the file's sample data as stored.
Handle LoadAIFFAsSndHandle(std::istream& stream);

}  // namespace Mirel
