// Start-up and shutdown of the whole Toolbox layer, and its small shared services.

#include "Toolbox/ToolboxLayer.h"

#include "Audio/Mixer.h"
#include "Audio/SoundManager.h"
#include "Toolbox/FileRefNums.h"
#include "Toolbox/HostFiles.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

namespace Mirel {

namespace {
bool gToolboxLayerUp = false;   // between InitToolboxLayer and ShutdownToolboxLayer
}

//
// InitToolboxLayer
//
void InitToolboxLayer()
{
	if (gToolboxLayerUp)
		return;

	// 1. Files: volume 0 anchors every path; reference number 0 stands for the System file.
	if (!IsHostVolumeCreated())
	{
		CreateHostVolume();
		if (AllocateRefNum() != 0)
			throw std::logic_error("expecting 0 for system refnum");
	}

	// 2. Note-frequency table of the Sound Manager (audio).
	FillNoteFrequencyTable();

	// 3. Audio device and mixer (audio).
	if (!cmixer::IsAudioDeviceOpen())
		cmixer::OpenAudioDevice();

	gToolboxLayerUp = true;
}

//
// ShutdownToolboxLayer
//
void ShutdownToolboxLayer()
{
	gToolboxLayerUp = false;

	// 1. Dispose every sound channel still open (audio).
	DisposeAllSndChannels();

	// 2. Close the audio device (audio).
	cmixer::CloseAudioDevice();
}

//
// ReportUnimplemented
//
void ReportUnimplemented(std::string_view name, std::string_view message, int severity)
{
	std::string text = "[TODO] \x1b[1m";
	text += name;
	text += "\x1b[22m";
	if (!message.empty())
	{
		text += ": ";
		text += message;
	}

	std::cerr << (severity > 0 ? "\x1b[31m" : "\x1b[33m") << text << "\x1b[0m" << std::endl;

	if (severity > 1)
		throw std::runtime_error(text);
}

//
// SysBeep: the terminal bell is the host's default beep.
//
void SysBeep(short)
{
	std::fputc('\a', stderr);
	std::fflush(stderr);
}

}  // namespace Mirel
