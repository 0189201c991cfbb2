// Songs: thirteen pieces written by a small seeded composer (chord progression, motif-based melody, bass line,
// pad and drums) and rendered by the sequencer. Looping songs wrap their tails into the start, so the loop is
// seamless; the jingle and the win/lose pieces end with a closing chord.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Content.h"

namespace Content {

namespace {
using namespace SynthKit;

enum class Scale { Major, Minor, Dorian, HarmonicMinor };

struct SongStyle {
	const char* file;
	float tempo;
	int root;                // MIDI note of the key's tonic (octave of the melody)
	Scale scale;
	std::vector<int> chords; // scale degrees (0-based) per bar of a section, repeated
	int bars;                // total bars (a multiple of the progression length)
	Instrument lead;
	Instrument counter;      // answer phrase instrument in B sections
	int drumStyle;           // 0 none/soft, 1 straight, 2 driving, 3 shuffle, 4 march
	float density;           // 0..1 melody notes per available slot
	bool loops;
	uint32_t seed;
};

int ScaleStep(Scale s, int degree)
{
	static const int major[7] = {0, 2, 4, 5, 7, 9, 11};
	static const int minor[7] = {0, 2, 3, 5, 7, 8, 10};
	static const int dorian[7] = {0, 2, 3, 5, 7, 9, 10};
	static const int harmonic[7] = {0, 2, 3, 5, 7, 8, 11};
	const int* t = s == Scale::Major ? major : s == Scale::Minor ? minor : s == Scale::Dorian ? dorian : harmonic;
	int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
	int d = degree - octave * 7;
	return t[d] + 12 * octave;
}

// Pitch of a scale degree relative to the root.
float Pitch(const SongStyle& st, int degree) { return static_cast<float>(st.root + ScaleStep(st.scale, degree)); }

// One bar's rhythm: note lengths in beats summing to 4.
std::vector<float> Rhythm(MeshKit::Rng& rng, float density)
{
	std::vector<float> r;
	float left = 4;
	while (left > 0.01f) {
		float choice = rng.Unit();
		float len = choice < density * 0.6f ? 0.5f : choice < 0.85f ? 1.0f : 2.0f;
		if (len > left) len = left;
		r.push_back(len);
		left -= len;
	}
	return r;
}

void AddDrums(Song& song, const SongStyle& st, int bar, bool fill)
{
	float b0 = bar * 4.0f;
	auto hit = [&](float beat, Instrument inst, float vel, float pitch = 60) {
		song.notes.push_back({b0 + beat, 0.25f, pitch, vel, inst});
	};
	switch (st.drumStyle) {
	case 0:
		hit(0, Instrument::Kick, 0.6f);
		hit(2, Instrument::HiHat, 0.4f);
		break;
	case 1:
		hit(0, Instrument::Kick, 1);
		hit(2, Instrument::Kick, 0.9f);
		hit(1, Instrument::Snare, 0.8f);
		hit(3, Instrument::Snare, 0.8f);
		for (int i = 0; i < 8; i++) hit(i * 0.5f, Instrument::HiHat, i % 2 ? 0.5f : 0.8f);
		break;
	case 2:
		for (int i = 0; i < 4; i++) hit(i, Instrument::Kick, 1);
		hit(1, Instrument::Snare, 0.9f);
		hit(3, Instrument::Clap, 0.9f);
		for (int i = 0; i < 8; i++) hit(i * 0.5f + 0.5f * (i % 2 == 0 ? 0 : 0), i % 2 ? Instrument::OpenHat : Instrument::HiHat, 0.6f);
		break;
	case 3:
		hit(0, Instrument::Kick, 1);
		hit(2.67f, Instrument::Kick, 0.7f);
		hit(1, Instrument::Snare, 0.7f);
		hit(3, Instrument::Snare, 0.7f);
		for (int i = 0; i < 4; i++) {
			hit(i, Instrument::HiHat, 0.7f);
			hit(i + 0.67f, Instrument::HiHat, 0.45f);
		}
		break;
	case 4:
		hit(0, Instrument::Kick, 1);
		hit(2, Instrument::Kick, 1);
		hit(1, Instrument::Snare, 0.7f);
		hit(1.5f, Instrument::Snare, 0.5f);
		hit(3, Instrument::Snare, 0.7f);
		hit(3.5f, Instrument::Snare, 0.5f);
		break;
	}
	if (fill && st.drumStyle != 0) {
		for (int i = 0; i < 4; i++) hit(2 + i * 0.5f, Instrument::Tom, 0.8f, 50.0f - i * 3);
	}
}

Song Compose(const SongStyle& st)
{
	Song song;
	song.tempo = st.tempo;
	song.lengthBeats = st.bars * 4.0f;
	song.loops = st.loops;
	MeshKit::Rng rng(st.seed);
	const int prog = static_cast<int>(st.chords.size());

	// Two motifs (A and B sections), each a rhythm plus a contour of scale steps.
	struct Motif {
		std::vector<float> rhythm;
		std::vector<int> steps;
	};
	auto makeMotif = [&](float density) {
		Motif m;
		m.rhythm = Rhythm(rng, density);
		for (size_t i = 0; i < m.rhythm.size(); i++) m.steps.push_back(rng.Int(-2, 2));
		return m;
	};
	Motif motifs[2] = {makeMotif(st.density), makeMotif(st.density * 0.8f)};

	for (int bar = 0; bar < st.bars; bar++) {
		int section = (bar / prog) % 4 == 2 ? 1 : 0;  // A A B A
		int chord = st.chords[bar % prog];
		bool lastOfPhrase = (bar % prog) == prog - 1;
		bool finalBar = bar == st.bars - 1;
		float b0 = bar * 4.0f;

		// Pad: the chord's triad, held.
		for (int k = 0; k < 3; k++)
			song.notes.push_back({b0, 4, Pitch(st, chord + 2 * k) - 12, 0.55f, Instrument::Pad});
		// Bass: root and fifth, with a passing octave in busier styles.
		float root = Pitch(st, chord) - 24;
		song.notes.push_back({b0, 1.5f, root, 1.0f, Instrument::Bass});
		song.notes.push_back({b0 + 2, 1.0f, root + 7, 0.85f, Instrument::Bass});
		if (st.drumStyle >= 1) song.notes.push_back({b0 + 3, 0.5f, root + 12, 0.7f, Instrument::Bass});
		if (st.drumStyle >= 2) song.notes.push_back({b0 + 1.5f, 0.5f, root, 0.7f, Instrument::Bass});
		AddDrums(song, st, bar, lastOfPhrase && (bar / prog) % 2 == 1);

		// Melody: the motif's rhythm, pitches walking the contour from a chord tone; phrase ends land on the root.
		if (finalBar && !st.loops) {
			song.notes.push_back({b0, 4, Pitch(st, 7), 1.0f, st.lead});
			song.notes.push_back({b0, 4, Pitch(st, 4), 0.7f, st.lead});
			continue;
		}
		const Motif& m = motifs[section];
		int degree = chord + 2 * rng.Int(0, 2);
		float t = 0;
		for (size_t i = 0; i < m.rhythm.size(); i++) {
			float len = m.rhythm[i];
			bool rest = i > 0 && rng.Unit() > 0.85f;
			if (lastOfPhrase && i == m.rhythm.size() - 1) degree = chord + 7 * (degree >= chord + 4 ? 1 : 0);
			degree = std::clamp(degree, -2, 11);
			if (!rest) {
				Instrument inst = section == 1 && (bar % 2) ? st.counter : st.lead;
				song.notes.push_back({b0 + t, len * 0.9f, Pitch(st, degree), i == 0 ? 1.0f : 0.8f, inst});
			}
			t += len;
			degree += m.steps[i];
			// Strong beats pull toward chord tones.
			if (std::fmod(t, 2.0f) < 0.01f) {
				int rel = ((degree - chord) % 7 + 7) % 7;
				if (rel == 1 || rel == 3 || rel == 5 || rel == 6) degree -= 1;
			}
		}
	}
	return song;
}
}  // namespace

void Songs_Generate(Output& out)
{
	const SongStyle songs[] = {
	    {"MenuSong", 112, 72, Scale::Major, {0, 5, 3, 4}, 16, Instrument::Pluck, Instrument::Bell, 1, 0.6f, true, 100},
	    {"LawnSong", 124, 67, Scale::Major, {0, 3, 4, 0, 5, 3, 1, 4}, 16, Instrument::Lead, Instrument::Pluck, 1, 0.7f, true, 101},
	    {"LawnSongOld", 116, 65, Scale::Major, {0, 4, 5, 3}, 16, Instrument::Organ, Instrument::Lead, 3, 0.6f, true, 102},
	    {"Song_Zefrin", 100, 74, Scale::Major, {0, 3, 4, 0}, 4, Instrument::Bell, Instrument::Bell, 0, 0.5f, false, 103},
	    {"HighScores", 96, 70, Scale::Major, {0, 5, 1, 4}, 16, Instrument::SoftLead, Instrument::Bell, 3, 0.5f, true, 104},
	    {"Night", 88, 69, Scale::Minor, {0, 5, 3, 4}, 12, Instrument::SoftLead, Instrument::Bell, 0, 0.45f, true, 105},
	    {"Forest", 104, 64, Scale::Dorian, {0, 3, 0, 6}, 16, Instrument::Pluck, Instrument::SoftLead, 1, 0.65f, true, 106},
	    {"PondSong", 96, 65, Scale::Major, {0, 1, 4, 0}, 16, Instrument::Bell, Instrument::SoftLead, 3, 0.5f, true, 107},
	    {"AntHillSong", 132, 62, Scale::Minor, {0, 0, 5, 4}, 20, Instrument::Lead, Instrument::Organ, 2, 0.75f, true, 108},
	    {"HiveLevel", 140, 69, Scale::HarmonicMinor, {0, 3, 4, 4}, 20, Instrument::Lead, Instrument::Pluck, 2, 0.8f, true, 109},
	    {"WinSong", 120, 72, Scale::Major, {0, 3, 4, 0, 5, 3, 4, 0}, 16, Instrument::Lead, Instrument::Bell, 4, 0.6f, false, 110},
	    {"LoseSong", 72, 60, Scale::Minor, {0, 5, 3, 4}, 9, Instrument::SoftLead, Instrument::Organ, 0, 0.35f, false, 111},
	    {"BonusSong", 128, 63, Scale::Major, {0, 5, 1, 4}, 16, Instrument::Pluck, Instrument::Lead, 1, 0.7f, true, 112},
	};
	for (const SongStyle& st : songs) {
		Song song = Compose(st);
		Buffer b = RenderSong(song, st.seed);
		out.WriteAiff(std::string("Audio/") + st.file + ".aiff", b, false);
	}
}

}  // namespace Content
