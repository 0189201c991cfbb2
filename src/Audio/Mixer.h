// Software mixer: sums every playing source into a stereo 16-bit stream pulled by the SDL audio device.
//
// Invariants:
// - The mixer's lock guards the list of active sources, every source's `active` flag and the replacement of a
//   source's data (`Reset`, `ClearData`, `WavStream::Init`). The audio callback holds it for a whole mixing pass.
// - A source is in the active list exactly when its `active` flag is set; it is never in the list twice.
// - Gains, pan, rate, loop, interpolation and state are whole-value atomic stores, so the main thread may change
//   them while the callback mixes; a change can take effect in the middle of a buffer.
// - All fixed-point quantities (positions, rates, gains) carry 12 fraction bits (4096 = 1.0).
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace cmixer {

constexpr int FX_BITS = 12;
constexpr int FX_UNIT = 1 << FX_BITS;
constexpr int FX_MASK = FX_UNIT - 1;

// The mixer's working set and every source's ring buffer: 256 stereo frames of interleaved left/right samples.
constexpr int BUFFER_SIZE = 512;
constexpr int BUFFER_MASK = BUFFER_SIZE - 1;

// Master gain after the device is opened (0.5): leaves headroom for several sources summed together.
constexpr int DEFAULT_MASTER_GAIN = FX_UNIT / 2;

enum State : int { CM_STATE_STOPPED = 0, CM_STATE_PLAYING = 1, CM_STATE_PAUSED = 2 };

class Source;

// The one mixer of the process (`gMixer`). `Init` prepares it for an output rate (the device does this itself;
// offline rendering, as in tests and benchmarks, calls it directly and then `Process`).
class Mixer {
public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;
    ~Mixer();

    void Init(int outputSampleRate);
    void Shutdown();
    bool IsInitialized() const { return lock != nullptr; }

    void Lock();
    void Unlock();

    // Mixes `sampleCount` interleaved stereo samples (two per frame) into `output`.
    void Process(int16_t* output, int sampleCount);

    void SetMasterGain(double gain);
    double GetMasterGain() const;
    int GetOutputSampleRate() const { return outputSampleRate; }
    int GetActiveCount() const;

private:
    friend class Source;
    void ProcessChunk(int16_t* output, int sampleCount);
    void LinkAtFront(Source* source);     // lock held
    void Unlink(Source* source);          // lock held

    SDL_mutex* lock = nullptr;
    Source* activeHead = nullptr;
    int activeCount = 0;
    int32_t accumulation[BUFFER_SIZE] = {};
    int outputSampleRate = 44100;
    std::atomic<int> masterGain{DEFAULT_MASTER_GAIN};
};

extern Mixer gMixer;

// A sound that the mixer can play. Derived classes produce interleaved stereo 16-bit samples on demand.
class Source {
public:
    Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    virtual ~Source();

    void Play();
    void Pause();
    void TogglePause();
    void Stop();
    void Reset();                   // caller holds the mixer lock (see WavStream::Init)
    void RemoveFromMixer();

    void SetGain(double gain);
    void SetPan(double pan);
    void SetPitch(double pitch);
    void SetLoop(bool loop);
    void SetInterpolation(bool interpolate);
    void SetLoopStart(int64_t frame);
    // Called on the audio thread with the mixer lock held when a non-looping source reaches its end.
    void SetOnComplete(std::function<void()> callback);

    int GetState() const { return state.load(std::memory_order_acquire); }
    bool IsActive() const;
    double GetLength() const;       // seconds
    double GetPosition() const;     // seconds within the current play-through
    int GetSampleRate() const { return sampleRate; }
    int64_t GetLengthFrames() const { return length; }
    int64_t GetLoopStart() const { return loopStart.load(std::memory_order_relaxed); }
    int GetLeftGain() const { return leftGain.load(std::memory_order_relaxed); }
    int GetRightGain() const { return rightGain.load(std::memory_order_relaxed); }
    int GetRate() const { return rate.load(std::memory_order_relaxed); }
    bool GetLoop() const { return loop.load(std::memory_order_relaxed); }
    bool GetInterpolation() const { return interpolate.load(std::memory_order_relaxed); }
    double GetGain() const { return gain; }
    double GetPan() const { return pan; }

protected:
    virtual void Rewind() = 0;
    virtual void ClearData() = 0;
    // Writes `sampleCount` interleaved stereo samples (sampleCount / 2 frames) to `destination`.
    virtual void FillBuffer(int16_t* destination, int sampleCount) = 0;

    void RecomputeGains();
    void DetachOnDestruction();
    static int RateFor(double sourceRate, double pitch);

    int16_t ringBuffer[BUFFER_SIZE] = {};
    int sampleRate = 0;
    int64_t length = 0;
    std::atomic<int64_t> loopStart{0};
    int64_t end = 0;
    std::atomic<int> state{CM_STATE_STOPPED};
    std::atomic<int64_t> position{0};
    std::atomic<int> leftGain{0};
    std::atomic<int> rightGain{0};
    std::atomic<int> rate{0};
    int64_t nextFill = 0;
    std::atomic<bool> loop{false};
    std::atomic<bool> rewindPending{true};
    bool active = false;
    std::atomic<bool> interpolate{false};
    double gain = 0;
    double pan = 0;
    std::function<void()> onComplete;

private:
    friend class Mixer;
    void ProcessSource(int32_t* accumulation, int sampleCount);
    Source* nextActive = nullptr;
};

// A source over a block of PCM: 8-bit unsigned or 16-bit signed, mono or stereo, host or big-endian order.
// The data is either the stream's own buffer (`GetBuffer`) or memory lent by the caller, which must outlive playback.
class WavStream : public Source {
public:
    WavStream() = default;
    ~WavStream() override;

    // Takes the mixer lock itself. `data` may point into this stream's own buffer (from `GetBuffer`).
    void Init(int sampleRate, int bitDepth, int channelCount, bool bigEndian, const uint8_t* data, size_t dataLength);
    // Empties the stream's own buffer, grows it to at least `size` bytes and returns it for the caller to fill.
    uint8_t* GetBuffer(size_t size);

    int GetChannelCount() const { return channelCount; }
    // Sample `channel` (0 … channel count − 1) of frame `frame` (0 … length − 1) as the mixer reads it, a signed
    // 16-bit value; throws std::out_of_range outside the data. Call it while the stream is not playing.
    int16_t GetSample(int64_t frame, int channel) const;

protected:
    void Rewind() override;
    void ClearData() override;
    void FillBuffer(int16_t* destination, int sampleCount) override;

private:
    void ReadFrame(int64_t frame, int16_t* left, int16_t* right) const;
    int16_t DecodeSample(const uint8_t* s) const;

    const uint8_t* data = nullptr;
    size_t dataLength = 0;
    int bitDepth = 0;
    int channelCount = 0;
    bool bigEndian = false;
    int64_t readIndex = 0;
    std::vector<uint8_t> ownBuffer;
};

// The SDL audio device. `OpenAudioDevice` throws std::runtime_error on failure.
void OpenAudioDevice();
void CloseAudioDevice();
bool IsAudioDeviceOpen();

}  // namespace cmixer
