// Sound synthesis: oscillators, envelopes, filters, effect building blocks and the song renderer.
//
// The generator renders every song on each build, also in unoptimised sanitizer builds; the per-sample code
// here is optimised even there so that those builds stay quick. The results are the same either way.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O2")
#endif
#include "lib/SynthKit.h"

#include <algorithm>
#include <cmath>

namespace SynthKit {

namespace {
constexpr float kPi = 3.14159265358979f;
// Seconds per sample, 1/22050.
constexpr float kDt = 1.0f / kSampleRate;

// Negative durations give zero samples. The result is truncated, so 0.1 s gives 2205 samples.
size_t Samples(float seconds) { return static_cast<size_t>(std::max(0.0f, seconds) * kSampleRate); }
}  // namespace

// Equal temperament around A4: note 69 gives 440 Hz, 60 gives about 261.63 Hz, 81 gives 880 Hz.
float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

float Noise::Next()
{
	// Xorshift32 with shifts 13, 17 and 5. A nonzero state never turns zero, which is why the
	// constructor maps seed 0 to 1.
	uint32_t x = state_;
	x ^= x << 13;
	x ^= x >> 17;
	x ^= x << 5;
	state_ = x;
	// The top 24 bits are scaled into [-1, 1): 0 gives -1, and the largest value gives just under
	// 1.
	return static_cast<float>(x >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

float Osc::Step(float hz)
{
	// Returns the value at the phase before advancing, so the first sample sits at phase 0: Sine
	// gives 0, Saw gives -1.
	float p = phase;
	phase += hz * kDt;
	// Frequencies stay far below the sample rate, so one wrap suffices.
	if (phase >= 1.0f) phase -= 1.0f;
	// Square and Pulse25 swing ±0.8 rather than ±1. Noise ignores hz and phase.
	switch (wave) {
	case Wave::Sine: return std::sin(2 * kPi * p);
	case Wave::Square: return p < 0.5f ? 0.8f : -0.8f;
	case Wave::Pulse25: return p < 0.25f ? 0.8f : -0.8f;
	case Wave::Saw: return 2 * p - 1;
	case Wave::Triangle: return p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
	case Wave::Noise: return noise.Next();
	}
	return 0;
}

// held(u) is the attack-decay-sustain value. The release falls linearly from the level reached at
// `hold`, which may be below peak. Example (0.01, 0.1, 0.7, 0.1), hold 0.05: the level at hold is
// 1-0.3·0.4 = 0.88, and at t = 0.1 it is half that, 0.44.
float Adsr::At(float t, float hold) const
{
	if (t < 0) return 0;
	auto held = [&](float u) {
		if (u < attack) return attack > 0 ? u / attack : 1.0f;
		u -= attack;
		if (u < decay) return 1 - (1 - sustain) * (decay > 0 ? u / decay : 1.0f);
		return sustain;
	};
	if (t < hold) return held(t);
	float level = held(hold);
	float r = t - hold;
	if (r >= release || release <= 0) return 0;
	return level * (1 - r / release);
}

Svf::Out Svf::Step(float in, float cutoffHz)
{
	// 2 sin(x) by its Taylor series (x stays below 0.63, where the error is under 1e-4): no sin() per sample.
	float c = cutoffHz < 10.0f ? 10.0f : cutoffHz > kSampleRate * 0.2f ? kSampleRate * 0.2f : cutoffHz;
	// The cutoff is clamped to 10..4410 Hz (0.2 of the rate), so x is at most π·0.2 ≈ 0.628,
	// inside the series' range.
	float x = kPi * c / kSampleRate;
	float x2 = x * x;
	float f = 2 * x * (1 - x2 / 6 * (1 - x2 / 20));
	// Chamberlin order: low uses the previous band, high uses the new low, and band uses that
	// high.
	low += f * band;
	float high = in - low - q * band;
	band += f * high;
	// Keep the state finite whatever the input.
	low = std::clamp(low, -8.0f, 8.0f);
	band = std::clamp(band, -8.0f, 8.0f);
	return {low, band, high};
}

float OnePole::Lowpass(float in, float cutoffHz)
{
	// The exp() is redone only when the cutoff changes. The initial -1 forces it on the first
	// call. At 7000 Hz the coefficient is 1-exp(-1.995) ≈ 0.864.
	if (cutoffHz != cutoff) {
		cutoff = cutoffHz;
		coefficient = 1 - std::exp(-2 * kPi * cutoffHz / kSampleRate);
	}
	state += coefficient * (in - state);
	return state;
}

// Uses the same state as Lowpass, so one OnePole serves as one filter only.
float OnePole::Highpass(float in, float cutoffHz) { return in - Lowpass(in, cutoffHz); }

// ---- building blocks ----

Buffer Silence(float seconds) { return Buffer(Samples(seconds), 0.0f); }

void MixInto(Buffer& dst, const Buffer& src, size_t offset, float gain)
{
	// Grows dst with zeros so that src fits; an offset past the end leaves silence before src.
	if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
	for (size_t i = 0; i < src.size(); i++) dst[offset + i] += src[i] * gain;
}

void MixWrapped(Buffer& dst, const Buffer& src, size_t offset, float gain)
{
	if (dst.empty()) return;
	size_t n = dst.size();
	// Indices wrap modulo the length of dst, so a source longer than dst folds over it more than
	// once.
	for (size_t i = 0; i < src.size(); i++) dst[(offset + i) % n] += src[i] * gain;
}

void Normalize(Buffer& b, float peak)
{
	float m = 0;
	for (float v : b) m = std::max(m, std::fabs(v));
	// Near-silent buffers are left alone instead of being scaled by a huge gain.
	if (m < 1e-9f) return;
	float g = peak / m;
	for (float& v : b) v *= g;
}

void FadeOut(Buffer& b, float seconds)
{
	size_t n = std::min(b.size(), Samples(seconds));
	// i counts back from the end: the last sample is multiplied by 0, and the one n samples from
	// the end by (n-1)/n.
	for (size_t i = 0; i < n; i++) b[b.size() - 1 - i] *= static_cast<float>(i) / n;
}

void FadeIn(Buffer& b, float seconds)
{
	size_t n = std::min(b.size(), Samples(seconds));
	// The first sample becomes 0, and the ramp reaches full level after n samples.
	for (size_t i = 0; i < n; i++) b[i] *= static_cast<float>(i) / n;
}

void MakeLoopable(Buffer& b, float seconds)
{
	// At most half the buffer is used, so the head and the folded tail never overlap.
	size_t n = std::min(b.size() / 2, Samples(seconds));
	if (n == 0) return;
	// The tail is faded out while being folded over the head, which fades in: the sample after the last one
	// is then the first, and the join has no click.
	size_t len = b.size() - n;
	// Square-root gains give an equal-power crossfade. At i = 0 the head weighs 0, so the new
	// first sample is the old b[len], which followed the new last sample b[len-1].
	for (size_t i = 0; i < n; i++) {
		float t = static_cast<float>(i) / n;
		float head = b[i], tail = b[len + i];
		b[i] = head * std::sqrt(t) + tail * std::sqrt(1 - t);
	}
	// The buffer loses n samples: 1 s with a 0.1 s fold goes from 22050 to 19845.
	b.resize(len);
}

Buffer Sweep(Wave wave, float f0, float f1, float seconds, const Adsr& env, uint32_t seed)
{
	Buffer out(Samples(seconds));
	Osc osc;
	osc.wave = wave;
	osc.noise = Noise(seed);
	// The note is held until `release` before the end, so the release finishes with the buffer.
	float hold = std::max(0.0f, seconds - env.release);
	for (size_t i = 0; i < out.size(); i++) {
		float t = i * kDt;
		float k = seconds > 0 ? t / seconds : 0;
		// Exponential glide: from 200 to 800 Hz over 1 s, the frequency is 400 Hz at 0.5 s.
		float hz = f0 * std::pow(f1 / f0, k);
		out[i] = osc.Step(hz) * env.At(t, hold);
	}
	return out;
}

Buffer NoiseBurst(float seconds, float c0, float c1, const Adsr& env, uint32_t seed, float bandQ)
{
	Buffer out(Samples(seconds));
	Noise noise(seed);
	Svf svf;
	// Without bandQ, the filter keeps its default damping and the low-pass output is used.
	if (bandQ > 0) svf.q = bandQ;
	float hold = std::max(0.0f, seconds - env.release);
	for (size_t i = 0; i < out.size(); i++) {
		float t = i * kDt;
		float k = seconds > 0 ? t / seconds : 0;
		float cutoff = c0 * std::pow(c1 / c0, k);
		Svf::Out o = svf.Step(noise.Next(), cutoff);
		out[i] = (bandQ > 0 ? o.band : o.low) * env.At(t, hold);
	}
	return out;
}

void Echo(Buffer& b, float delaySeconds, float feedback, float mix)
{
	// Echo lengthens nothing: repeats that fall past the end are lost.
	size_t d = Samples(delaySeconds);
	if (d == 0) return;
	Buffer wet(b.size(), 0.0f);
	// wet combines the dry signal and the fed-back wet, both one delay back. With an impulse at 0,
	// feedback 0.5 and mix 1, b gains 1 at d and 0.5 at 2d.
	for (size_t i = d; i < b.size(); i++) wet[i] = (b[i - d] + wet[i - d] * feedback);
	for (size_t i = 0; i < b.size(); i++) b[i] += wet[i] * mix;
}

std::vector<int16_t> ToPcm16(const Buffer& b)
{
	std::vector<int16_t> out(b.size());
	for (size_t i = 0; i < b.size(); i++) {
		// NaN and infinities become silence rather than reaching the integer conversion.
		float v = std::isfinite(b[i]) ? b[i] : 0.0f;
		// Soft knee above 0.9 keeps peaks from clipping harshly.
		float a = std::fabs(v);
		// Above 0.9 the level approaches 1 smoothly: 1.0 becomes about 0.976, or 31986 in PCM.
		if (a > 0.9f) a = 0.9f + 0.1f * std::tanh((a - 0.9f) * 10.0f);
		v = std::copysign(a, v);
		out[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
	}
	return out;
}

// ---- instruments ----

Buffer RenderNote(const Note& note, float spb, uint32_t seed)
{
	// The held time is length in beats times seconds per beat: 2 beats at 120 bpm is 1 s.
	float hold = note.length * spb;
	float hz = MidiToHz(note.pitch);
	Buffer out;
	Noise noise(seed);
	// Sizes out to `seconds` and scales every sample by velocity. Pluck fills out itself and
	// applies velocity directly.
	auto render = [&](float seconds, auto&& sample) {
		out.resize(Samples(seconds));
		for (size_t i = 0; i < out.size(); i++) out[i] = sample(i * kDt) * note.velocity;
	};
	switch (note.instrument) {
	case Instrument::Lead: {
		Adsr env{0.01f, 0.15f, 0.6f, 0.12f};
		Osc a{Wave::Pulse25}, b{Wave::Square};
		Svf f;
		render(env.Length(hold), [&](float t) {
			// The vibrato depth fades in over the first third of a second.
			float vib = 1 + 0.004f * std::sin(2 * kPi * 5.5f * t) * std::min(1.0f, t * 3);
			float s = 0.5f * a.Step(hz * vib) + 0.35f * b.Step(hz * 1.003f * vib);
			float e = env.At(t, hold);
			// The filter opens with the envelope, from 800 Hz up to 3800 Hz at peak.
			return f.Step(s, 800 + 3000 * e).low * e * 0.5f;
		});
		break;
	}
	case Instrument::SoftLead: {
		Adsr env{0.03f, 0.2f, 0.7f, 0.25f};
		Osc a{Wave::Triangle}, b{Wave::Sine};
		render(env.Length(hold), [&](float t) {
			float vib = 1 + 0.006f * std::sin(2 * kPi * 5 * t) * std::min(1.0f, t * 2);
			return (0.6f * a.Step(hz * vib) + 0.4f * b.Step(hz * 2 * vib)) * env.At(t, hold) * 0.5f;
		});
		break;
	}
	case Instrument::Bass: {
		Adsr env{0.005f, 0.2f, 0.5f, 0.08f};
		Osc a{Wave::Saw}, sub{Wave::Sine};
		Svf f;
		f.q = 0.5f;
		render(env.Length(hold), [&](float t) {
			float e = env.At(t, hold);
			float s = 0.5f * a.Step(hz) + 0.6f * sub.Step(hz * 0.5f);
			// e² makes the cutoff fall faster than the level, from 1150 Hz at peak.
			return f.Step(s, 250 + 900 * e * e).low * e * 0.7f;
		});
		break;
	}
	case Instrument::Pad: {
		// Two detuned saws, softened by two one-pole low-passes: warm and cheap (pads are the bulk of a song).
		Adsr env{0.25f, 0.5f, 0.7f, 0.5f};
		Osc a{Wave::Saw}, b{Wave::Saw};
		OnePole f1, f2;
		render(env.Length(hold), [&](float t) {
			float s = 0.5f * a.Step(hz * 0.996f) + 0.5f * b.Step(hz * 1.004f);
			return f2.Lowpass(f1.Lowpass(s, 1400), 1400) * env.At(t, hold) * 0.3f;
		});
		break;
	}
	case Instrument::Pluck: {
		// Karplus-Strong string.
		size_t period = std::max<size_t>(2, static_cast<size_t>(kSampleRate / hz));
		// The delay length sets the pitch: 22050/440 truncates to 50 samples, so an A4 pluck
		// sounds at 441 Hz.
		Buffer line(period);
		for (float& v : line) v = noise.Next();
		float seconds = std::min(2.0f, hold + 0.6f);
		out.resize(Samples(seconds));
		size_t idx = 0;
		float prev = 0;
		for (size_t i = 0; i < out.size(); i++) {
			float cur = line[idx];
			// Averaging each sample with the previous one, times 0.996, dulls and decays the
			// string on every pass.
			float next = 0.5f * (cur + prev) * 0.996f;
			prev = cur;
			line[idx] = next;
			idx = (idx + 1) % period;
			float t = i * kDt;
			// After the hold, the string is damped linearly to silence over 0.6 s. The whole note
			// is capped at 2 s.
			float damp = t > hold ? std::max(0.0f, 1 - (t - hold) / 0.6f) : 1.0f;
			out[i] = cur * 0.5f * note.velocity * damp;
		}
		break;
	}
	case Instrument::Bell: {
		Osc a{Wave::Sine}, b{Wave::Sine}, c{Wave::Sine};
		// A fixed 1.6 s whatever the note length, with the upper partials at 2.76 and 5.4 times
		// the pitch dying faster.
		render(1.6f, [&](float t) {
			float e = std::exp(-t * 3.0f);
			return (0.5f * a.Step(hz) + 0.3f * b.Step(hz * 2.76f) * std::exp(-t * 6) + 0.2f * c.Step(hz * 5.4f) * std::exp(-t * 10)) * e * 0.5f;
		});
		break;
	}
	case Instrument::Organ: {
		Adsr env{0.01f, 0.05f, 0.9f, 0.08f};
		Osc a{Wave::Sine}, b{Wave::Sine}, c{Wave::Sine};
		render(env.Length(hold), [&](float t) {
			return (0.5f * a.Step(hz) + 0.3f * b.Step(hz * 2) + 0.2f * c.Step(hz * 3)) * env.At(t, hold) * 0.4f;
		});
		break;
	}
	case Instrument::Kick: {
		Osc a{Wave::Sine};
		render(0.35f, [&](float t) {
			// The pitch drops from 165 Hz toward 45 Hz within a few tens of milliseconds.
			float f = 45 + 120 * std::exp(-t * 30);
			return a.Step(f) * std::exp(-t * 9) * 0.9f;
		});
		break;
	}
	case Instrument::Snare: {
		Osc a{Wave::Triangle};
		OnePole hp;
		render(0.25f, [&](float t) {
			// The tone part falls from 240 to 180 Hz; the noise part is high-passed at 1200 Hz.
			float tone = a.Step(180 + 60 * std::exp(-t * 40)) * std::exp(-t * 25) * 0.4f;
			float n = hp.Highpass(noise.Next(), 1200) * std::exp(-t * 14) * 0.6f;
			return tone + n;
		});
		break;
	}
	case Instrument::HiHat: {
		OnePole hp1, hp2;
		render(0.06f, [&](float t) { return hp2.Highpass(hp1.Highpass(noise.Next(), 6000), 6000) * std::exp(-t * 60) * 0.35f; });
		break;
	}
	case Instrument::OpenHat: {
		OnePole hp1, hp2;
		render(0.3f, [&](float t) { return hp2.Highpass(hp1.Highpass(noise.Next(), 5000), 5000) * std::exp(-t * 10) * 0.3f; });
		break;
	}
	case Instrument::Clap: {
		Svf f;
		f.q = 0.5f;
		render(0.2f, [&](float t) {
			// The gain dips to 0.2 between 10–15 ms and 25–30 ms, splitting the attack into three
			// bursts.
			float bursts = (t < 0.01f || (t > 0.015f && t < 0.025f) || t > 0.03f) ? 1.0f : 0.2f;
			return f.Step(noise.Next(), 1500).band * bursts * std::exp(-t * 18) * 0.8f;
		});
		break;
	}
	case Instrument::Tom: {
		Osc a{Wave::Sine};
		// The pitch starts 1.5 times higher and settles to the note.
		render(0.4f, [&](float t) { return a.Step(hz * (1 + 0.5f * std::exp(-t * 20))) * std::exp(-t * 8) * 0.7f; });
		break;
	}
	}
	// Short fade at the very end avoids clicks when a note is cut.
	size_t fade = std::min<size_t>(out.size(), 64);
	// The last of up to 64 samples (about 2.9 ms) ramp to zero; the final sample becomes 0.
	for (size_t i = 0; i < fade; i++) out[out.size() - 1 - i] *= static_cast<float>(i) / fade;
	return out;
}

Buffer RenderSong(const Song& song, uint32_t seed)
{
	// At 120 bpm a beat is 0.5 s, so 64 beats are 32 s, or 705600 samples.
	float spb = 60.0f / song.tempo;
	size_t length = Samples(song.lengthBeats * spb);
	// Only non-looping songs get 2.5 s beyond the last beat, for tails to ring out.
	Buffer out(length + (song.loops ? 0 : Samples(2.5f)), 0.0f);
	uint32_t n = 0;
	for (const Note& note : song.notes) {
		// Each note's seed depends on the song seed and the note's index, so notes differ but the
		// same song and seed render the same samples.
		Buffer b = RenderNote(note, spb, seed * 7919u + (n++) * 104729u + 1);
		size_t at = Samples(note.beat * spb);
		// In a looping song, a tail that runs past the loop end sounds again at its start.
		if (song.loops)
			MixWrapped(out, b, at, song.gain);
		else
			MixInto(out, b, at, song.gain);
	}
	// Gentle high-frequency roll-off and a fixed output level.
	OnePole lp;
	// Running the filter over the last 2048 samples (or the whole buffer, if shorter) and
	// discarding the output leaves its state as it would be at the loop end.
	if (song.loops) {
		// Prime the filter with the end of the loop so the first samples match the last.
		for (size_t i = length > 2048 ? length - 2048 : 0; i < length; i++) lp.Lowpass(out[i], 7000);
	}
	for (float& v : out) v = lp.Lowpass(v, 7000);
	Normalize(out, 0.85f);
	// The fade follows normalising, so it pulls the last 50 ms down from the normalised level.
	if (!song.loops) FadeOut(out, 0.05f);
	return out;
}

}  // namespace SynthKit
