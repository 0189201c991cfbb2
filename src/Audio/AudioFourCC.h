// Four-character codes of the audio formats, spelled as strings so that no multi-character literals are needed.
#pragma once

#include <cstdint>

namespace Mirel {

constexpr uint32_t AudioFourCC(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

}  // namespace Mirel
