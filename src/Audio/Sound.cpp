// The game's sound effects and music over the Sound Manager.
//
// Invariants:
// - An effect's LoadedEffect holds a handle exactly while the effect is loaded; the handle is in the layer's
//   decoded format with its header at `headerOffset`.
// - gChannelInfo[c].effectNum names the effect last started on effect channel c, or −1 once it was stopped.
// - While a song plays, gSongRefNum is its open data fork (kept until the song stops or changes).
// - The song-ended flag is the only state the audio thread writes (from the file-play completion routine).
#include "Audio/Sound.h"

#include "Audio/SoundManager.h"
#include "Input/Input.h"
#include "System/Alerts.h"
#include "System/StartUp.h"
#include "Toolbox/FileRefNums.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/Memory.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

using namespace Mirel;

// Reference distance of each effect, and the flags, as the designers tuned them.
const EffectDef kEffectsTable[NUM_EFFECTS] = {
    {SOUND_BANK_MAIN, "Select", 800, 1},          {SOUND_BANK_MAIN, "Jump", 1400, 0},
    {SOUND_BANK_MAIN, "ThrowSpear", 1300, 0},     {SOUND_BANK_MAIN, "HitDirt", 900, 0},
    {SOUND_BANK_MAIN, "Pop", 800, 0},             {SOUND_BANK_MAIN, "GetPOW", 500, 0},
    {SOUND_BANK_MAIN, "FlyBuzz", 50, 0},          {SOUND_BANK_MAIN, "GetHit", 900, 0},
    {SOUND_BANK_MAIN, "Kick", 700, 0},            {SOUND_BANK_MAIN, "Pound", 900, 1},
    {SOUND_BANK_MAIN, "SpeedBoost", 800, 1},      {SOUND_BANK_MAIN, "Morph", 600, 1},
    {SOUND_BANK_MAIN, "Firecracker", 2500, 5},    {SOUND_BANK_MAIN, "Shield", 2000, 0},
    {SOUND_BANK_MAIN, "Splash", 900, 0},          {SOUND_BANK_MAIN, "BuddyLaunch", 300, 4},
    {SOUND_BANK_MAIN, "LadyBugRescue", 500, 1},   {SOUND_BANK_MAIN, "Checkpoint", 1000, 0},
    {SOUND_BANK_MAIN, "Kablam", 2000, 0},         {SOUND_BANK_POND, "BoatEngine", 2400, 0},
    {SOUND_BANK_POND, "Waterbug", 400, 0},        {SOUND_BANK_FOREST, "Footstep", 4000, 0},
    {SOUND_BANK_FOREST, "Helicopter", 800, 0},    {SOUND_BANK_FOREST, "Plasmaburst", 3500, 0},
    {SOUND_BANK_FOREST, "Explosion", 4500, 0},    {SOUND_BANK_FOREST, "FireCrackle", 8000, 0},
    {SOUND_BANK_POND, "Slurp", 500, 0},           {SOUND_BANK_NIGHT, "RockSlam", 1000, 0},
    {SOUND_BANK_ANTHILL, "ValveOpen", 1000, 0},   {SOUND_BANK_ANTHILL, "WaterLeak", 1000, 0},
    {SOUND_BANK_ANTHILL, "Shoot", 7000, 0},       {SOUND_BANK_ANTHILL, "Explosion", 8000, 0},
    {SOUND_BANK_ANTHILL, "FireCrackle", 2000, 0}, {SOUND_BANK_ANTHILL, "Sizzle", 2000, 0},
    {SOUND_BANK_ANTHILL, "Laugh", 2000, 3},       {SOUND_BANK_ANTHILL, "PipeClang", 2000, 3},
    {SOUND_BANK_LAWN, "DoorOpen", 1500, 0},       {SOUND_BANK_NIGHT, "DoorOpen", 1500, 0},
    {SOUND_BANK_HIVE, "StingerShoot", 1300, 1},   {SOUND_BANK_HIVE, "Pump", 600, 0},
    {SOUND_BANK_HIVE, "Plunger", 600, 0},         {SOUND_BANK_BONUS, "Bell", 1000, 0},
    {SOUND_BANK_BONUS, "Click", 1000, 1},
};

// Indexed by the SOUND_BANK_* numbers, so the order must match that enum; LoadSoundEffect builds
// each path as ":Audio:<bank>.sounds:<name>.aiff", e.g. ":Audio:Main.sounds:Jump.aiff".
const char* const kSoundBankNames[NUM_SOUND_BANKS] = {"Main",  "Lawn",   "Pond",    "Hive",
                                                      "Night", "Forest", "AntHill", "Bonus"};

// Indexed by the SONG_* numbers, so the order must match that enum; PlaySong opens these paths
// relative to the data folder.
const char* const kSongPaths[NUM_SONGS] = {
    ":Audio:MenuSong.aiff", ":Audio:LawnSong.aiff",    ":Audio:LawnSongOld.aiff", ":Audio:Song_Zefrin.aiff",
    ":Audio:HighScores.aiff", ":Audio:Night.aiff",     ":Audio:Forest.aiff",      ":Audio:PondSong.aiff",
    ":Audio:AntHillSong.aiff", ":Audio:HiveLevel.aiff", ":Audio:WinSong.aiff",    ":Audio:LoseSong.aiff",
    ":Audio:BonusSong.aiff",
};

// Scales every effect volume at the moment it is sent; the channel table keeps unscaled volumes,
// so a change here reaches a playing channel only at its next volume send.
float gEffectsVolume = 0.4f;
float gMusicVolume = 1.0f;
// When set, a newly started song is paused at once, and PauseAllSound and ScaleSoundVolume leave
// the music channel paused.
bool gMusicPaused = false;
bool gHighScoreNameEntryActive = false;

namespace {

// Compute3DEffectVolume halves the volume factor for this effect before attenuation.
constexpr int FLYBUZZ_EFFECT = EFFECT_FLYBUZZ;
constexpr float EAR_DISTANCE_AHEAD = 300.0f;  // the listener sits this far in front of the camera
// Distance beyond the effect's reference distance that still plays at full level; farther sounds
// scale by 250 / d.
constexpr float FULL_VOLUME_DISTANCE = 250.0f;
// A computed level at or below this counts as silence: both volumes become 0 and the 3D play
// functions do not start or keep the sound.
constexpr uint32_t INAUDIBLE_VOLUME = 5;
// Pitch sent with freqCmd when no note is given; songs use it too.
constexpr int DEFAULT_NOTE = 60;

SndChannel* gMusicChannel = nullptr;
SndChannel* gEffectChannels[MAX_EFFECT_CHANNELS] = {};
// Counts only channels that SndNewChannel created; every loop and range check uses this count, not
// MAX_EFFECT_CHANNELS, so uncreated null entries are never touched.
int gNumEffectChannels = 0;

LoadedEffect gLoadedEffects[NUM_EFFECTS];
EffectChannelInfo gChannelInfo[MAX_EFFECT_CHANNELS];

// −1 when no song is current; PlaySong compares against it to skip restarting the song already
// playing.
int gCurrentSong = -1;
// These three flags are atomic because SongCompletionProc reads or sets them on the audio thread.
std::atomic<bool> gSongPlaying{false};
std::atomic<bool> gLoopSong{false};
std::atomic<bool> gSongEnded{false};
SInt16 gSongRefNum = -1;

Point3D gEarPosition = {0, 0, 0};
float gLookX = 0.0f;
// Horizontal look direction used only for balance; the default looks along −z.
float gLookZ = -1.0f;

// Only forgets the handle; DisposeEffect frees it before calling this.
void ClearLoadedEffect(LoadedEffect& effect)
{
    effect.sndHandle = nullptr;
    effect.headerOffset = 0;
    effect.lastChannel = -1;
}

// Runs the command immediately through SndDoImmediate instead of queueing it behind the channel's
// current commands.
OSErr Send(SndChannel* channel, UInt16 cmd, SInt16 param1, intptr_t param2)
{
    const SndCommand command{cmd, param1, param2};
    return SndDoImmediate(channel, &command);
}

// Right volume in the high 16 bits, left in the low; e.g. left 256, right 128 packs to 0x00800100.
// Each side is masked to 16 bits.
intptr_t PackVolume(uint32_t left, uint32_t right)
{
    return intptr_t((uint32_t(right) & 0xFFFF) << 16 | (uint32_t(left) & 0xFFFF));
}

// An unreadable status counts as not busy; `readable` lets a caller tell an idle channel from one
// whose status failed.
bool IsBusy(SndChannel* channel, bool* readable = nullptr)
{
    SCStatus status;
    const OSErr err = SndChannelStatus(channel, sizeof(status), &status);
    if (readable) *readable = err == noErr;
    return err == noErr && status.scChannelBusy;
}

// Flush drops queued commands and quiet cuts the current sound; both go only to busy channels, but
// the channel's effect record is cleared either way.
void QuietChannel(int c)
{
    if (IsBusy(gEffectChannels[c])) {
        Send(gEffectChannels[c], flushCmd, 0, 0);
        Send(gEffectChannels[c], quietCmd, 0, 0);
    }
    gChannelInfo[c].effectNum = -1;
}

// Both sides get gMusicVolume × 256 × scale, truncated; e.g. 1.0 and scale 0.5 give 128.
void SendMusicVolume(float scale)
{
    const uint32_t level = uint32_t(int(gMusicVolume * float(FULL_CHANNEL_VOLUME) * scale));
    Send(gMusicChannel, volumeCmd, 0, PackVolume(level, level));
}

// The song's file stays open while the song plays; it is closed when the song stops or is replaced.
void CloseSongFile()
{
    if (gSongRefNum >= 0) {
        FSClose(gSongRefNum);
        gSongRefNum = -1;
    }
}

// Runs on the audio thread with the mixer lock held: only flags.
void SongCompletionProc(SndChannel*)
{
    // Flags the end only for a playing, non-looping song; SoundMaintenance consumes the flag on
    // the main thread.
    if (gSongPlaying.load() && !gLoopSong.load()) gSongEnded.store(true);
}

void LoadSoundEffect(int effectNum)
{
    const EffectDef& def = kEffectsTable[effectNum];
    char path[256];
    std::snprintf(path, sizeof(path), ":Audio:%s.sounds:%s.aiff", kSoundBankNames[def.bank], def.name);

    FSSpec spec;
    // A path that cannot be resolved shows an alert and leaves the effect unloaded, so a later
    // plain play of it hits the "wasn't loaded" alert.
    if (FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, path, &spec) != noErr) {
        ShowAlert("%s", path);
        return;
    }
    SInt16 refNum = -1;
    if (FSpOpenDF(&spec, fsRdPerm, &refNum) != noErr)
        ShowFatalAlert("Assertion failed! %s:%d: %s", "LoadSoundEffect", 219, path);

    Handle sound = LoadSoundFileAsSndHandle(refNum);
    // The file is closed once the handle is built; the handle keeps the whole sound.
    FSClose(refNum);
    if (!sound) ShowFatalAlert("Assertion failed! %s:%d: %s", "LoadSoundEffect", 222, path);

    SInt32 offset = 0;
    // The header offset is found first, then DecompressSndHandle may replace both handle and
    // offset, so both are stored only after it.
    GetSoundHeaderOffset(sound, &offset);
    DecompressSndHandle(&sound, &offset);  // effects are kept decoded, ready to play in place

    LoadedEffect& effect = gLoadedEffects[effectNum];
    effect.sndHandle = sound;
    effect.headerOffset = offset;
    effect.lastChannel = -1;
}

}  // namespace

//-----------------------------------------------------------------------------
// Channels and banks

OSErr InitSoundChannels()
{
    gNumEffectChannels = 0;
    for (LoadedEffect& effect : gLoadedEffects) ClearLoadedEffect(effect);
    // No effect, volume factor 1 and zero volumes for every channel slot.
    for (EffectChannelInfo& info : gChannelInfo) info = {-1, 1.0f, 0.0f, 0.0f};
    gCurrentSong = -1;
    gSongPlaying = false;
    gSongEnded = false;
    gSongRefNum = -1;

    gMusicChannel = nullptr;
    // Only the music channel is created stereo here; effect channels become stereo through
    // reInitCmd at each play.
    OSErr err = SndNewChannel(&gMusicChannel, sampledSynth, initStereo, nullptr);
    if (err != noErr) return err;

    // Creation stops at the first failure, leaving gNumEffectChannels at the number of working
    // channels.
    for (int i = 0; i < MAX_EFFECT_CHANNELS; i++) {
        gEffectChannels[i] = nullptr;
        err = SndNewChannel(&gEffectChannels[i], sampledSynth, 0, nullptr);
        if (err != noErr) return err;
        gNumEffectChannels++;
    }
    return noErr;
}

void LoadSoundBank(int bank)
{
    // All effect channels are quieted before loading; effects already loaded are skipped, so
    // loading a bank twice reads no file twice.
    StopAllEffectChannels();
    for (int i = 0; i < NUM_EFFECTS; i++) {
        if (kEffectsTable[i].bank == bank && !gLoadedEffects[i].sndHandle) LoadSoundEffect(i);
    }
}

// Channels are stopped first because a playing channel reads the effect's data in place from its
// handle.
void DisposeSoundBank(int bank)
{
    StopAllEffectChannels();
    for (int i = 0; i < NUM_EFFECTS; i++) {
        if (kEffectsTable[i].bank == bank) DisposeEffect(i);
    }
}

void DisposeAllSoundBanks()
{
    for (int bank = 0; bank < NUM_SOUND_BANKS; bank++) DisposeSoundBank(bank);
}

void DisposeEffect(int effectNum)
{
    // Out-of-range numbers are ignored; an unloaded effect is just cleared again.
    if (effectNum < 0 || effectNum >= NUM_EFFECTS) return;
    LoadedEffect& effect = gLoadedEffects[effectNum];
    if (effect.sndHandle) DisposeHandle(effect.sndHandle);
    ClearLoadedEffect(effect);
}

//-----------------------------------------------------------------------------
// Effects

int16_t PlayEffect(int effectNum)
{
    // Centred at full volume (256 each side) with the default note.
    return PlayEffect_Parms(effectNum, FULL_CHANNEL_VOLUME, FULL_CHANNEL_VOLUME, DEFAULT_NOTE);
}

int16_t PlayEffect_Parms(int effectNum, uint32_t leftVolume, uint32_t rightVolume, int note)
{
    if (effectNum < 0 || effectNum >= NUM_EFFECTS)
        ShowFatalAlert("Assertion failed! %s:%d: %s", "PlayEffect_Parms", 720, "illegal effect number");
    LoadedEffect& effect = gLoadedEffects[effectNum];
    if (!effect.sndHandle)
        ShowFatalAlert("Assertion failed! %s:%d: %s", "PlayEffect_Parms", 721, "effect wasn't loaded!");

    // Single-instance effects (flag 1, e.g. "Select") look at the channel they last used: if it is
    // still playing this effect, flag 2 (e.g. "Laugh", flags 3) refuses the play with −1,
    // otherwise that instance is stopped and the search below may reuse its channel.
    const int32_t flags = kEffectsTable[effectNum].flags;
    if ((flags & EFFECT_FLAG_SINGLE_INSTANCE) && effect.lastChannel >= 0 && effect.lastChannel < gNumEffectChannels &&
        gChannelInfo[effect.lastChannel].effectNum == effectNum && IsBusy(gEffectChannels[effect.lastChannel])) {
        if (flags & EFFECT_FLAG_DONT_RESTART) return -1;
        int16_t previous = effect.lastChannel;
        StopEffectChannel(&previous);
    }

    // Takes the first idle channel whose status is readable; with none free the play is dropped
    // (−1) and no playing sound is cut.
    int16_t channel = -1;
    for (int c = 0; c < gNumEffectChannels; c++) {
        bool readable = false;
        if (!IsBusy(gEffectChannels[c], &readable) && readable) {
            channel = int16_t(c);
            break;
        }
    }
    if (channel < 0) return -1;

    // Recorded before the commands below, so even a failed start marks this channel as the
    // effect's last one.
    effect.lastChannel = channel;
    SndChannel* chan = gEffectChannels[channel];
    if (Send(chan, flushCmd, 0, 0) != noErr || Send(chan, quietCmd, 0, 0) != noErr) return -1;
    // reInitCmd resets the channel to stereo, adding initNoInterp for flag 4 (e.g. "BuddyLaunch",
    // flags 4).
    Send(chan, reInitCmd, 0, initStereo | ((flags & EFFECT_FLAG_NO_INTERPOLATION) ? initNoInterp : 0));
    // Points the channel straight at the decoded data inside the handle; nothing is copied, so the
    // handle must live until the channel stops.
    if (Send(chan, bufferCmd, 0, intptr_t(*effect.sndHandle + effect.headerOffset)) != noErr) return -1;
    Send(chan, volumeCmd, 0,
         PackVolume(uint32_t(float(leftVolume) * gEffectsVolume), uint32_t(float(rightVolume) * gEffectsVolume)));
    Send(chan, freqCmd, 0, note);

    // Unscaled volumes are kept so SetChannelVolume callers and ScaleSoundVolume can rescale them
    // later.
    EffectChannelInfo& info = gChannelInfo[channel];
    info.effectNum = int16_t(effectNum);
    info.leftVolume = float(leftVolume);
    info.rightVolume = float(rightVolume);
    return channel;
}

void Compute3DEffectVolume(int effectNum, const Point3D* where, float volumeFactor, uint32_t* leftVolume,
                           uint32_t* rightVolume)
{
    if (effectNum == FLYBUZZ_EFFECT) volumeFactor *= 0.5f;

    const float dx = where->x - gEarPosition.x;
    const float dy = where->y - gEarPosition.y;
    const float dz = where->z - gEarPosition.z;
    // Distance beyond the effect's reference distance; e.g. "Jump" (1400) heard 1900 units away
    // gives d = 500, attenuation 250 / 500 = 0.5 and level 128 at factor 1, while anything within
    // 1650 units plays at 256.
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz) - kEffectsTable[effectNum].refDistance;
    // 1 / (d × 0.004), written as 250 / d so that round distances give exact levels.
    const float attenuation = (d <= 0.00001f || d < FULL_VOLUME_DISTANCE) ? 1.0f : FULL_VOLUME_DISTANCE / d;

    const float level = attenuation * 256.0f * volumeFactor;
    // Negative levels become 0; e.g. d = 12500 gives 256 × 0.02 = 5.12 → 5, which is inaudible.
    const uint32_t v = level > 0 ? uint32_t(level) : 0;
    if (v <= INAUDIBLE_VOLUME) {
        *leftVolume = *rightVolume = 0;
        return;
    }

    // Balance: 1 − |look · direction| of the sound in the x/z plane. A sound at the ear itself, or a listener
    // without a look direction, plays centred.
    float k = 0.0f;
    bool toTheLeft = false;
    const float sLength = std::sqrt(dx * dx + dz * dz);
    const float lLength = std::sqrt(gLookX * gLookX + gLookZ * gLookZ);
    if (sLength > 0 && lLength > 0) {
        const float sx = dx / sLength, sz = dz / sLength;
        const float lx = gLookX / lLength, lz = gLookZ / lLength;
        k = std::clamp(1.0f - std::fabs(lx * sx + lz * sz), 0.0f, 1.0f);
        // The sign of the 2D cross product picks the side: with the default look (0, −1) it
        // reduces to −sx > 0, so a sound at negative x plays on the left.
        toTheLeft = lz * sx - lx * sz > 0;
    }
    // The level is capped at 256 before balance, so left and right together stay within 0 … 512;
    // e.g. v = 128 with k = 1 to the left gives left 256, right 0, and a sound straight ahead or
    // behind (k = 0) gives 128 each.
    const float m = float(std::min<uint32_t>(v, 256));
    const float b = k * m;
    if (toTheLeft) {
        *leftVolume = uint32_t(m + b);
        *rightVolume = uint32_t(m - b);
    } else {
        *leftVolume = uint32_t(m - b);
        *rightVolume = uint32_t(m + b);
    }
}

int16_t PlayEffect3DWithParms(int effectNum, const Point3D* where, int note, float volumeFactor)
{
    if (effectNum < 0 || effectNum >= NUM_EFFECTS)
        ShowFatalAlert("Assertion failed! %s:%d: %s", "PlayEffect_Parms", 720, "illegal effect number");
    uint32_t left = 0, right = 0;
    Compute3DEffectVolume(effectNum, where, volumeFactor, &left, &right);
    // A silent position starts nothing and returns −1.
    if (left + right == 0) return -1;
    const int16_t channel = PlayEffect_Parms(effectNum, left, right, note);
    // The factor is kept so UpdateEffectChannel3D recomputes with the same factor as the play.
    if (channel >= 0) gChannelInfo[channel].volumeFactor = volumeFactor;
    return channel;
}

int16_t PlayEffect3D(int effectNum, const Point3D* where)
{
    return PlayEffect3DWithParms(effectNum, where, DEFAULT_NOTE, 1.0f);
}

bool UpdateEffectChannel3D(int effectNum, int16_t* channel, const Point3D* where)
{
    const int c = *channel;
    // Out-of-range and reused channels only reset the caller's handle; a finished channel is also
    // quieted through StopEffectChannel.
    if (c < 0 || c >= gNumEffectChannels) {
        *channel = -1;
        return true;
    }
    if (gChannelInfo[c].effectNum != effectNum) {
        *channel = -1;
        return true;
    }
    if (!IsBusy(gEffectChannels[c])) {
        StopEffectChannel(channel);
        return true;
    }
    if (!where) return false;

    uint32_t left = 0, right = 0;
    Compute3DEffectVolume(effectNum, where, gChannelInfo[c].volumeFactor, &left, &right);
    // A sound that became inaudible is stopped and *channel becomes −1, yet the function still
    // returns false; callers see the stop through *channel.
    if (left + right == 0) StopEffectChannel(channel);
    else SetChannelVolume(int16_t(c), left, right);
    return false;
}

void StopEffectChannel(int16_t* channel)
{
    const int c = *channel;
    // An out-of-range channel leaves *channel unchanged.
    if (c < 0 || c >= gNumEffectChannels) return;
    QuietChannel(c);
    *channel = -1;
}

void StopAllEffectChannels()
{
    for (int c = 0; c < gNumEffectChannels; c++) QuietChannel(c);
}

void SetChannelVolume(int16_t channel, uint32_t leftVolume, uint32_t rightVolume)
{
    if (channel < 0 || channel >= gNumEffectChannels) return;
    Send(gEffectChannels[channel], volumeCmd, 0,
         PackVolume(uint32_t(float(leftVolume) * gEffectsVolume), uint32_t(float(rightVolume) * gEffectsVolume)));
    // Stores the unscaled volumes; the channel's effect number is left as it is.
    gChannelInfo[channel].leftVolume = float(leftVolume);
    gChannelInfo[channel].rightVolume = float(rightVolume);
}

void UpdateEarPosition(const Point3D& cameraLocation, const Point3D& pointOfInterest)
{
    const float vx = pointOfInterest.x - cameraLocation.x;
    const float vy = pointOfInterest.y - cameraLocation.y;
    const float vz = pointOfInterest.z - cameraLocation.z;
    // Only the horizontal look is kept, since balance works in the x/z plane, but the ear moves
    // 300 units along the full 3D view direction; a zero-length view leaves the ear at the camera
    // and the look zero, which centres every sound.
    gLookX = vx;
    gLookZ = vz;
    const float length = std::sqrt(vx * vx + vy * vy + vz * vz);
    gEarPosition = cameraLocation;
    if (length > 0) {
        gEarPosition.x += EAR_DISTANCE_AHEAD * vx / length;
        gEarPosition.y += EAR_DISTANCE_AHEAD * vy / length;
        gEarPosition.z += EAR_DISTANCE_AHEAD * vz / length;
    }
}

//-----------------------------------------------------------------------------
// Music

void PlaySong(int songNum, bool loop)
{
    // Asking for the current song changes nothing, not even its loop setting.
    if (songNum == gCurrentSong) return;

    gCurrentSong = -1;
    gLoopSong = loop;
    if (gSongPlaying) {
        gSongPlaying = false;
        // gSongPlaying is cleared before the stop so a completion routine fired by the stop does
        // not flag an end.
        SndStopFilePlay(gMusicChannel, true);
    }
    CloseSongFile();

    // Consumes any end flag left by the old song, so it cannot stop the new one, and polls the
    // music key.
    SoundMaintenance();

    // An unknown number leaves the previous song stopped and no song current.
    if (songNum < 0 || songNum >= NUM_SONGS) {
        ShowAlert("PlaySong: unknown song #");
        return;
    }

    const char* path = kSongPaths[songNum];
    FSSpec spec;
    FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, path, &spec);
    SInt16 refNum = -1;
    const OSErr openErr = FSpOpenDF(&spec, fsRdPerm, &refNum);
    if (openErr != noErr) ShowFatalAlert("Error %d when trying to open %s", int(openErr), path);

    // Becomes current before playback starts, at full music volume with the default note.
    gCurrentSong = songNum;
    SendMusicVolume(1.0f);
    Send(gMusicChannel, freqCmd, 0, DEFAULT_NOTE);
    // The file plays asynchronously from the open data fork, which is why it stays open while the
    // song plays.
    const OSErr err = SndStartFilePlay(gMusicChannel, refNum, 0, 0, nullptr, nullptr, SongCompletionProc, true);
    if (err != noErr) {
        FSClose(refNum);
        ShowAlert("PlaySong: SndStartFilePlay failed! (%d)", int(err));
    } else {
        gSongRefNum = refNum;
        // A song started while the player has the music switched off stays silent until switched on.
        if (gMusicPaused) Send(gMusicChannel, mirelPauseCmd, 0, 0);
    }
    gSongPlaying = true;

    // Looping is turned on with the layer's loop command after the start; its failure is fatal.
    if (loop && Send(gMusicChannel, mirelLoopCmd, 1, 0) != noErr)
        ShowFatalAlert("PlaySong: SndDoImmediate (mirel loop extension) failed!");
}

void StopSong()
{
    gCurrentSong = -1;
    if (gSongPlaying) {
        // Cleared before the stop so the completion routine cannot flag an end for a song stopped
        // on purpose.
        gSongPlaying = false;
        SndStopFilePlay(gMusicChannel, true);
    }
    CloseSongFile();
}

void ToggleMusicPause()
{
    gMusicPaused = !gMusicPaused;
    // Pause and resume explicitly, so the channel always follows the switch (a plain toggle of a channel that
    // had already been paused by the pause screen would invert it).
    Send(gMusicChannel, gMusicPaused ? mirelPauseCmd : mirelResumeCmd, 0, 0);
}

void SoundMaintenance()
{
    if (!gHighScoreNameEntryActive && GetNewKeyState(kKey_ToggleMusic)) ToggleMusicPause();

    // exchange reads and clears the flag in one step, so each song end is handled once; a looping
    // song is left playing.
    if (gSongEnded.exchange(false)) {
        if (!gLoopSong) StopSong();
    }
}

void ScaleSoundVolume(float factor)
{
    // gEffectsVolume is scaled only while sending and then restored, so every channel gets its
    // stored volume × base × factor; e.g. 256 × 0.4 × 0.5 = 51. Calling with 1.0 restores full
    // levels.
    const float savedEffectsVolume = gEffectsVolume;
    gEffectsVolume *= factor;
    for (int c = 0; c < gNumEffectChannels; c++) {
        const EffectChannelInfo& info = gChannelInfo[c];
        Send(gEffectChannels[c], volumeCmd, 0,
             PackVolume(uint32_t(info.leftVolume * gEffectsVolume), uint32_t(info.rightVolume * gEffectsVolume)));
    }
    // Undo a pause-screen pause, but never switch on music the player has switched off.
    if (!gMusicPaused) Send(gMusicChannel, mirelResumeCmd, 0, 0);
    // The music level is gMusicVolume × factor, not scaled by the previous call.
    SendMusicVolume(factor);
    gEffectsVolume = savedEffectsVolume;
}

void PauseAllSound(bool pause)
{
    const UInt16 command = pause ? mirelPauseCmd : mirelResumeCmd;
    for (int c = 0; c < gNumEffectChannels; c++) Send(gEffectChannels[c], command, 0, 0);
    // Music the player switched off is neither paused nor resumed here.
    if (!gMusicPaused) Send(gMusicChannel, command, 0, 0);
}

//-----------------------------------------------------------------------------
// State

int GetCurrentSong()
{
    return gCurrentSong;
}

bool IsSongPlaying()
{
    return gSongPlaying;
}

int GetEffectChannelCount()
{
    return gNumEffectChannels;
}

const EffectChannelInfo& GetEffectChannelInfo(int channel)
{
    // Out-of-range indexes are clamped to the first or last slot rather than rejected.
    return gChannelInfo[std::clamp(channel, 0, MAX_EFFECT_CHANNELS - 1)];
}

const LoadedEffect& GetLoadedEffect(int effectNum)
{
    // Out-of-range effect numbers are clamped to the first or last entry.
    return gLoadedEffects[std::clamp(effectNum, 0, NUM_EFFECTS - 1)];
}

SndChannel* GetEffectSndChannel(int channel)
{
    // Null for any index outside the created channels.
    return (channel >= 0 && channel < gNumEffectChannels) ? gEffectChannels[channel] : nullptr;
}

SndChannel* GetMusicSndChannel()
{
    return gMusicChannel;
}
