// Sound effects: the 43 effects of the eight banks, synthesised; the looping ones carry a sustain loop.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>

#include "Content.h"

namespace Content {

namespace {
using namespace SynthKit;
// Used with t in seconds, so sin(2 * kPi * f * t) runs at f hertz.
constexpr float kPi = 3.14159265358979f;
// Seconds per sample; Make hands f the time i * kDt of sample i.
constexpr float kDt = 1.0f / kSampleRate;

// Builds a buffer of seconds * kSampleRate samples by calling f once per sample in index order, so
// oscillators and filters that f captures by reference advance exactly one step per sample, in
// sequence.
Buffer Make(float seconds, const std::function<float(float t, size_t i)>& f)
{
	Buffer b(static_cast<size_t>(seconds * kSampleRate));
	for (size_t i = 0; i < b.size(); i++) b[i] = f(i * kDt, i);
	return b;
}

// Takes a by value, mixes b into that copy from sample at * kSampleRate with the given gain, and
// returns it, so calls can nest and chains like b = Add(b, ...) build a sound note by note.
Buffer Add(Buffer a, const Buffer& b, float gain = 1, float at = 0)
{
	MixInto(a, b, static_cast<size_t>(at * kSampleRate), gain);
	return a;
}

// ---- Main bank ----
Buffer Select()
{
	// Two square blips, the second at 1800 starting 0.04 s in, so it overlaps the last 0.01 s of
	// the first 0.05 s blip.
	Buffer a = Sweep(Wave::Square, 1200, 1200, 0.05f, {0.002f, 0.02f, 0.5f, 0.02f});
	return Add(a, Sweep(Wave::Square, 1800, 1800, 0.06f, {0.002f, 0.02f, 0.5f, 0.03f}), 0.8f, 0.04f);
}

Buffer Jump() { return Sweep(Wave::Square, 260, 900, 0.22f, {0.005f, 0.1f, 0.6f, 0.08f}); }

Buffer ThrowSpear()
{
	// A noise whoosh with a quieter falling sine under it at gain 0.3.
	return Add(NoiseBurst(0.35f, 400, 3000, {0.05f, 0.1f, 0.6f, 0.2f}, 2, 0.3f),
	           Sweep(Wave::Sine, 500, 300, 0.3f, {0.02f, 0.1f, 0.3f, 0.15f}), 0.3f);
}

Buffer HitDirt()
{
	Buffer thud = Sweep(Wave::Sine, 140, 50, 0.25f, {0.001f, 0.08f, 0.3f, 0.12f});
	return Add(thud, NoiseBurst(0.3f, 2500, 300, {0.001f, 0.05f, 0.3f, 0.2f}, 3), 0.7f);
}

Buffer Pop()
{
	Buffer click = Sweep(Wave::Sine, 900, 150, 0.08f, {0.001f, 0.03f, 0.2f, 0.04f});
	return Add(click, NoiseBurst(0.06f, 4000, 800, {0.001f, 0.02f, 0.1f, 0.03f}, 4), 0.6f);
}

Buffer GetPow()
{
	Buffer b;
	// MIDI notes of a major arpeggio up to the octave; each starts 0.07 s after the last, so the
	// 0.15 s notes overlap.
	const float notes[] = {72, 76, 79, 84};
	for (int i = 0; i < 4; i++)
		b = Add(b, Sweep(Wave::Triangle, MidiToHz(notes[i]), MidiToHz(notes[i]), 0.15f, {0.003f, 0.05f, 0.6f, 0.08f}),
		        0.7f, i * 0.07f);
	return b;
}

Buffer FlyBuzz()
{
	// A wing buzz: a saw at a wobbling pitch through a resonant band-pass; loops.
	Osc osc{Wave::Saw};
	Svf f;
	f.q = 0.3f;
	// The vibrato rates 6 and 13 Hz and the 3 Hz filter sweep all complete whole cycles in each
	// second, and the length is one second plus the 0.05 handed to MakeLoopable, as Helicopter
	// pairs 1.1 with 0.1.
	Buffer b = Make(1.05f, [&](float t, size_t) {
		float hz = 180 + 12 * std::sin(2 * kPi * 6 * t) + 5 * std::sin(2 * kPi * 13 * t);
		return f.Step(osc.Step(hz), 900 + 200 * std::sin(2 * kPi * 3 * t)).band * 0.9f;
	});
	MakeLoopable(b, 0.05f);
	return b;
}

Buffer GetHit()
{
	Buffer b = Sweep(Wave::Square, 500, 120, 0.3f, {0.002f, 0.1f, 0.5f, 0.1f});
	return Add(b, NoiseBurst(0.15f, 3000, 500, {0.001f, 0.05f, 0.2f, 0.08f}, 7), 0.5f);
}

Buffer Kick()
{
	Buffer swish = NoiseBurst(0.15f, 800, 4000, {0.02f, 0.05f, 0.5f, 0.06f}, 8, 0.4f);
	// The low thump enters 0.1 s after the swish starts.
	return Add(swish, Sweep(Wave::Sine, 200, 70, 0.12f, {0.001f, 0.05f, 0.3f, 0.05f}), 0.6f, 0.1f);
}

Buffer Pound()
{
	Buffer boom = Sweep(Wave::Sine, 180, 45, 0.4f, {0.001f, 0.15f, 0.3f, 0.2f});
	return Add(boom, NoiseBurst(0.2f, 1500, 200, {0.001f, 0.05f, 0.2f, 0.1f}, 9), 0.6f);
}

Buffer SpeedBoost()
{
	Buffer whoosh = NoiseBurst(0.6f, 300, 5000, {0.05f, 0.2f, 0.6f, 0.3f}, 10, 0.25f);
	return Add(whoosh, Sweep(Wave::Saw, 200, 800, 0.5f, {0.02f, 0.2f, 0.4f, 0.2f}), 0.25f);
}

Buffer Morph()
{
	Osc a{Wave::Sine}, b{Wave::Sine};
	return Make(0.6f, [&](float t, size_t) {
		// Pitch climbs from 300 Hz to 600 Hz over the 0.6 s (500 * 0.6 = 300), with an 18 Hz
		// wobble of 120 Hz either way.
		float hz = 300 + 500 * t + 120 * std::sin(2 * kPi * 18 * t);
		// Half a sine across the 0.6 s: silent at both ends and full at 0.3 s, so the sound starts
		// and stops without clicks.
		float e = std::sin(kPi * t / 0.6f);
		// The second oscillator runs at 1.5 times the pitch, a fifth above.
		return (0.6f * a.Step(hz) + 0.3f * b.Step(hz * 1.5f)) * e;
	});
}

Buffer Firecracker()
{
	Buffer b;
	// A fixed seed keeps the crackle pattern the same on every run.
	MeshKit::Rng rng(12);
	// Seven bursts about 0.07 s apart, each shifted by up to 0.03 s and given a random gain from
	// 0.5 to 1.0; burst seeds 120 to 126 make each one differ.
	for (int i = 0; i < 7; i++)
		b = Add(b, NoiseBurst(0.12f, 5000, 600, {0.0005f, 0.03f, 0.2f, 0.06f}, 120 + i), rng.Range(0.5f, 1.0f),
		        i * 0.07f + rng.Range(0, 0.03f));
	return b;
}

Buffer Shield()
{
	// A shimmering hum; whole cycles of every partial fit the loop.
	const float len = 1.0f;
	Buffer b = Make(len, [&](float t, size_t) {
		// The 220, 331 and 443 Hz partials and the 4 Hz tremolo each finish whole cycles in the
		// 1.0 s buffer, so the last sample leads into the first without MakeLoopable.
		float s = std::sin(2 * kPi * 220 * t) * 0.4f + std::sin(2 * kPi * 331 * t) * 0.25f + std::sin(2 * kPi * 443 * t) * 0.15f;
		return s * (0.75f + 0.25f * std::sin(2 * kPi * 4 * t));
	});
	return b;
}

Buffer Splash()
{
	Buffer b = NoiseBurst(0.6f, 3000, 400, {0.005f, 0.15f, 0.4f, 0.35f}, 14, 0.6f);
	MeshKit::Rng rng(14);
	// Six short rising chirps at 0.1, 0.16, up to 0.4 s, their start and end pitches drawn from
	// Rng(14).
	for (int i = 0; i < 6; i++)
		b = Add(b, Sweep(Wave::Sine, rng.Range(700, 1400), rng.Range(1500, 2500), 0.05f, {0.002f, 0.02f, 0.3f, 0.02f}),
		        0.3f, 0.1f + i * 0.06f);
	return b;
}

Buffer BuddyLaunch() { return Add(Sweep(Wave::Pulse25, 300, 1400, 0.3f, {0.005f, 0.1f, 0.6f, 0.1f}), NoiseBurst(0.3f, 1000, 6000, {0.01f, 0.1f, 0.4f, 0.1f}, 15, 0.3f), 0.4f); }

Buffer LadyBugRescue()
{
	// A bright looping arpeggio of whole bars.
	Buffer b(static_cast<size_t>(1.2f * kSampleRate), 0.0f);
	// MIDI notes up and back down; six starts 0.2 s apart fill the 1.2 s buffer exactly.
	const float notes[] = {72, 76, 79, 84, 79, 76};
	for (int i = 0; i < 6; i++) {
		Note n{0, 0.4f, notes[i], 0.8f, Instrument::Bell};
		// MixWrapped lets the 0.4 s tails of the last notes run past 1.2 s into the start, so the
		// loop seam carries sound instead of a gap.
		MixWrapped(b, RenderNote(n, 0.5f, 160 + i), static_cast<size_t>(i * 0.2f * kSampleRate), 0.7f);
	}
	return b;
}

Buffer Checkpoint()
{
	Buffer b;
	const float notes[] = {67, 72, 76, 79, 84};
	// A rising five-note arpeggio, notes 0.09 s apart, each rendered with its own seed 170 + i.
	for (int i = 0; i < 5; i++)
		b = Add(b, RenderNote({0, 0.3f, notes[i], 0.9f, Instrument::Bell}, 0.5f, 170 + i), 0.7f, i * 0.09f);
	return b;
}

Buffer Kablam()
{
	Buffer boom = Sweep(Wave::Sine, 90, 30, 1.2f, {0.001f, 0.4f, 0.3f, 0.6f});
	Buffer crack = NoiseBurst(1.4f, 6000, 150, {0.001f, 0.3f, 0.35f, 0.8f}, 18);
	Buffer b = Add(boom, crack, 0.9f);
	// Boom and crack are summed before the echo, so both repeat together.
	Echo(b, 0.11f, 0.3f, 0.3f);
	return b;
}

// ---- Pond ----
Buffer BoatEngine()
{
	Osc a{Wave::Saw};
	Svf f;
	f.q = 0.6f;
	// Two periods of one second; the second, with the filter settled, loops exactly.
	Buffer b = Make(2.0f, [&](float t, size_t) {
		// The 20 Hz putt and the 1 Hz pitch drift both repeat every second, so the kept second
		// starts and ends in phase.
		float putt = 0.6f + 0.4f * std::sin(2 * kPi * 20 * t);
		return f.Step(a.Step(70 + 3 * std::sin(2 * kPi * 1 * t)), 500).low * putt;
	});
	// Drops the first second (kSampleRate samples), which holds the filter's start-up; the buffer
	// always has two seconds, so the range is valid.
	b.erase(b.begin(), b.begin() + kSampleRate);
	return b;
}

Buffer Waterbug()
{
	Buffer b = NoiseBurst(0.25f, 600, 1500, {0.01f, 0.08f, 0.3f, 0.12f}, 20, 0.3f);
	return Add(b, Sweep(Wave::Sine, 400, 900, 0.1f, {0.005f, 0.03f, 0.3f, 0.05f}), 0.3f, 0.05f);
}

Buffer Slurp()
{
	Osc a{Wave::Saw};
	Svf f;
	f.q = 0.2f;
	return Make(0.5f, [&](float t, size_t) {
		// Half-sine envelope over the 0.5 s; the pitch rises from 120 to 150 Hz while the band
		// moves from 300 to 1050 Hz.
		float e = std::sin(kPi * t / 0.5f);
		return f.Step(a.Step(120 + 60 * t), 300 + 1500 * t).band * e * 0.8f;
	});
}

// ---- Forest ----
Buffer Footstep()
{
	Buffer b = Sweep(Wave::Sine, 70, 25, 0.8f, {0.001f, 0.3f, 0.3f, 0.4f});
	return Add(b, NoiseBurst(0.6f, 800, 80, {0.002f, 0.15f, 0.3f, 0.3f}, 21), 0.8f);
}

Buffer Helicopter()
{
	// Wing chop at 24 per second: whole cycles in the loop.
	Noise n(22);
	Svf f;
	// The crossfaded tail lies exactly one second (24 chops) after the head it is folded onto.
	Buffer b = Make(1.1f, [&](float t, size_t) {
		// Phase restarts 24 times a second; exp(-phase * 8) makes each chop a sharp hit that
		// decays to about e^-8 before the next.
		float phase = std::fmod(t * 24, 1.0f);
		float chop = std::exp(-phase * 8);
		// The 96 Hz hum is four cycles per chop, so it stays locked to the chopping.
		return f.Step(n.Next(), 700).low * chop * 2.0f + std::sin(2 * kPi * 96 * t) * 0.15f;
	});
	MakeLoopable(b, 0.1f);
	return b;
}

Buffer Plasmaburst()
{
	Buffer b = Sweep(Wave::Square, 1500, 200, 0.35f, {0.001f, 0.1f, 0.5f, 0.15f});
	return Add(b, Sweep(Wave::Saw, 1520, 210, 0.35f, {0.001f, 0.1f, 0.5f, 0.15f}), 0.5f);
}

Buffer Explosion(uint32_t seed, float size)
{
	Buffer boom = Sweep(Wave::Sine, 80, 28, size, {0.001f, size * 0.3f, 0.35f, size * 0.5f});
	// size scales both layers' length and envelope times, so the forest's 1.2 and the ant hill's
	// 1.6 differ only in scale and seed.
	Buffer noise = NoiseBurst(size * 1.1f, 3000, 100, {0.001f, size * 0.3f, 0.4f, size * 0.6f}, seed);
	return Add(boom, noise, 1.0f);
}

Buffer FireCrackle(uint32_t seed)
{
	// Roaring low noise with random crackles; pops near the end wrap to the start.
	Buffer b(static_cast<size_t>(2.0f * kSampleRate), 0.0f);
	Noise n(seed);
	OnePole lp;
	// Low rumble: noise through a one-pole lowpass at 400.
	for (size_t i = 0; i < b.size(); i++) b[i] = lp.Lowpass(n.Next(), 400) * 0.9f;
	// Seeded like the noise, so a seed fixes both the rumble and the times and gains of the pops.
	MeshKit::Rng rng(seed);
	for (int i = 0; i < 40; i++) {
		Buffer pop = NoiseBurst(0.02f, 6000, 2000, {0.0005f, 0.005f, 0.2f, 0.01f}, seed + i);
		// Forty pops at random times in the 2 s, gains 0.3 to 1.0, each with seed seed + i.
		MixWrapped(b, pop, static_cast<size_t>(rng.Range(0, 2.0f) * kSampleRate), rng.Range(0.3f, 1.0f));
	}
	MakeLoopable(b, 0.1f);
	return b;
}

// ---- Night ----
Buffer RockSlam()
{
	Buffer b = Sweep(Wave::Sine, 110, 40, 0.5f, {0.001f, 0.15f, 0.3f, 0.25f});
	b = Add(b, NoiseBurst(0.45f, 2000, 200, {0.001f, 0.1f, 0.3f, 0.25f}, 27), 0.8f);
	MeshKit::Rng rng(27);
	for (int i = 0; i < 5; i++)
		b = Add(b, NoiseBurst(0.03f, 4000, 3000, {0.001f, 0.01f, 0.2f, 0.01f}, 270 + i), 0.3f, 0.05f + rng.Range(0, 0.3f));
	return b;
}

Buffer DoorOpen(bool creaky)
{
	Osc a{Wave::Saw};
	Svf f;
	f.q = 0.15f;
	Buffer creak = Make(0.9f, [&](float t, size_t) {
		// The creaky Night door sits 120 Hz lower than the Lawn door; both waver slowly at 1.3 Hz
		// and faster at 7 Hz.
		float hz = (creaky ? 300 : 420) + 80 * std::sin(2 * kPi * 1.3f * t) + 40 * std::sin(2 * kPi * 7 * t);
		// Rises linearly to full over the first 0.1 s and falls linearly to zero at 0.9 s, the
		// buffer's end.
		float e = std::min(1.0f, t * 10) * std::max(0.0f, 1 - t / 0.9f);
		// The band-pass follows three times the pitch, so the same overtone stays emphasised as
		// the pitch wavers.
		return f.Step(a.Step(hz), hz * 3).band * e * 0.8f;
	});
	// The door's thud lands at 0.75 s, near the creak's end.
	return Add(creak, Sweep(Wave::Sine, 120, 60, 0.25f, {0.001f, 0.1f, 0.3f, 0.1f}), 0.7f, 0.75f);
}

// ---- Ant hill ----
Buffer ValveOpen()
{
	Buffer squeak = Sweep(Wave::Square, 600, 900, 0.3f, {0.01f, 0.1f, 0.5f, 0.1f});
	return Add(squeak, NoiseBurst(0.7f, 2000, 6000, {0.1f, 0.2f, 0.6f, 0.2f}, 28, 0.5f), 0.6f, 0.25f);
}

Buffer WaterLeak()
{
	Noise n(29);
	Svf f;
	f.q = 0.4f;
	Buffer b = Make(1.6f, [&](float t, size_t) {
		// Gurgle rates 2.5 and 6.25 Hz finish 4 and 10 whole cycles over the 1.6 s buffer.
		float gurgle = 1500 + 700 * std::sin(2 * kPi * 2.5f * t) + 300 * std::sin(2 * kPi * 6.25f * t);
		return f.Step(n.Next(), gurgle).band * 1.3f;
	});
	MakeLoopable(b, 0.1f);
	return b;
}

Buffer Shoot()
{
	Buffer b = NoiseBurst(0.5f, 3000, 300, {0.005f, 0.1f, 0.5f, 0.3f}, 30);
	return Add(b, Sweep(Wave::Saw, 300, 80, 0.4f, {0.005f, 0.1f, 0.5f, 0.2f}), 0.5f);
}

Buffer Sizzle()
{
	Noise n(33);
	OnePole hp;
	return Make(1.2f, [&](float t, size_t) {
		// The attack reaches full in 0.05 s, then decays exponentially; at 1.2 s it is e^-3, about
		// 5%.
		float e = std::min(1.0f, t * 20) * std::exp(-t * 2.5f);
		float flutter = 0.7f + 0.3f * std::sin(2 * kPi * 31 * t);
		return hp.Highpass(n.Next(), 3000) * e * flutter;
	});
}

Buffer Laugh()
{
	// "Ha ha ha" from a formant-filtered buzz.
	Osc a{Wave::Saw};
	Svf f1, f2;
	f1.q = 0.2f;
	f2.q = 0.2f;
	return Make(1.3f, [&](float t, size_t) {
		// Restarts every 0.26 s, so the 1.3 s buffer holds five syllables.
		float syll = std::fmod(t, 0.26f) / 0.26f;
		// Each syllable sounds for its first 70% (about 0.18 s) as a half-sine swell and is silent
		// for the rest.
		float e = syll < 0.7f ? std::sin(kPi * syll / 0.7f) : 0.0f;
		// The voice sags from 150 Hz to 111 Hz across the laugh.
		float hz = 150 - 30 * t;
		float s = a.Step(hz);
		// Two band-passes at 750 and 1200 Hz on the same buzz shape it like a vowel.
		return (f1.Step(s, 750).band + 0.6f * f2.Step(s, 1200).band) * e * 0.8f;
	});
}

Buffer PipeClang()
{
	return Make(1.2f, [&](float t, size_t) {
		// Overall decay; the upper partials carry extra decay terms, so they die first and leave
		// the 523 Hz tone.
		float e = std::exp(-t * 4);
		return (std::sin(2 * kPi * 523 * t) * 0.4f + std::sin(2 * kPi * 1387 * t) * 0.3f * std::exp(-t * 3) +
		        std::sin(2 * kPi * 2411 * t) * 0.2f * std::exp(-t * 8)) *
		       e;
	});
}

// ---- Hive ----
Buffer StingerShoot() { return Add(Sweep(Wave::Saw, 900, 2500, 0.15f, {0.001f, 0.05f, 0.5f, 0.06f}), NoiseBurst(0.15f, 5000, 2000, {0.001f, 0.05f, 0.3f, 0.05f}, 38), 0.4f); }

Buffer Pump()
{
	Buffer b = NoiseBurst(0.3f, 400, 2500, {0.05f, 0.1f, 0.6f, 0.1f}, 39, 0.4f);
	return Add(b, NoiseBurst(0.3f, 2500, 400, {0.05f, 0.1f, 0.6f, 0.1f}, 391, 0.4f), 0.8f, 0.35f);
}

Buffer Plunger()
{
	Buffer b = Sweep(Wave::Sine, 300, 90, 0.2f, {0.001f, 0.08f, 0.3f, 0.1f});
	return Add(b, NoiseBurst(0.25f, 1200, 300, {0.001f, 0.05f, 0.3f, 0.15f}, 40), 0.6f);
}

// ---- Bonus ----
Buffer Bell() { return RenderNote({0, 0.5f, 84, 1.0f, Instrument::Bell}, 0.5f, 41); }

Buffer Click() { return Sweep(Wave::Square, 2200, 1800, 0.03f, {0.0005f, 0.01f, 0.3f, 0.015f}); }

// make is a std::function, so the table can hold plain generators as well as lambdas that bind a
// seed or flag.
struct EffectFile {
	const char* bank;
	const char* name;
	bool loops;
	std::function<Buffer()> make;
};
}  // namespace

// Writes every effect as Audio/<bank>.sounds/<name>.aiff, for example Audio/Main.sounds/Jump.aiff.
void Sounds_Generate(Output& out)
{
	// In effect-number order; bank folders as the sound module names them.
	const EffectFile effects[] = {
	    {"Main", "Select", false, Select},
	    {"Main", "Jump", false, Jump},
	    {"Main", "ThrowSpear", false, ThrowSpear},
	    {"Main", "HitDirt", false, HitDirt},
	    {"Main", "Pop", false, Pop},
	    {"Main", "GetPOW", false, GetPow},
	    {"Main", "FlyBuzz", true, FlyBuzz},
	    {"Main", "GetHit", false, GetHit},
	    {"Main", "Kick", false, Kick},
	    {"Main", "Pound", false, Pound},
	    {"Main", "SpeedBoost", false, SpeedBoost},
	    {"Main", "Morph", false, Morph},
	    {"Main", "Firecracker", false, Firecracker},
	    {"Main", "Shield", true, Shield},
	    {"Main", "Splash", false, Splash},
	    {"Main", "BuddyLaunch", false, BuddyLaunch},
	    {"Main", "LadyBugRescue", true, LadyBugRescue},
	    {"Main", "Checkpoint", false, Checkpoint},
	    {"Main", "Kablam", false, Kablam},
	    {"Pond", "BoatEngine", true, BoatEngine},
	    {"Pond", "Waterbug", false, Waterbug},
	    {"Forest", "Footstep", false, Footstep},
	    {"Forest", "Helicopter", true, Helicopter},
	    {"Forest", "Plasmaburst", false, Plasmaburst},
	    {"Forest", "Explosion", false, [] { return Explosion(24, 1.2f); }},
	    {"Forest", "FireCrackle", true, [] { return FireCrackle(25); }},
	    {"Pond", "Slurp", false, Slurp},
	    {"Night", "RockSlam", false, RockSlam},
	    {"AntHill", "ValveOpen", false, ValveOpen},
	    {"AntHill", "WaterLeak", true, WaterLeak},
	    {"AntHill", "Shoot", false, Shoot},
	    {"AntHill", "Explosion", false, [] { return Explosion(31, 1.6f); }},
	    {"AntHill", "FireCrackle", true, [] { return FireCrackle(32); }},
	    {"AntHill", "Sizzle", false, Sizzle},
	    {"AntHill", "Laugh", false, Laugh},
	    {"AntHill", "PipeClang", false, PipeClang},
	    {"Lawn", "DoorOpen", false, [] { return DoorOpen(false); }},
	    {"Night", "DoorOpen", false, [] { return DoorOpen(true); }},
	    {"Hive", "StingerShoot", false, StingerShoot},
	    {"Hive", "Pump", false, Pump},
	    {"Hive", "Plunger", false, Plunger},
	    {"Bonus", "Bell", false, Bell},
	    {"Bonus", "Click", false, Click},
	};
	// Table position is the effect number, so entries keep this order even where banks interleave
	// (Slurp, a Pond effect, follows the Forest ones); Explosion, FireCrackle and DoorOpen appear
	// in two banks with different arguments.
	for (const EffectFile& e : effects) {
		Buffer b = e.make();
		// Only one-shots get the short fade; looping buffers keep their ends as built so the loop
		// seam is not altered.
		if (!e.loops) FadeOut(b, 0.01f);
		// Every effect is scaled to the same 0.8 level, after the fade.
		Normalize(b, 0.8f);
		// The loops flag goes to WriteAiff along with the buffer, so the looping effects are
		// written with their loop.
		out.WriteAiff(std::string("Audio/") + e.bank + ".sounds/" + e.name + ".aiff", b, e.loops);
	}
}

}  // namespace Content
