// Sound Manager emulation: channels over mixer sources, immediate commands, file playback, sound headers.
//
// Invariants:
// - Every open channel has exactly one ChannelImpl, in a doubly linked list whose head is the newest channel;
//   each SndChannel's nextChan mirrors that list (the next older channel's record, or null).
// - A channel's source is removed from the mixer before the source is destroyed.
#include "Audio/SoundManager.h"

#include "Audio/AIFF.h"
#include "Audio/AudioFourCC.h"
#include "Audio/Codecs.h"
#include "Audio/Mixer.h"
#include "Toolbox/FileRefNums.h"
#include "Toolbox/Memory.h"
#include "Toolbox/StructPack.h"
#include "Toolbox/ToolboxLayer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace Mirel {

// Per-channel state kept apart from the SndChannel record. Pan, gain, notes, pitch multiplier and
// interpolation are remembered here so that SetUpSource can reapply them to the mixer source
// whenever a new sound is installed. baseNote comes from each sound header; playbackNote comes
// from freqCmd.
struct ChannelImpl {
    ChannelImpl* prev = nullptr;  // newer channel
    ChannelImpl* next = nullptr;  // older channel
    SndChannelPtr sndChannel = nullptr;
    // Set only when SndNewChannel allocated the record itself because the caller passed a null
    // *chan. SndDisposeChannel deletes the record only in that case and leaves caller-supplied
    // memory alone.
    bool ownsSndChannel = false;
    cmixer::WavStream source;
    // -1 is left only, +1 is right only and 0 is centred, as volumeCmd derives it.
    double pan = 0.0;
    // 1.0 is unity, which is 256 in ampCmd and volumeCmd units. ApplyParams caps it at
    // MAX_CHANNEL_GAIN.
    double gain = 1.0;
    // Both notes default to 60, so the pitch ratio stays 1 until a header or freqCmd changes one
    // of them.
    uint8_t baseNote = 60;
    uint8_t playbackNote = 60;
    // From rateCmd or rateMultiplierCmd as 16.16 fixed point. It multiplies the note ratio in
    // ApplyParams.
    double pitchMultiplier = 1.0;
    bool loop = false;
    // Cleared by reInitCmd when the init flags carry initNoInterp.
    bool interpolate = true;
};

namespace {

// Indices 0…128 are filled, but NoteFrequency only reads 0…127.
constexpr int NOTE_TABLE_SIZE = 129;
// A volume above 640 in 256-per-unity terms (640 / 256 = 2.5) is clamped to this.
constexpr double MAX_CHANNEL_GAIN = 2.5;
// 4+4+4+4+4+1+1 bytes. The C struct below has two bytes of trailing padding, so only these 22
// bytes are copied into it.
constexpr int SOUND_HEADER_LENGTH = 22;    // the ">IiIIIbb" part every sound header starts with
// Poll interval of the blocking wait in a synchronous SndStartFilePlay.
constexpr Uint32 FILE_PLAY_POLL_MS = 100;

// Bits that choose which groups of ChannelImpl fields ApplyParams pushes to the source.
enum ApplyFlags { kApplyVolume = 1, kApplyPitch = 2, kApplyLoop = 4, kApplyInterpolation = 8 };

// Filled lazily on the first NoteFrequency call, or eagerly by FillNoteFrequencyTable.
double gNoteFrequencies[NOTE_TABLE_SIZE];
bool gNoteFrequenciesFilled = false;

// The newest channel. gChannelCount tracks the list length and is changed only by SndNewChannel
// and UnlinkChannel.
ChannelImpl* gChannelHead = nullptr;
int gChannelCount = 0;

// The first two bytes are the 16-bit format word that GetSoundHeaderOffset recognises. The last
// four begin the header at offset 2, which ParseSoundHeader checks.
const char kMirelTag[kMirelSoundTagLength + 1] = "miMIRL";

// Big-endian reads over a byte range whose end may be unknown (SIZE_MAX); running past a known end fails with the
// stream routines' text.
class HeaderReader {
public:
    HeaderReader(const char* start, size_t available) : start(start), available(available) {}
    void Need(size_t n) const
    {
        // The test is split so that position + n is never computed and cannot overflow. With
        // available 10, position 8 and n 4, the check 8 > 6 throws.
        if (n > available || position > available - n) throw std::out_of_range("Read past end of stream!");
    }
    const char* Here() const { return start + position; }
    size_t Position() const { return position; }
    void Skip(size_t n) { Need(n); position += n; }
    void Copy(void* out, size_t n) { Need(n); std::memcpy(out, start + position, n); position += n; }
    // Bytes 0x01 0x02 give 0x0102, high byte first.
    uint16_t U16() { uint8_t b[2]; Copy(b, 2); return uint16_t(b[0] << 8 | b[1]); }
    uint32_t U32() { uint8_t b[4]; Copy(b, 4); return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }

private:
    const char* start;
    size_t available;
    size_t position = 0;
};

// The channel's implementation, or null for anything that is not an open channel (never dereferences a
// pointer that is not in the list, so a disposed channel is refused rather than touched).
ChannelImpl* Impl(SndChannelPtr chan)
{
    // Linear search from the newest channel, so every channel call costs time in proportion to the
    // number of open channels.
    if (!chan) return nullptr;
    for (ChannelImpl* impl = gChannelHead; impl; impl = impl->next)
        if (impl->sndChannel == chan) return impl;
    return nullptr;
}

int32_t ClampLength(int64_t length)
{
    // Negative lengths become 0. The upper bound leaves room for kMirelSoundDataOffset, so
    // DecompressSndHandle's allocation of length + 70 still fits in an int32.
    return int32_t(std::clamp<int64_t>(length, 0, std::numeric_limits<int32_t>::max() - kMirelSoundDataOffset));
}

// Pushes the chosen ChannelImpl fields into the mixer source. It is called after every parameter
// command and after each new sound.
void ApplyParams(ChannelImpl* impl, int flags)
{
    if (flags & kApplyPitch) {
        // The pitch is the ratio of playback to base note frequency. For example, base 60 and
        // playback 72 is one octave, about 2.0, before multiplying by pitchMultiplier.
        const double base = NoteFrequency(impl->baseNote);
        // A base note of 0 has no frequency; play such a sound at its recorded rate rather than at infinity.
        const double ratio = base > 0 ? NoteFrequency(impl->playbackNote) / base : 1.0;
        impl->source.SetPitch(ratio * impl->pitchMultiplier);
    }
    if (flags & kApplyVolume) {
        // The clamp is written back into impl->gain, so GetSndChannelSettings reports the capped
        // value.
        impl->gain = std::min(impl->gain, MAX_CHANNEL_GAIN);
        impl->source.SetPan(impl->pan);
        impl->source.SetGain(impl->gain);
    }
    if (flags & kApplyInterpolation) impl->source.SetInterpolation(impl->interpolate);
    if (flags & kApplyLoop) impl->source.SetLoop(impl->loop);
}

// Parses a sound header whose bytes are known to extend `available` bytes (SIZE_MAX when unknown).
void ParseSoundHeader(const char* header, size_t available, SoundInfo* info)
{
    HeaderReader reader(header, available);
    reader.Need(4);
    // The layer's own format: the tag "MIRL" is followed by a raw SoundInfo. The stored dataStart
    // is replaced by header + 68, which is byte 70 of the handle, because the pointer in the bytes
    // is not meaningful.
    if (std::memcmp(header, "MIRL", 4) == 0) {
        reader.Need(4 + sizeof(SoundInfo));
        std::memcpy(info, header + 4, sizeof(SoundInfo));
        info->dataStart = header + (kMirelSoundDataOffset - kMirelSoundHeaderOffset);
        return;
    }

    struct {
        uint32_t samplePtr;
        int32_t length;
        uint32_t sampleRate;
        uint32_t loopStart;
        uint32_t loopEnd;
        int8_t encode;
        int8_t baseFrequency;
    } raw;
    static_assert(sizeof(raw) == 24);
    reader.Copy(&raw, SOUND_HEADER_LENGTH);
    // Converts the copied fields from big-endian to host order, following the format string.
    SwapStructFields(">IiIIIbb", &raw);

    if (raw.samplePtr != 0) ReportUnimplemented("GetSoundInfo", "expected 0 at the beginning of an snd", 2);

    *info = SoundInfo{};
    // The rate is 16.16 fixed point, so 22050 << 16 becomes 22050.0 Hz.
    info->sampleRate = raw.sampleRate / 65536.0;
    // A signed byte. SetUpSource casts it back to uint8_t, so values above 127 reach NoteFrequency
    // as 128…255 and play as 440 Hz.
    info->baseNote = raw.baseFrequency;
    info->loopStart = int32_t(raw.loopStart);
    info->loopEnd = int32_t(raw.loopEnd);

    const uint8_t encoding = uint8_t(raw.encode);
    switch (encoding) {
    // In the standard header the length field is a byte count, which equals the frame count for
    // 8-bit mono.
    case stdSH:
        info->compressionType = AudioFourCC("raw ");
        info->isCompressed = false;
        info->bigEndian = true;  // 8-bit data: byte order does not matter
        info->sampleSize = 8;
        info->nChannels = 1;
        info->nFrames = raw.length;
        info->dataStart = reader.Here();
        info->compressedLength = ClampLength(raw.length);
        info->decompressedLength = info->compressedLength;
        break;
    // In the extended header the length field holds the channel count. 22 + 4 + 22 + 2 + 14 bytes
    // bring dataStart to the end of a 64-byte header.
    case extSH: {
        info->nFrames = int32_t(reader.U32());
        reader.Skip(22);
        info->sampleSize = int16_t(reader.U16());
        reader.Skip(14);
        info->isCompressed = false;
        info->bigEndian = true;
        info->compressionType = info->sampleSize == 8 ? AudioFourCC("raw ") : AudioFourCC("twos");
        info->nChannels = int16_t(raw.length);
        info->dataStart = reader.Here();
        // Computed in 64 bits before clamping. For example, 16-bit stereo with 1000 frames gives
        // 16 × 2 × 1000 / 8 = 4000 bytes.
        const int64_t bytes = int64_t(info->sampleSize) * info->nChannels * int64_t(info->nFrames) / 8;
        info->compressedLength = ClampLength(bytes);
        info->decompressedLength = info->compressedLength;
        break;
    }
    // The compressed header is also 64 bytes: 22 + 4 + 14 + 4 + 20. A zero format word falls back
    // to "MAC3".
    case cmpSH: {
        info->nFrames = int32_t(reader.U32());
        reader.Skip(14);
        OSType format = reader.U32();
        if (format == 0) format = AudioFourCC("MAC3");
        reader.Skip(20);
        info->compressionType = format;
        info->isCompressed = true;
        info->bigEndian = true;
        info->nChannels = int16_t(raw.length);
        info->dataStart = reader.Here();
        auto codec = MakeCodec(format);
        info->sampleSize = int16_t(codec->DecodedBitDepth());
        // For compressed data nFrames counts packets per channel. As a worked case, 1 channel of
        // 100 packets with a 34-byte, 64-sample codec gives 3400 input bytes and 100 × 64 × 2 =
        // 12800 decoded bytes.
        const int64_t packets = int64_t(info->nChannels) * int64_t(info->nFrames);
        info->compressedLength = ClampLength(int64_t(codec->BytesPerPacket()) * packets);
        info->decompressedLength = ClampLength(int64_t(codec->SamplesPerPacket()) * packets * 2);
        break;
    }
    default:
        // If the report returns, info keeps only rate, note and loop points, with zero lengths and
        // a null dataStart, which DecompressSndHandle then refuses.
        ReportUnimplemented("GetSoundInfo", "unsupported snd header encoding " + std::to_string(int(encoding)), 2);
    }
}

// Decodes compressed sound data into `output`, which must be exactly the decoded size. The size relation is
// checked before the caller allocates, so a lying header cannot make it reserve a huge buffer.
void CheckDecodedSize(Codec& codec, int channels, std::span<const uint8_t> input, int64_t decodedBytes)
{
    // The most output the input could possibly yield, taking 2 bytes per decoded sample. For
    // example, 3400 bytes at 34 bytes per 64 samples gives 12800. The empty-output Decode call
    // lets the codec raise its own size error first; the throw after it covers a Decode that
    // returns.
    const int64_t largest = int64_t(input.size()) * codec.SamplesPerPacket() * 2 / codec.BytesPerPacket();
    if (decodedBytes > largest) {
        codec.Decode(channels, input, std::span<uint8_t>());  // reports the codec's own size error
        throw std::invalid_argument("incorrect output size");
    }
}

std::span<const uint8_t> CompressedBytes(const SoundInfo& info)
{
    // A negative length becomes an empty span.
    return {reinterpret_cast<const uint8_t*>(info.dataStart), size_t(std::max(info.compressedLength, 0))};
}

// Loads the sound, then takes the loop from the header when the loop region spans more than one
// frame. kApplyLoop is not passed, so a loop flag from mirelLoopCmd is not reapplied to a new
// sound here.
void SetUpSource(ChannelImpl* impl, const char* header, bool copy)
{
    cmixer::WavStream& source = impl->source;
    const SoundInfo info = LoadSoundIntoSource(source, header, copy);

    impl->baseNote = uint8_t(info.baseNote);
    // The subtraction is done in 64 bits so that extreme int32 loop points cannot overflow.
    // loopStart 0 with loopEnd 1 gives no loop.
    if (int64_t(info.loopEnd) - int64_t(info.loopStart) > 1) {
        source.SetLoop(true);
        // The loop start is set only when it lies inside the loaded sound's frames.
        if (info.loopStart >= 0 && info.loopStart < source.GetLengthFrames()) source.SetLoopStart(info.loopStart);
    }
    ApplyParams(impl, kApplyPitch | kApplyVolume | kApplyInterpolation);
}

// Keeps the nextChan mirror. The newer neighbour's record is pointed at the older neighbour's
// record; when the channel is the head, only gChannelHead moves. The removed record's own nextChan
// is left as it was.
void UnlinkChannel(ChannelImpl* impl)
{
    if (impl->prev) {
        impl->prev->next = impl->next;
        impl->prev->sndChannel->nextChan = impl->next ? impl->next->sndChannel : nullptr;
    } else {
        gChannelHead = impl->next;
    }
    if (impl->next) impl->next->prev = impl->prev;
    impl->prev = impl->next = nullptr;
    gChannelCount--;
}

}  // namespace

//-----------------------------------------------------------------------------
// Sound data into a mixer source

SoundInfo LoadSoundIntoSource(cmixer::WavStream& source, const char* header, bool copy)
{
    // Stop and reset happen under the mixer lock, so the audio thread is not mid-pass over the old
    // data when GetBuffer and Init below replace it.
    cmixer::gMixer.Lock();
    source.Stop();
    source.Reset();
    cmixer::gMixer.Unlock();

    SoundInfo info;
    GetSoundInfo(header, &info);

    // NaN or infinity becomes 0, and the clamp to 0…1e9 keeps the int conversion in range.
    const double rate = std::isfinite(info.sampleRate) ? std::clamp(info.sampleRate, 0.0, 1.0e9) : 0.0;
    const int sampleRate = int(rate);  // truncated toward zero

    if (info.isCompressed) {
        // Every codec writes 16-bit host-order samples, whatever depth the header states for its data.
        auto codec = MakeCodec(info.compressionType);
        std::span<const uint8_t> input = CompressedBytes(info);
        // The size check runs before GetBuffer reserves decompressedLength bytes.
        CheckDecodedSize(*codec, info.nChannels, input, info.decompressedLength);
        uint8_t* buffer = source.GetBuffer(size_t(info.decompressedLength));
        codec->Decode(info.nChannels, input, std::span<uint8_t>(buffer, size_t(info.decompressedLength)));
        source.Init(sampleRate, 16, info.nChannels, false, buffer, size_t(info.decompressedLength));
    } else {
        const size_t length = size_t(std::max(info.compressedLength, 0));
        const uint8_t* data = reinterpret_cast<const uint8_t*>(info.dataStart);
        // Without copy, the source reads the caller's bytes in place.
        if (copy) {
            uint8_t* buffer = source.GetBuffer(length);
            if (length) std::memcpy(buffer, data, length);
            data = buffer;
        }
        source.Init(sampleRate, info.sampleSize, info.nChannels, info.bigEndian, data, length);
    }
    return info;
}

//-----------------------------------------------------------------------------
// Sound handle header

void WriteMirelSoundHeader(char* handleData, const SoundInfo& info)
{
    // Only the tag and SoundInfo are written. The sample data at byte 70 is the caller's job, and
    // the stored dataStart is never read back, because ParseSoundHeader recomputes it.
    std::memcpy(handleData, kMirelTag, kMirelSoundTagLength);
    std::memcpy(handleData + kMirelSoundInfoOffset, &info, sizeof(SoundInfo));
}

//-----------------------------------------------------------------------------
// Note frequencies

void FillNoteFrequencyTable()
{
    // Note 0 has frequency 0, which ApplyParams treats as "no base note". Note 70 maps to 440 Hz
    // and each step is one semitone, so 82 gives 880 Hz. The values are rounded through float.
    gNoteFrequencies[0] = 0;
    for (int n = 1; n < NOTE_TABLE_SIZE; n++) gNoteFrequencies[n] = float(440.0 * std::pow(2.0, (n - 70) / 12.0));
    gNoteFrequenciesFilled = true;
}

double NoteFrequency(int note)
{
    // The lazy fill lets calls made before FillNoteFrequencyTable still get correct values.
    if (!gNoteFrequenciesFilled) FillNoteFrequencyTable();
    return (note >= 0 && note <= 127) ? gNoteFrequencies[note] : 440.0;
}

//-----------------------------------------------------------------------------
// Channels

OSErr SndNewChannel(SndChannelPtr* chan, SInt16 synth, SInt32 init, SndCallBackProcPtr userRoutine)
{
    // The synth is checked before chan, so an unsupported synth reports unimpErr even when chan is
    // null.
    if (synth != sampledSynth) return unimpErr;
    if (!chan) return paramErr;

    ChannelImpl* impl = new ChannelImpl;
    // A caller-supplied record is used as is and is not freed on dispose.
    if (!*chan) {
        *chan = new SndChannel{};
        impl->ownsSndChannel = true;
    }
    SndChannelPtr record = *chan;
    record->callBack = userRoutine;
    record->channelImpl = impl;
    // The new channel becomes the head, so its nextChan is the previous head's record, matching
    // the list order.
    record->nextChan = gChannelHead ? gChannelHead->sndChannel : nullptr;
    impl->sndChannel = record;

    impl->next = gChannelHead;
    if (gChannelHead) gChannelHead->prev = impl;
    gChannelHead = impl;
    gChannelCount++;

    // The init flags reach the channel through reInitCmd. This works only after linking, because
    // SndDoImmediate looks the record up in the list.
    const SndCommand reInit{reInitCmd, 0, intptr_t(init)};
    SndDoImmediate(record, &reInit);
    return noErr;
}

OSErr SndDisposeChannel(SndChannelPtr chan, Boolean /*quietNow*/)
{
    ChannelImpl* impl = Impl(chan);
    if (!impl) return badChannel;
    // The channel is unlinked first, and its source leaves the mixer before delete impl destroys
    // it. quietNow is ignored, so the channel is always silenced.
    UnlinkChannel(impl);
    impl->source.RemoveFromMixer();
    // Cleared so that a caller-owned record that survives does not point at the freed
    // implementation.
    chan->channelImpl = nullptr;
    if (impl->ownsSndChannel) delete chan;
    delete impl;
    return noErr;
}

// Each call removes the current head, so the loop ends when the list is empty.
void DisposeAllSndChannels()
{
    while (gChannelHead) SndDisposeChannel(gChannelHead->sndChannel, true);
}

int GetSndChannelCount()
{
    return gChannelCount;
}

OSErr SndDoImmediate(SndChannelPtr chan, const SndCommand* cmd)
{
    ChannelImpl* impl = Impl(chan);
    if (!impl || !cmd) return badChannel;
    cmixer::WavStream& source = impl->source;

    switch (cmd->cmd & 0x7FFF) {
    case quietCmd:
        source.Stop();
        break;
    case reInitCmd:
        // Only interpolation is taken from the init flags; mono and stereo bits have no effect.
        impl->interpolate = !(cmd->param2 & initNoInterp);
        ApplyParams(impl, kApplyInterpolation);
        break;
    case freqCmd:
        // The note is the low byte of param2.
        impl->playbackNote = uint8_t(cmd->param2 & 0xFF);
        ApplyParams(impl, kApplyPitch);
        break;
    case ampCmd:
        // param1 is in 1/256 units: 256 gives unity and 512 gives 2.0 before the cap.
        impl->gain = cmd->param1 / 256.0;
        ApplyParams(impl, kApplyVolume);
        break;
    case volumeCmd: {
        const uint32_t left = uint32_t(cmd->param2) & 0xFFFF;
        const uint32_t right = (uint32_t(cmd->param2) >> 16) & 0xFFFF;
        // Left is the low 16 bits and right the high 16 bits. Left 256 with right 0 gives pan -1
        // and gain 1.0. 128 with 128 gives pan 0 and gain 0.5. Both zero gives pan 0 and gain 0.
        impl->pan = (left + right) ? double(right) / double(left + right) * 2.0 - 1.0 : 0.0;
        impl->gain = std::max(left, right) / 256.0;
        ApplyParams(impl, kApplyVolume);
        break;
    }
    case soundCmd:
    case bufferCmd:
        // param2 is a header pointer, played in place without copying, so the data must outlive
        // playback.
        InstallSoundInChannel(chan, reinterpret_cast<const char*>(cmd->param2), false);
        break;
    case rateCmd:
    case rateMultiplierCmd:
        // 16.16 fixed point: 0x10000 is 1.0 and 0x20000 doubles the speed. Both commands replace
        // the multiplier rather than compounding it.
        impl->pitchMultiplier = double(cmd->param2) / 65536.0;
        ApplyParams(impl, kApplyPitch);
        break;
    case mirelLoopCmd:
        impl->loop = cmd->param1 != 0;
        ApplyParams(impl, kApplyLoop);
        break;
    case mirelPauseCmd:
        // Pause and resume act only from the matching state, so a stopped source is never
        // restarted by mirelResumeCmd.
        if (source.GetState() == cmixer::CM_STATE_PLAYING) source.Pause();
        break;
    case mirelResumeCmd:
        if (source.GetState() == cmixer::CM_STATE_PAUSED) source.Play();
        break;
    default:  // flushCmd and everything else: nothing to do
        break;
    }
    return noErr;
}

OSErr SndChannelStatus(SndChannelPtr chan, SInt16 theLength, SCStatus* theStatus)
{
    // The length is checked before the channel, so a short buffer reports paramErr even for a bad
    // channel. Only the busy and paused fields are ever set; the rest are zeroed.
    if (theLength < SInt16(sizeof(SCStatus)) || !theStatus) return paramErr;
    ChannelImpl* impl = Impl(chan);
    if (!impl) return badChannel;
    std::memset(theStatus, 0, sizeof(SCStatus));
    const int state = impl->source.GetState();
    theStatus->scChannelBusy = state == cmixer::CM_STATE_PLAYING || state == cmixer::CM_STATE_PAUSED;
    theStatus->scChannelPaused = state == cmixer::CM_STATE_PAUSED;
    return noErr;
}

void InstallSoundInChannel(SndChannelPtr chan, const char* header, bool copy)
{
    ChannelImpl* impl = Impl(chan);
    // Throws instead of returning an OSErr, unlike the Snd… calls.
    if (!impl) throw std::invalid_argument("InstallSoundInChannel: not a sound channel");
    SetUpSource(impl, header, copy);
    impl->source.Play();
}

Handle LoadSoundFileAsSndHandle(SInt16 refNum)
{
    std::string name = GetForkSpec(refNum).name;
    // The name is uppercased so the suffix test ignores letter case. ".AIF" needs its own test
    // because it is not a suffix of the other two.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    auto endsWith = [&](const char* suffix) {
        const size_t n = std::strlen(suffix);
        return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
    };
    if (!endsWith(".AIFF") && !endsWith(".AIFC") && !endsWith(".AIF")) return nullptr;
    try {
        return LoadAIFFAsSndHandle(GetStream(refNum));
    } catch (const std::exception& error) {
        // The damage is reported, then the same exception is rethrown to the caller.
        ReportDamagedFile(GetForkSpec(refNum), error.what());
        throw;
    }
}

OSErr SndStartFilePlay(SndChannelPtr chan, SInt16 fRefNum, SInt16 resNum, SInt32 /*bufferSize*/, void* /*theBuffer*/,
                       void* theSelection, FilePlayCompletionProcPtr theCompletion, Boolean async)
{
    // Only resNum 0 (playback from a file fork) and a null selection are handled. A bad channel
    // gives badChannel when async and unimpErr when synchronous.
    if (resNum != 0) return unimpErr;
    ChannelImpl* impl = Impl(chan);
    if (!impl) return async ? OSErr(badChannel) : OSErr(unimpErr);
    if (theSelection) return unimpErr;

    Handle sound = LoadSoundFileAsSndHandle(fRefNum);
    if (!sound) return badFileFormat;
    try {
        SInt32 offset = 0;
        // The loader must produce the layer's own format, whose header sits at offset 2.
        if (GetSoundHeaderOffset(sound, &offset) != noErr || offset != kMirelSoundHeaderOffset)
            throw std::runtime_error("Incorrect decompressed sound header offset");
        // copy is true because the handle is disposed right after this; the source keeps its own
        // buffer.
        SetUpSource(impl, *sound + offset, true);
    } catch (...) {
        DisposeHandle(sound);
        throw;
    }
    DisposeHandle(sound);

    if (theCompletion) impl->source.SetOnComplete([chan, theCompletion] { theCompletion(chan); });
    impl->source.Play();

    // A synchronous call blocks the main thread, polling every 100 ms while the source plays or is
    // paused. It then stops and resets the source under the lock.
    if (!async && cmixer::IsAudioDeviceOpen()) {
        // Without a running device nothing would ever finish the sound, so there is nothing to wait for.
        for (;;) {
            const int state = impl->source.GetState();
            if (state != cmixer::CM_STATE_PLAYING && state != cmixer::CM_STATE_PAUSED) break;
            SDL_Delay(FILE_PLAY_POLL_MS);
        }
        cmixer::gMixer.Lock();
        impl->source.Stop();
        impl->source.Reset();
        cmixer::gMixer.Unlock();
    }
    return noErr;
}

OSErr SndStopFilePlay(SndChannelPtr chan, Boolean /*quietNow*/)
{
    ChannelImpl* impl = Impl(chan);
    if (!impl) return badChannel;
    impl->source.Stop();
    return noErr;
}

OSErr SndPauseFilePlay(SndChannelPtr chan)
{
    ChannelImpl* impl = Impl(chan);
    if (!impl) return badChannel;
    // Repeated calls alternate between pausing and resuming.
    impl->source.TogglePause();
    return noErr;
}

UInt32 SndSoundManagerVersion()
{
    return 0x03098000;
}

OSErr GetDefaultOutputVolume(SInt32* level)
{
    if (!level) return paramErr;
    // Converts the master gain back to 1/256 units and copies it into both halves. Gain 1.0 gives
    // 0x100, then 0x100 × 0x10001 = 0x01000100. Only the low 16 bits of the product are kept.
    const uint32_t v = uint32_t(cmixer::gMixer.GetMasterGain() * 256.0) & 0xFFFF;
    *level = SInt32(v * 0x10001u);
    return noErr;
}

OSErr SetDefaultOutputVolume(SInt32 level)
{
    // Only the low 16 bits are used; for example, 0x0080 gives 0.5.
    cmixer::gMixer.SetMasterGain((uint32_t(level) & 0xFFFF) / 256.0);
    return noErr;
}

SndChannelSettings GetSndChannelSettings(SndChannelPtr chan)
{
    ChannelImpl* impl = Impl(chan);
    if (!impl) throw std::invalid_argument("GetSndChannelSettings: not a sound channel");
    return {impl->source.GetState(), impl->pan,           impl->gain,
            impl->baseNote,          impl->playbackNote,  impl->pitchMultiplier,
            impl->loop,              impl->interpolate,   impl->source.GetRate() / double(cmixer::FX_UNIT),
            impl->source.GetLoop()};
}

//-----------------------------------------------------------------------------
// Sound headers

OSErr GetSoundHeaderOffset(Handle sndHandle, SInt32* offset)
{
    // The reader is bounded by the handle size, so a truncated resource throws out_of_range
    // instead of reading beyond the handle.
    if (!sndHandle || !*sndHandle || !offset) return paramErr;
    HeaderReader reader(*sndHandle, size_t(GetHandleSize(sndHandle)));

    const uint16_t format = reader.U16();
    // The own format is told apart from 'snd ' formats by its first two tag bytes read as the
    // format word.
    if (format == uint16_t(kMirelTag[0] << 8 | kMirelTag[1])) {
        *offset = kMirelSoundHeaderOffset;
        return noErr;
    }
    // Format 1 carries a modifier count, a synth id and 32-bit init options, each checked and
    // reported when unsupported. Format 2 carries only a reference count.
    if (format == 1) {
        if (reader.U16() != 1)
            ReportUnimplemented("GetSoundHeaderOffset", "only 1 modifier per 'snd ' is supported", 2);
        if (reader.U16() != sampledSynth)
            ReportUnimplemented("GetSoundHeaderOffset", "only sampledSynth 'snd ' is supported", 2);
        if (reader.U32() & initMACE6) ReportUnimplemented("GetSoundHeaderOffset", "MACE-6 not supported yet", 2);
    } else if (format == 2) {
        reader.Skip(2);  // reference count
    } else {
        return badFormat;
    }

    // Each command is 8 bytes: cmd, a skipped param1, and param2. The first soundCmd or bufferCmd
    // supplies the header offset from param2. A count of zero or a negative count yields
    // badFormat.
    const int16_t commandCount = int16_t(reader.U16());
    for (int i = 0; i < commandCount; i++) {
        const uint16_t cmd = reader.U16();
        reader.Skip(2);
        const uint32_t param2 = reader.U32();
        if ((cmd & 0x7FFF) == soundCmd || (cmd & 0x7FFF) == bufferCmd) {
            *offset = SInt32(param2);
            return noErr;
        }
    }
    return badFormat;
}

void GetSoundInfo(const char* header, SoundInfo* info)
{
    // The extent of the bytes behind a bare header pointer is unknown; the caller vouches for them.
    ParseSoundHeader(header, std::numeric_limits<size_t>::max(), info);
}

void DecompressSndHandle(Handle* sndHandle, SInt32* offset)
{
    if (!sndHandle || !*sndHandle || !**sndHandle) throw std::invalid_argument("DecompressSndHandle: null handle");
    Handle original = *sndHandle;
    const size_t handleSize = size_t(GetHandleSize(original));

    SInt32 headerOffset = 0;
    if (GetSoundHeaderOffset(original, &headerOffset) != noErr)
        throw std::runtime_error("cannot decompress snd resource without dataStart");
    // The header must start inside the handle. The parser is then limited to the bytes remaining
    // after it, so header fields past the end throw.
    if (headerOffset < 0 || size_t(headerOffset) > handleSize) throw std::out_of_range("Read past end of stream!");

    SoundInfo info;
    ParseSoundHeader(*original + headerOffset, handleSize - size_t(headerOffset), &info);
    if (!info.dataStart) throw std::runtime_error("cannot decompress snd resource without dataStart");

    // The data must lie inside the handle.
    const size_t dataOffset = size_t(info.dataStart - *original);
    if (info.compressedLength < 0 || dataOffset > handleSize || size_t(info.compressedLength) > handleSize - dataOffset)
        throw std::out_of_range("Read past end of stream!");

    // The record to store describes uncompressed data of decompressedLength bytes. dataStart is
    // nulled because ParseSoundHeader recomputes it.
    SoundInfo stored = info;
    stored.isCompressed = false;
    stored.dataStart = nullptr;
    stored.compressedLength = info.decompressedLength;

    Handle fresh = nullptr;
    try {
        if (info.isCompressed) {
            auto codec = MakeCodec(info.compressionType);
            std::span<const uint8_t> input = CompressedBytes(info);
            CheckDecodedSize(*codec, info.nChannels, input, info.decompressedLength);
            // Allocated only after the size check. ClampLength already kept decompressedLength
            // small enough for the + 70 sum to fit.
            fresh = NewHandleClear(info.decompressedLength + kMirelSoundDataOffset);
            codec->Decode(info.nChannels, input,
                          std::span<uint8_t>(reinterpret_cast<uint8_t*>(*fresh + kMirelSoundDataOffset),
                                             size_t(info.decompressedLength)));
            stored.compressionType = AudioFourCC("twos");
            // Codecs write 16-bit host-order samples, which are recorded as not big-endian.
            stored.bigEndian = false;
            stored.sampleSize = 16;
            // nFrames counted packets for compressed data, so it is converted to samples per
            // channel and clamped to int32.
            const int64_t frames = int64_t(codec->SamplesPerPacket()) * info.nFrames;
            stored.nFrames = int32_t(std::clamp<int64_t>(frames, 0, std::numeric_limits<int32_t>::max()));
        } else {
            // The parser sets both lengths equal for uncompressed headers, so a difference means
            // the SoundInfo is inconsistent.
            if (info.decompressedLength != info.compressedLength)
                throw std::runtime_error("decompressedLength != compressedLength???");
            fresh = NewHandleClear(info.decompressedLength + kMirelSoundDataOffset);
            char* data = *fresh + kMirelSoundDataOffset;
            if (info.compressedLength) std::memcpy(data, info.dataStart, size_t(info.compressedLength));
            // Only multi-byte big-endian samples are swapped into host order. For example, 16-bit
            // data with an odd byte length throws.
            if (info.bigEndian && info.sampleSize >= 16) {
                const size_t bytesPerSample = size_t(info.sampleSize / 8);
                if (size_t(info.decompressedLength) % bytesPerSample != 0)
                    throw std::runtime_error("unexpected big-endian raw PCM decompressed length");
                SwapIntArray(bytesPerSample, size_t(info.decompressedLength) / bytesPerSample, data);
                stored.bigEndian = false;
            }
        }
        // If anything in this block throws, only fresh is disposed and *sndHandle still holds the
        // original.
        WriteMirelSoundHeader(*fresh, stored);
    } catch (...) {
        DisposeHandle(fresh);
        throw;
    }

    // The original is disposed only after the new handle is complete.
    DisposeHandle(original);
    *sndHandle = fresh;
    *offset = kMirelSoundHeaderOffset;

    // The new handle must parse back as the own format at offset 2.
    SInt32 check = 0;
    if (GetSoundHeaderOffset(fresh, &check) != noErr || check != kMirelSoundHeaderOffset)
        throw std::runtime_error("Incorrect decompressed sound header offset");
}

}  // namespace Mirel
