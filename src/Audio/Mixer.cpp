// Software mixer, its sources and the SDL audio device that pulls from it.
//
// The active list is an intrusive singly linked list through `Source::nextActive`, so starting and stopping
// sounds never allocates. Everything the audio thread reads while mixing is either guarded by the lock or an
// atomic whole value; see Mixer.h for the full set of invariants.
#include "Audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace cmixer {

Mixer gMixer;

namespace {

// Fixed-point gains are limited so that a 16-bit sample times a gain always fits in 32 bits.
constexpr int MAX_FIXED_GAIN = 65535;
// Rates beyond this would skip whole ring buffers per output frame; they are clamped (the sound is garbage anyway).
constexpr double MAX_FIXED_RATE = double(FX_UNIT) * 65536.0;
// Rate used for a zero or negative pitch: practically silent, but the source keeps playing.
constexpr int STALLED_RATE = 4;

// Scales a linear gain to fixed point, clamps it to ±MAX_FIXED_GAIN and truncates toward zero; a
// gain of 0.5 becomes FX_UNIT/2, and any gain at or above MAX_FIXED_GAIN / FX_UNIT saturates.
int ToFixedGain(double value)
{
    if (!(value == value)) return 0;  // NaN
    double fixed = value * FX_UNIT;
    fixed = std::clamp(fixed, double(-MAX_FIXED_GAIN), double(MAX_FIXED_GAIN));
    return int(fixed);
}

SDL_AudioDeviceID gAudioDevice = 0;
bool gAudioSubsystemInited = false;

// The device is opened as stereo signed 16-bit, so byteCount / 2 is the number of int16 values,
// counting left and right separately; Process and the mixer work in these interleaved values, not
// frames.
void AudioCallback(void* /*userdata*/, Uint8* stream, int byteCount)
{
    gMixer.Process(reinterpret_cast<int16_t*>(stream), byteCount / 2);
}

}  // namespace

//-----------------------------------------------------------------------------
// Mixer

Mixer::~Mixer()
{
    if (lock) {
        SDL_DestroyMutex(lock);
        lock = nullptr;
    }
}

// The mutex is created only once, so calling Init again after a successful start keeps the same
// lock. A zero or negative rate falls back to 44100.
void Mixer::Init(int rate)
{
    if (!lock) {
        lock = SDL_CreateMutex();
        if (!lock) throw std::runtime_error(SDL_GetError());
    }
    outputSampleRate = rate > 0 ? rate : 44100;
    masterGain.store(DEFAULT_MASTER_GAIN);
}

// Each source is detached and its active flag cleared before the lock is destroyed, so a later
// Source destructor finds nothing to unlink. With the lock gone, Lock and Unlock do nothing and
// ProcessChunk skips the sources entirely, so the device would output silence.
void Mixer::Shutdown()
{
    if (!lock) return;
    Lock();
    while (activeHead) {
        Source* source = activeHead;
        activeHead = source->nextActive;
        source->nextActive = nullptr;
        source->active = false;
    }
    activeCount = 0;
    Unlock();
    SDL_DestroyMutex(lock);
    lock = nullptr;
}

void Mixer::Lock()
{
    if (lock) SDL_LockMutex(lock);
}

void Mixer::Unlock()
{
    if (lock) SDL_UnlockMutex(lock);
}

int Mixer::GetActiveCount() const
{
    // Copies the pointer once so the same mutex is locked and unlocked even if Shutdown clears the
    // member in between.
    SDL_mutex* m = lock;
    if (m) SDL_LockMutex(m);
    int count = activeCount;
    if (m) SDL_UnlockMutex(m);
    return count;
}

// Caller must hold the lock, and the source must not already be linked; Play checks `active`
// first, because linking twice would make the list loop.
void Mixer::LinkAtFront(Source* source)
{
    source->nextActive = activeHead;
    activeHead = source;
    source->active = true;
    activeCount++;
}

// Removes every link to the source and leaves activeCount alone if it isn't linked, so calling it
// for an inactive source only clears its flags. Caller must hold the lock.
void Mixer::Unlink(Source* source)
{
    for (Source** link = &activeHead; *link; ) {
        if (*link == source) {
            *link = source->nextActive;
            activeCount--;
        } else {
            link = &(*link)->nextActive;
        }
    }
    source->nextActive = nullptr;
    source->active = false;
}

void Mixer::SetMasterGain(double gain)
{
    // NaN and negative gains become 0 and the cap is 256, so the stored fixed value stays within
    // int range; SetMasterGain(0.5) stores FX_UNIT/2.
    if (!(gain == gain) || gain < 0) gain = 0;
    gain = std::min(gain, 256.0);
    masterGain.store(int(gain * FX_UNIT));
}

double Mixer::GetMasterGain() const
{
    return masterGain.load() / double(FX_UNIT);
}

// ProcessChunk is given at most BUFFER_SIZE interleaved values at a time, so a device request
// larger than that is mixed in consecutive slices.
void Mixer::Process(int16_t* output, int sampleCount)
{
    while (sampleCount > BUFFER_SIZE) {
        ProcessChunk(output, BUFFER_SIZE);
        output += BUFFER_SIZE;
        sampleCount -= BUFFER_SIZE;
    }
    if (sampleCount > 0) ProcessChunk(output, sampleCount);
}

// Sources add their samples into the zeroed 32-bit accumulation under the lock, then the master
// gain is applied and each value is clamped to int16. Any source that isn't playing after its
// turn, whether paused, stopped or finished, is unlinked here; Play links it again.
void Mixer::ProcessChunk(int16_t* output, int sampleCount)
{
    std::memset(accumulation, 0, sizeof(int32_t) * size_t(sampleCount));

    if (lock) {
        SDL_LockMutex(lock);
        for (Source* source = activeHead; source; ) {
            // Saved before processing because Unlink clears nextActive.
            Source* next = source->nextActive;
            source->ProcessSource(accumulation, sampleCount);
            if (source->state.load(std::memory_order_relaxed) != CM_STATE_PLAYING) Unlink(source);
            source = next;
        }
        SDL_UnlockMutex(lock);
    }

    const int64_t master = masterGain.load(std::memory_order_relaxed);
    for (int i = 0; i < sampleCount; i++) {
        // Computed in 64 bits so a loud sum times the master gain can't overflow; with master
        // FX_UNIT/2, an accumulated 40000 becomes 20000, and 80000 clamps to 32767.
        int64_t value = (master * int64_t(accumulation[i])) >> FX_BITS;
        output[i] = int16_t(std::clamp<int64_t>(value, -32768, 32767));
    }
}

//-----------------------------------------------------------------------------
// Source

Source::Source() = default;

Source::~Source()
{
    DetachOnDestruction();
}

void Source::DetachOnDestruction()
{
    // Both subclass and base destructors call this; the second call finds `active` false and does
    // nothing.
    gMixer.Lock();
    if (active) {
        std::fputs("Source wasn't removed from mixer prior to destruction!\n", stderr);
        gMixer.Unlink(this);  // the mixer must never touch a destroyed source
    }
    gMixer.Unlock();
}

bool Source::IsActive() const
{
    gMixer.Lock();
    bool result = active;
    gMixer.Unlock();
    return result;
}

void Source::Play()
{
    // An empty sound never starts, so it can't be linked with nothing to play.
    if (length == 0) return;
    gMixer.Lock();
    state.store(CM_STATE_PLAYING);
    if (!active) gMixer.LinkAtFront(this);
    gMixer.Unlock();
}

void Source::Pause()
{
    // The source stays linked until the next mixed chunk sees the state and unlinks it.
    state.store(CM_STATE_PAUSED);
}

void Source::TogglePause()
{
    int current = state.load();
    if (current == CM_STATE_PAUSED && length != 0) {
        Play();
    } else if (current == CM_STATE_PLAYING) {
        Pause();
    }
}

void Source::Stop()
{
    state.store(CM_STATE_STOPPED);
    // The rewind is left to the audio thread: ProcessSource resets the reader and position on its
    // next run, so FillBuffer's state is only changed there.
    rewindPending.store(true);
}

void Source::Reset()
{
    gMixer.Lock();  // recursive: callers that already hold it may call this
    sampleRate = 0;
    length = 0;
    end = 0;
    state.store(CM_STATE_STOPPED);
    position.store(0);
    leftGain.store(0);
    rightGain.store(0);
    rate.store(0);
    nextFill = 0;
    interpolate.store(false);
    gain = 0;
    pan = 0;
    loop.store(false);
    rewindPending.store(true);
    onComplete = nullptr;
    gMixer.Unlock();
}

void Source::RemoveFromMixer()
{
    gMixer.Lock();
    gMixer.Unlink(this);
    gMixer.Unlock();
}

void Source::RecomputeGains()
{
    // Panning only attenuates the far side: gain 1 with pan 0.5 gives left FX_UNIT/2 and right
    // FX_UNIT; pan −1 silences the right channel.
    leftGain.store(ToFixedGain(gain * (pan <= 0 ? 1.0 : 1.0 - pan)));
    rightGain.store(ToFixedGain(gain * (pan >= 0 ? 1.0 : 1.0 + pan)));
}

void Source::SetGain(double newGain)
{
    gain = (newGain == newGain) ? newGain : 0.0;
    RecomputeGains();
}

void Source::SetPan(double newPan)
{
    pan = (newPan == newPan) ? std::clamp(newPan, -1.0, 1.0) : 0.0;
    RecomputeGains();
}

// Returns source frames advanced per output frame in fixed point: a 22050 Hz source on a 44100 Hz
// device at pitch 1 gives FX_UNIT/2, at pitch 2 gives FX_UNIT.
int Source::RateFor(double sourceRate, double pitch)
{
    double outputRate = gMixer.GetOutputSampleRate();
    double fixed = sourceRate / outputRate * pitch * FX_UNIT;
    if (!(fixed == fixed)) return STALLED_RATE;
    // A positive pitch always advances, however slowly.
    return int(std::clamp(fixed, 1.0, MAX_FIXED_RATE));
}

void Source::SetPitch(double pitch)
{
    // Uses the current sampleRate, so it must follow Init; after Reset the rate is 0, and the
    // result clamps to 1.
    rate.store(pitch > 0 ? RateFor(sampleRate, pitch) : STALLED_RATE);
}

void Source::SetLoop(bool newLoop)
{
    loop.store(newLoop);
}

void Source::SetInterpolation(bool newInterpolate)
{
    interpolate.store(newInterpolate);
}

void Source::SetLoopStart(int64_t frame)
{
    loopStart.store(frame);
}

void Source::SetOnComplete(std::function<void()> callback)
{
    gMixer.Lock();
    onComplete = std::move(callback);
    gMixer.Unlock();
}

double Source::GetLength() const
{
    return sampleRate > 0 ? double(length) / sampleRate : 0.0;
}

double Source::GetPosition() const
{
    // Position counts frames across loop passes, so the modulo folds it back into the sound:
    // length 1000 at 1000 Hz and frame 2500 give 0.5 seconds.
    if (sampleRate <= 0 || length <= 0) return 0.0;
    int64_t frame = position.load(std::memory_order_relaxed) >> FX_BITS;
    return double(frame % length) / sampleRate;
}

// Runs on the audio thread with the mixer lock held. The ring buffer holds interleaved stereo
// frames; FillBuffer writes BUFFER_SIZE/4 frames at a time, and nextFill is the first frame not
// yet written.
void Source::ProcessSource(int32_t* dst, int sampleCount)
{
    if (rewindPending.exchange(false)) {
        Rewind();
        end = length;
        position.store(0, std::memory_order_relaxed);
        nextFill = 0;
    }

    if (state.load(std::memory_order_relaxed) != CM_STATE_PLAYING) return;

    int64_t pos = position.load(std::memory_order_relaxed);
    int remaining = sampleCount;

    while (remaining > 0) {
        int64_t frame = pos >> FX_BITS;

        // Refills before the read position gets within three frames of unwritten data, so
        // interpolation can always read the following frame.
        if (frame + 3 >= nextFill) {
            FillBuffer(ringBuffer + ((nextFill * 2) & BUFFER_MASK), BUFFER_SIZE / 2);
            nextFill += BUFFER_SIZE / 4;
        }

        // `end` marks where the current pass ends; once reached, the next pass ends one length
        // later. Without looping, the loop stops early and leaves `remaining` above zero.
        if (frame >= end) {
            end = frame + length;
            if (!loop.load(std::memory_order_relaxed)) break;
        }

        const int step = std::max(1, rate.load(std::memory_order_relaxed));
        const int32_t lg = leftGain.load(std::memory_order_relaxed);
        const int32_t rg = rightGain.load(std::memory_order_relaxed);

        // Output frames until the written data or the pass runs out, kept at least 1 and at most
        // the frames still wanted; with 100 frames available and step FX_UNIT/2, count is 200.
        int64_t available = std::min(nextFill - 2, end) - frame;
        int64_t count = (available * FX_UNIT) / step;
        count = std::clamp<int64_t>(count, 1, remaining / 2);
        remaining -= int(count) * 2;

        // At unity rate, no fractional position is needed and samples are copied straight.
        if (step == FX_UNIT) {
            int64_t n = frame * 2;
            for (int64_t i = 0; i < count; i++) {
                dst[0] += (ringBuffer[n & BUFFER_MASK] * lg) >> FX_BITS;
                dst[1] += (ringBuffer[(n + 1) & BUFFER_MASK] * rg) >> FX_BITS;
                n += 2;
                dst += 2;
            }
            pos += count * FX_UNIT;
        } else if (interpolate.load(std::memory_order_relaxed)) {
            // Linear interpolation between this frame and the next, weighted by the fractional
            // part p of the position.
            for (int64_t i = 0; i < count; i++) {
                int64_t n = (pos >> FX_BITS) * 2;
                int32_t p = int32_t(pos & FX_MASK);
                int32_t a = ringBuffer[n & BUFFER_MASK];
                int32_t b = ringBuffer[(n + 2) & BUFFER_MASK];
                dst[0] += ((a + (((b - a) * p) >> FX_BITS)) * lg) >> FX_BITS;
                a = ringBuffer[(n + 1) & BUFFER_MASK];
                b = ringBuffer[(n + 3) & BUFFER_MASK];
                dst[1] += ((a + (((b - a) * p) >> FX_BITS)) * rg) >> FX_BITS;
                pos += step;
                dst += 2;
            }
        } else {
            for (int64_t i = 0; i < count; i++) {
                int64_t n = (pos >> FX_BITS) * 2;
                dst[0] += (ringBuffer[n & BUFFER_MASK] * lg) >> FX_BITS;
                dst[1] += (ringBuffer[(n + 1) & BUFFER_MASK] * rg) >> FX_BITS;
                pos += step;
                dst += 2;
            }
        }
    }

    position.store(pos, std::memory_order_relaxed);

    // Only a non-looping sound that reached its end leaves output unfilled. The callback runs on
    // the audio thread with the mixer lock held.
    if (remaining > 0) {
        state.store(CM_STATE_STOPPED);
        if (onComplete) onComplete();
    }
}

//-----------------------------------------------------------------------------
// WavStream

WavStream::~WavStream()
{
    DetachOnDestruction();  // before our own members go away
}

// Returns a zero-filled buffer of `size` bytes for the caller to fill and pass to Init, which then
// keeps it instead of dropping it.
uint8_t* WavStream::GetBuffer(size_t size)
{
    gMixer.Lock();
    // The stream may be playing from its own buffer; detach it before the buffer moves.
    if (data && data >= ownBuffer.data() && data < ownBuffer.data() + ownBuffer.size()) {
        Reset();
        ClearData();
    }
    ownBuffer.clear();
    ownBuffer.resize(size);
    gMixer.Unlock();
    return ownBuffer.data();
}

void WavStream::Init(int newSampleRate, int newBitDepth, int newChannelCount, bool newBigEndian,
                     const uint8_t* newData, size_t newDataLength)
{
    if ((newBitDepth != 8 && newBitDepth != 16) || (newChannelCount != 1 && newChannelCount != 2)) {
        throw std::invalid_argument("WavStream: unsupported sample format");
    }

    // Data outside the own buffer is only pointed to, not copied, so the caller must keep it alive
    // while the stream can play.
    const bool lent = !(newData >= ownBuffer.data() && newData < ownBuffer.data() + ownBuffer.size());

    gMixer.Lock();
    Reset();
    // ClearData, except that data the caller wrote into our own buffer (GetBuffer) is kept.
    bitDepth = 0;
    channelCount = 0;
    bigEndian = false;
    readIndex = 0;
    if (lent) ownBuffer.clear();

    data = newData;
    dataLength = newDataLength;
    bitDepth = newBitDepth;
    channelCount = newChannelCount;
    bigEndian = newBigEndian;
    sampleRate = newSampleRate;
    loopStart.store(0);
    // Length in frames: 1000 bytes of 16-bit stereo are 250 frames.
    length = int64_t(newDataLength / size_t(newBitDepth / 8) / size_t(newChannelCount));
    gain = 1.0;
    pan = 0.0;
    RecomputeGains();
    state.store(CM_STATE_STOPPED);
    loop.store(false);
    rewindPending.store(true);
    // Resets the pitch to 1 for the new sample rate.
    rate.store(RateFor(sampleRate, 1.0));
    gMixer.Unlock();
}

void WavStream::Rewind()
{
    readIndex = 0;
}

void WavStream::ClearData()
{
    data = nullptr;
    dataLength = 0;
    bitDepth = 0;
    channelCount = 0;
    bigEndian = false;
    readIndex = 0;
    ownBuffer.clear();
}

// 8-bit data is offset binary (0x80 is silence), 16-bit data signed in the stream's byte order.
int16_t WavStream::DecodeSample(const uint8_t* s) const
{
    // 0x80 maps to 0 and 0xFF to 32512.
    if (bitDepth == 8) return int16_t(s[0] * 256 - 32768);
    // Bytes 0x12 0x34 decode to 0x1234.
    if (bigEndian) return int16_t(uint16_t(s[0] << 8 | s[1]));
    int16_t sample;
    // Copies the two bytes in host byte order.
    std::memcpy(&sample, s, 2);
    return sample;
}

// A mono frame is duplicated into both output channels.
void WavStream::ReadFrame(int64_t frame, int16_t* left, int16_t* right) const
{
    const size_t bytesPerSample = size_t(bitDepth / 8);
    const uint8_t* p = data + size_t(frame) * bytesPerSample * size_t(channelCount);
    int16_t samples[2] = {0, 0};
    for (int c = 0; c < channelCount; c++) samples[c] = DecodeSample(p + size_t(c) * bytesPerSample);
    *left = samples[0];
    *right = channelCount == 2 ? samples[1] : samples[0];
}

int16_t WavStream::GetSample(int64_t frame, int channel) const
{
    // Out-of-range frame or channel, or no data, throws instead of reading past the data.
    if (!data || frame < 0 || frame >= length || channel < 0 || channel >= channelCount)
        throw std::out_of_range("WavStream: no such sample");
    const size_t bytesPerSample = size_t(bitDepth / 8);
    return DecodeSample(data + (size_t(frame) * size_t(channelCount) + size_t(channel)) * bytesPerSample);
}

// sampleCount counts int16 values, two per frame. The buffer is always filled completely: past the
// last frame, reading resumes at loopStart, or at frame 0 if loopStart is outside the sound, so
// deciding when to stop is left to ProcessSource's `end`.
void WavStream::FillBuffer(int16_t* destination, int sampleCount)
{
    const int frames = sampleCount / 2;
    if (!data || length <= 0) {
        std::memset(destination, 0, sizeof(int16_t) * size_t(frames) * 2);
        return;
    }
    int64_t resume = loopStart.load(std::memory_order_relaxed);
    if (resume < 0 || resume >= length) resume = 0;

    for (int i = 0; i < frames; i++) {
        if (readIndex >= length) readIndex = resume;
        ReadFrame(readIndex, &destination[2 * i], &destination[2 * i + 1]);
        readIndex++;
    }
}

//-----------------------------------------------------------------------------
// Audio device

void OpenAudioDevice()
{
    // The mixer is set up with the rate the device actually obtained, since frequency changes are
    // allowed, and the device is unpaused only afterwards so the callback never mixes before Init.
    if (gAudioSubsystemInited) throw std::runtime_error("SDL audio subsystem already inited");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw std::runtime_error("couldn't init SDL audio subsystem");
    gAudioSubsystemInited = true;

    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = AudioCallback;
    SDL_AudioSpec obtained{};
    gAudioDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (gAudioDevice == 0) {
        const std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);  // leave nothing half-open, so that a later attempt starts afresh
        gAudioSubsystemInited = false;
        throw std::runtime_error(error);
    }

    gMixer.Init(obtained.freq);
    gMixer.SetMasterGain(0.5);
    SDL_PauseAudioDevice(gAudioDevice, 0);
}

void CloseAudioDevice()
{
    // The device is closed before Shutdown destroys the lock, so no callback can be mixing while
    // the mutex goes away.
    if (gAudioDevice != 0) {
        SDL_CloseAudioDevice(gAudioDevice);  // waits for a running callback to finish
        gAudioDevice = 0;
    }
    gMixer.Shutdown();
    if (gAudioSubsystemInited) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gAudioSubsystemInited = false;
    }
}

bool IsAudioDeviceOpen()
{
    return gAudioDevice != 0;
}

}  // namespace cmixer
