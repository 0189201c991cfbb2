// Start-up and shutdown of the whole Toolbox layer, and its small shared services.
#pragma once

#include <string_view>

namespace Mirel {

// Start-up, in order: host volume 0 and the System file's reference number 0, the note-frequency
// table, the audio device and mixer. Calling it again while the layer is up changes nothing; after a
// shutdown it starts the audio again (the host volume and its directory IDs live for the whole run).
void InitToolboxLayer();

// Shutdown: disposes every sound channel still open, then closes the audio device.
void ShutdownToolboxLayer();

// Writes "[TODO] <name>: <message>" (name in bold) to standard error, red when severity > 0, else
// yellow. Severity > 1 then throws std::runtime_error with the uncoloured text.
void ReportUnimplemented(std::string_view name, std::string_view message, int severity);

// The host's default beep.
void SysBeep(short duration);

}  // namespace Mirel
