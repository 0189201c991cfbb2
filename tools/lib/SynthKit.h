// Sound synthesis for the content generator: oscillators, noise, envelopes, filters and a small song sequencer.
//
// Sounds are mono float buffers at a fixed sample rate, nominally in [-1, 1]; ToPcm16 converts them to 16-bit PCM
// with a soft limiter. Everything is deterministic: noise comes from a seeded generator, never from the clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace SynthKit {

constexpr int kSampleRate = 22050;

using Buffer = std::vector<float>;

float MidiToHz(float note);

// Deterministic white noise in [-1, 1].
class Noise {
public:
	explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
	float Next();
private:
	uint32_t state_;
};

enum class Wave { Sine, Square, Saw, Triangle, Pulse25, Noise };

// Phase-accumulating oscillator; frequency may change per sample.
struct Osc {
	Wave wave = Wave::Sine;
	float phase = 0;
	Noise noise{1};
	float Step(float hz);
};

// Attack/decay/sustain/release envelope; value at time t (seconds) for a note held for `hold` seconds.
struct Adsr {
	float attack = 0.01f, decay = 0.1f, sustain = 0.7f, release = 0.1f;
	float At(float t, float hold) const;
	float Length(float hold) const { return hold + release; }
};

// Resonant state-variable filter (Chamberlin); cutoff may change per sample.
struct Svf {
	float low = 0, band = 0;
	float q = 0.7f;  // damping: smaller rings more
	struct Out {
		float low, band, high;
	};
	Out Step(float in, float cutoffHz);
};

struct OnePole {
	float state = 0;
	float cutoff = -1, coefficient = 0;  // the coefficient of the last cutoff, kept to avoid exp() per sample
	float Lowpass(float in, float cutoffHz);
	float Highpass(float in, float cutoffHz);
};

// ---- building blocks for effects ----
Buffer Silence(float seconds);
void MixInto(Buffer& dst, const Buffer& src, size_t offset, float gain);       // grows dst as needed
void MixWrapped(Buffer& dst, const Buffer& src, size_t offset, float gain);    // wraps past the end (loops)
void Normalize(Buffer& b, float peak);
void FadeOut(Buffer& b, float seconds);
void FadeIn(Buffer& b, float seconds);
// Makes b loop seamlessly over its whole length by crossfading its last `seconds` into its start.
void MakeLoopable(Buffer& b, float seconds);
// A tone whose frequency glides exponentially from f0 to f1 with the given amplitude envelope.
Buffer Sweep(Wave wave, float f0, float f1, float seconds, const Adsr& env, uint32_t seed = 1);
// Filtered noise burst; cutoff glides from c0 to c1 (band-pass when bandQ > 0, else low-pass).
Buffer NoiseBurst(float seconds, float c0, float c1, const Adsr& env, uint32_t seed, float bandQ = 0);
// Simple feedback echo.
void Echo(Buffer& b, float delaySeconds, float feedback, float mix);

std::vector<int16_t> ToPcm16(const Buffer& b);

// ---- songs ----
enum class Instrument { Lead, SoftLead, Bass, Pad, Pluck, Bell, Organ, Kick, Snare, HiHat, OpenHat, Clap, Tom };

struct Note {
	float beat = 0;     // start, in beats from the song start
	float length = 1;   // beats
	float pitch = 60;   // MIDI note (ignored by drums except Tom)
	float velocity = 1;
	Instrument instrument = Instrument::Lead;
};

struct Song {
	float tempo = 120;      // beats per minute
	float lengthBeats = 64; // the loop length
	bool loops = true;      // looping songs wrap tails into the start; others get a tail of silence
	float gain = 0.8f;
	std::vector<Note> notes;
};

Buffer RenderSong(const Song& song, uint32_t seed);
Buffer RenderNote(const Note& note, float secondsPerBeat, uint32_t seed);

}  // namespace SynthKit
