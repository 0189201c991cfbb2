// The game's sound module: the effect table and its per-level banks, a pool of effect channels with positional
// volume and balance that follow the camera, and the music channel with its songs. Speaks only the Sound Manager.
#pragma once

#include "QD3D/QD3DMath.h"
#include "Toolbox/ToolboxTypes.h"

#include <cstdint>

namespace Mirel {
struct SndChannel;
}

// ---- Banks ----
enum {
    SOUND_BANK_MAIN = 0,
    SOUND_BANK_LAWN,
    SOUND_BANK_POND,
    SOUND_BANK_HIVE,
    SOUND_BANK_NIGHT,
    SOUND_BANK_FOREST,
    SOUND_BANK_ANTHILL,
    SOUND_BANK_BONUS,
    NUM_SOUND_BANKS
};

// ---- Effects, by number ----
enum {
    EFFECT_SELECT = 0,
    EFFECT_JUMP,
    EFFECT_THROWSPEAR,
    EFFECT_HITDIRT,
    EFFECT_POP,
    EFFECT_GETPOW,
    EFFECT_FLYBUZZ,
    EFFECT_GETHIT,
    EFFECT_KICK,
    EFFECT_POUND,
    EFFECT_SPEEDBOOST,
    EFFECT_MORPH,
    EFFECT_FIRECRACKER,
    EFFECT_SHIELD,
    EFFECT_SPLASH,
    EFFECT_BUDDYLAUNCH,
    EFFECT_LADYBUGRESCUE,
    EFFECT_CHECKPOINT,
    EFFECT_KABLAM,
    EFFECT_BOATENGINE,
    EFFECT_WATERBUG,
    EFFECT_FOOTSTEP,
    EFFECT_HELICOPTER,
    EFFECT_PLASMABURST,
    EFFECT_EXPLOSION,
    EFFECT_FIRECRACKLE,
    EFFECT_SLURP,
    EFFECT_ROCKSLAM,
    EFFECT_VALVEOPEN,
    EFFECT_WATERLEAK,
    EFFECT_SHOOT,
    EFFECT_ANTHILL_EXPLOSION,
    EFFECT_ANTHILL_FIRECRACKLE,
    EFFECT_SIZZLE,
    EFFECT_LAUGH,
    EFFECT_PIPECLANG,
    EFFECT_LAWN_DOOROPEN,
    EFFECT_NIGHT_DOOROPEN,
    EFFECT_STINGERSHOOT,
    EFFECT_PUMP,
    EFFECT_PLUNGER,
    EFFECT_BELL,
    EFFECT_CLICK,
    NUM_EFFECTS
};

// ---- Songs ----
enum {
    SONG_MENU = 0,
    SONG_LAWN,
    SONG_LAWN_OLD,
    SONG_ZEFRIN,
    SONG_HIGHSCORES,
    SONG_NIGHT,
    SONG_FOREST,
    SONG_POND,
    SONG_ANTHILL,
    SONG_HIVE,
    SONG_WIN,
    SONG_LOSE,
    SONG_BONUS,
    NUM_SONGS
};

constexpr int MAX_EFFECT_CHANNELS = 14;
constexpr int FULL_CHANNEL_VOLUME = 256;  // left/right volumes are on a 0 … 512 scale

// Effect flags.
constexpr int32_t EFFECT_FLAG_SINGLE_INSTANCE = 1;  // a new play stops the previous instance
constexpr int32_t EFFECT_FLAG_DONT_RESTART = 2;     // with 1: do not restart while the previous instance plays
constexpr int32_t EFFECT_FLAG_NO_INTERPOLATION = 4;

struct EffectDef {
    int32_t bank;
    const char* name;
    float refDistance;  // world units subtracted from the listener distance before attenuation
    int32_t flags;
};

struct LoadedEffect {
    Mirel::Handle sndHandle;  // null when not loaded; decoded PCM in the layer's own format
    int32_t headerOffset;
    int16_t lastChannel;
};

struct EffectChannelInfo {
    int16_t effectNum;     // −1 = none
    float volumeFactor;    // the factor given to the positional play
    float leftVolume;      // 0 … 512, 256 = full
    float rightVolume;
};

extern const EffectDef kEffectsTable[NUM_EFFECTS];
extern const char* const kSoundBankNames[NUM_SOUND_BANKS];
extern const char* const kSongPaths[NUM_SONGS];

extern float gEffectsVolume;  // 0.4
extern float gMusicVolume;    // 1.0
extern bool gMusicPaused;     // the player's music toggle
// Set by the high-score name entry while the player types, so that the music key types instead.
extern bool gHighScoreNameEntryActive;

// ---- Channels and banks ----
Mirel::OSErr InitSoundChannels();
void LoadSoundBank(int bank);
void DisposeSoundBank(int bank);
void DisposeAllSoundBanks();
void DisposeEffect(int effectNum);

// ---- Effects ----
int16_t PlayEffect(int effectNum);
int16_t PlayEffect_Parms(int effectNum, uint32_t leftVolume, uint32_t rightVolume, int note);
int16_t PlayEffect3D(int effectNum, const Point3D* where);
int16_t PlayEffect3DWithParms(int effectNum, const Point3D* where, int note, float volumeFactor);
void Compute3DEffectVolume(int effectNum, const Point3D* where, float volumeFactor, uint32_t* leftVolume,
                           uint32_t* rightVolume);
// True when the channel no longer belongs to the effect (it is then −1); `where` null only checks.
bool UpdateEffectChannel3D(int effectNum, int16_t* channel, const Point3D* where);
void StopEffectChannel(int16_t* channel);
void StopAllEffectChannels();
void SetChannelVolume(int16_t channel, uint32_t leftVolume, uint32_t rightVolume);

// The listener: the camera code passes its placement whenever the camera moves.
void UpdateEarPosition(const Point3D& cameraLocation, const Point3D& pointOfInterest);

// ---- Music ----
void PlaySong(int songNum, bool loop);
void StopSong();
void ToggleMusicPause();
void SoundMaintenance();          // once per frame, after all objects moved
void ScaleSoundVolume(float factor);  // screen fades
void PauseAllSound(bool pause);   // pause screen

// ---- State, for the game's status queries and tests ----
int GetCurrentSong();             // −1 when none
bool IsSongPlaying();
int GetEffectChannelCount();
const EffectChannelInfo& GetEffectChannelInfo(int channel);
const LoadedEffect& GetLoadedEffect(int effectNum);
Mirel::SndChannel* GetEffectSndChannel(int channel);
Mirel::SndChannel* GetMusicSndChannel();
