// Sound Manager over the software mixer: channels, immediate commands, file playback and 'snd ' resources.
//
// Every SndChannel owns one mixer source (a cmixer::WavStream). Sound data is decoded to PCM before it plays.
// Besides 'snd ' resources the layer has its own in-memory sound format (never stored in files):
//   bytes 0–5   the tag "miMIRL"
//   bytes 6–69  a SoundInfo as held in memory (64 bytes)
//   bytes 70…   the sample data (16-bit host-order PCM after decompression, or the raw data as loaded)
// Its sound header starts at byte 2 ("MIRL"), so GetSoundHeaderOffset gives 2 for it.
//
// All calls come from the main thread. Changes of a source's membership in the mixer and resets happen under the
// mixer lock; parameters are whole-value stores the audio thread picks up on its next pass. A file-play
// completion routine runs on the audio thread with the mixer lock held, so it must only set flags.
#pragma once

#include "Toolbox/ToolboxTypes.h"

#include <cstddef>
#include <cstdint>

namespace cmixer {
class WavStream;
}

namespace Mirel {

// ---- Result codes of the Sound Manager ----
enum : OSErr {
    badChannel = -205,
    badFormat = -206,
    badFileFormat = -208,
};

// ---- Synthesizers, init flags, header encodings ----
constexpr SInt16 sampledSynth = 5;
constexpr SInt32 initNoInterp = 0x0004;
constexpr SInt32 initMono = 0x0080;
constexpr SInt32 initStereo = 0x00C0;
constexpr SInt32 initMACE6 = 0x0400;
constexpr UInt8 stdSH = 0x00;
constexpr UInt8 extSH = 0xFF;
constexpr UInt8 cmpSH = 0xFE;

// ---- Commands (bit 15 is ignored when dispatching) ----
enum : UInt16 {
    nullCmd = 0,
    quietCmd = 3,
    flushCmd = 4,
    reInitCmd = 5,
    freqCmd = 42,
    ampCmd = 43,
    volumeCmd = 46,
    soundCmd = 80,
    bufferCmd = 81,
    rateCmd = 82,
    rateMultiplierCmd = 86,
    mirelLoopCmd = 0x7001,    // param1 ≠ 0: loop the channel's sound
    mirelPauseCmd = 0x7002,   // pause a playing channel
    mirelResumeCmd = 0x7003,  // resume a paused channel
};

struct SndCommand {
    UInt16 cmd;
    SInt16 param1;
    intptr_t param2;  // a pointer for bufferCmd / soundCmd
};

struct SndChannel;
struct ChannelImpl;
using SndChannelPtr = SndChannel*;
using SndCallBackProcPtr = void (*)(SndChannelPtr, SndCommand*);
using FilePlayCompletionProcPtr = void (*)(SndChannelPtr);

struct SndChannel {
    SndChannel* nextChan;         // next channel in the layer's list, or null
    SndCallBackProcPtr callBack;  // stored, never called
    ChannelImpl* channelImpl;
};

// The 24-byte channel status record.
struct SCStatus {
    SInt32 scStartTime;
    SInt32 scEndTime;
    SInt32 scCurrentTime;
    Boolean scChannelBusy;
    Boolean scChannelDisposed;
    Boolean scChannelPaused;
    Boolean scUnused;
    UInt32 scChannelAttributes;
    SInt32 scCPULoad;
};
static_assert(sizeof(SCStatus) == 24, "SCStatus is 24 bytes");

// What a sound header says.
struct SoundInfo {
    SInt16 nChannels;
    SInt32 nFrames;             // packets for compressed data
    SInt16 sampleSize;          // bits per sample of the decoded data
    UInt8 bigEndian;
    double sampleRate;          // Hz
    UInt8 isCompressed;
    OSType compressionType;
    const char* dataStart;
    SInt32 compressedLength;    // bytes
    SInt32 decompressedLength;  // bytes
    SInt8 baseNote;
    SInt32 loopStart;           // frames
    SInt32 loopEnd;
};
static_assert(sizeof(SoundInfo) == 64, "the layer's sound handle holds a 64-byte SoundInfo");

constexpr int kMirelSoundTagLength = 6;                  // "miMIRL"
constexpr int kMirelSoundInfoOffset = 6;
constexpr int kMirelSoundDataOffset = 70;
constexpr int kMirelSoundHeaderOffset = 2;               // "MIRL" …

// Writes the layer's own sound handle header (tag and SoundInfo) at the start of `handleData`.
void WriteMirelSoundHeader(char* handleData, const SoundInfo& info);

// ---- Note frequencies ----
void FillNoteFrequencyTable();  // once, by InitToolboxLayer
double NoteFrequency(int note); // entry for 0 … 127, 440 for any other note

// ---- Channels ----
OSErr SndNewChannel(SndChannelPtr* chan, SInt16 synth, SInt32 init, SndCallBackProcPtr userRoutine);
OSErr SndDisposeChannel(SndChannelPtr chan, Boolean quietNow);
OSErr SndDoImmediate(SndChannelPtr chan, const SndCommand* cmd);
OSErr SndChannelStatus(SndChannelPtr chan, SInt16 theLength, SCStatus* theStatus);
OSErr SndStartFilePlay(SndChannelPtr chan, SInt16 fRefNum, SInt16 resNum, SInt32 bufferSize, void* theBuffer,
                       void* theSelection, FilePlayCompletionProcPtr theCompletion, Boolean async);
OSErr SndStopFilePlay(SndChannelPtr chan, Boolean quietNow);
OSErr SndPauseFilePlay(SndChannelPtr chan);
UInt32 SndSoundManagerVersion();
OSErr GetDefaultOutputVolume(SInt32* level);
OSErr SetDefaultOutputVolume(SInt32 level);

// Reads a whole sound file from an open fork, chosen by the file's extension (".AIFF", ".AIFC", ".AIF" in any
// letter case), into the layer's own sound format; null for any other kind of file.
Handle LoadSoundFileAsSndHandle(SInt16 refNum);

// Disposes every channel still open (ShutdownToolboxLayer).
void DisposeAllSndChannels();
int GetSndChannelCount();

// ---- Sound headers and 'snd ' resources ----
OSErr GetSoundHeaderOffset(Handle sndHandle, SInt32* offset);
void GetSoundInfo(const char* header, SoundInfo* info);
// Replaces *sndHandle with the layer's own format holding 16-bit host-order PCM; *offset := 2.
void DecompressSndHandle(Handle* sndHandle, SInt32* offset);

// Stops and resets the channel's source, sets it up with the sound at `header` (decoding compressed data into
// the source's own buffer; uncompressed data is copied when `copy`, else played in place and must outlive
// playback) and starts it.
void InstallSoundInChannel(SndChannelPtr chan, const char* header, bool copy);

// The data step of InstallSoundInChannel, on its own so that tools see exactly the samples a channel plays:
// stops and resets `source`, then loads it with the sound at `header` (compressed data decoded into the
// source's own buffer as 16-bit PCM, uncompressed data copied when `copy` or lent otherwise). Returns the
// header's SoundInfo; the source is left stopped, without pitch, volume or loop settings.
SoundInfo LoadSoundIntoSource(cmixer::WavStream& source, const char* header, bool copy);

// For tests and the game's status queries: the channel's mixer source state, pan, gain and pitch settings.
struct SndChannelSettings {
    int state;          // cmixer::State
    double pan;
    double gain;
    int baseNote;
    int playbackNote;
    double pitchMultiplier;
    bool loop;
    bool interpolate;
    double sourcePitchRate;  // the source's fixed-point rate / 4096
    bool sourceLoop;
};
SndChannelSettings GetSndChannelSettings(SndChannelPtr chan);

}  // namespace Mirel
