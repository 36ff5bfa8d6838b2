/*
 * Tests the mixer-backed sound system on generated WAV files in a temporary asset root, and the
 * header reading that tells a sound's length without decoding. With virtual output the loop's
 * virtual clock decides when a sound ends, so a test plays something, jumps to a moment with at(),
 * and compares channels, callbacks and log entries with exact times. The device tests cover the
 * case where the mixer decides, and the fall-back when no device opens. The last tests call the
 * length and path functions directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "runtime/assets/Assets.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/sound/MixerSoundSystem.h"
#include "runtime/sound/SoundLength.h"
#include "runtime/sound/SoundLog.h"

namespace fs = std::filesystem;
using rt::MixerSoundSystem;
using rt::SoundChannelPtr;

namespace {

// A mono 16-bit PCM WAV of ms milliseconds at the mixer's own rate, so the
// decoded length is exact.
// With float samples (format 3) the headers tell no length the game reads:
// only the decoder does.
std::string wav(int ms, bool floatSamples = false) {
  // For 500 ms this gives 22050 frames, or 44100 data bytes as 16-bit samples. The product rate *
  // ms is 32-bit, which holds up to about 97 seconds.
  const uint32_t rate = 44100, frames = rate * ms / 1000, bytes = floatSamples ? 4 : 2, data = frames * bytes;
  std::string out;
  auto u32 = [&](uint32_t v) {
    // Least significant byte first, as RIFF requires, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
  };
  out += "RIFF";
  // The RIFF size counts all that follows it: 4 bytes for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header, 36 in all, plus the samples.
  u32(36 + data);
  out += "WAVEfmt ";
  u32(16);
  // Format tag: 3 means IEEE float and 1 means PCM. It lands at byte 20 of the file, which a later
  // test relies on.
  u16(floatSamples ? 3 : 1);
  u16(1);
  u32(rate);
  u32(rate * bytes);
  u16(static_cast<uint16_t>(bytes));
  u16(static_cast<uint16_t>(bytes * 8));
  out += "data";
  u32(data);
  for (uint32_t i = 0; i < frames; ++i) {
    if (!floatSamples) {
      // A ramp repeating every 100 samples; its peak is 99 * 300 = 29700, which fits a signed
      // 16-bit sample.
      u16(static_cast<uint16_t>((i % 100) * 300));
      continue;
    }
    float f = (i % 100) / 200.0f;
    uint32_t v;
    // Copies the float's bits into an integer without breaking aliasing rules, so that u32 can
    // write them in file order.
    std::memcpy(&v, &f, 4);
    u32(v);
  }
  return out;
}

// Gives each test a sound system of its own and an asset root holding a 500 ms sound, a 2000 ms
// sound and a file that cannot be decoded.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "ovrilla-sound-XXXXXX").string();
    // mkdtemp replaces the X's in the string in place and creates the directory, so the template
    // needs writable storage.
    root_ = ::mkdtemp(tmpl.data());
    fs::create_directories(root_ + "/assets/sounds");
    // The stream is a temporary, so the file is closed at the end of the statement and complete
    // before anything reads it.
    std::ofstream(root_ + "/assets/sounds/btns.wav", std::ios::binary) << wav(500);
    std::ofstream(root_ + "/assets/sounds/campfire.wav", std::ios::binary) << wav(2000);
    std::ofstream(root_ + "/assets/sounds/broken.ogg", std::ios::binary) << "OggS but nothing more";
    savedRoot_ = rt::assets::root();
    rt::assets::setRoot(root_);
    ASSERT_TRUE(rt::Loop::current().headless());
    sound_ = std::make_unique<MixerSoundSystem>(MixerSoundSystem::Output::Virtual);
    ASSERT_TRUE(sound_->ready());
    // The virtual clock is shared by the tests and does not restart at zero, so times are measured
    // from this moment.
    t0_ = now();
  }
  void TearDown() override {
    // The sound system goes first, while the asset root and its files still exist.
    sound_.reset();
    rt::assets::setRoot(savedRoot_);
    fs::remove_all(root_);
  }
  static double now() { return rt::Loop::current().nowMs(); }
  // Moves virtual time to t0 + ms and runs what fell due.
  void at(double ms) {
    auto* clock = rt::Loop::current().virtualClock();
    // Sets an absolute time counted from t0_, so at(500) after at(100) moves 400 ms on. A test
    // running several cases must reset t0_ for each.
    clock->set(t0_ + ms);
    rt::Loop::current().runPending();
  }
  const std::vector<rt::SoundLogEntry>& entries() { return sound_->soundLog().entries(); }

  std::string root_, savedRoot_;
  std::unique_ptr<MixerSoundSystem> sound_;
  double t0_ = 0;
};

TEST_F(SoundTest, OneShotsOverlapOnChannelsOfTheirOwn) {
  int completions = 0;
  SoundChannelPtr first = sound_->play("btns.wav");
  first->onComplete = [&] { ++completions; };
  at(100);
  SoundChannelPtr second = sound_->play("btns.wav");
  EXPECT_NE(first->channel(), second->channel());
  EXPECT_TRUE(first->playing());
  EXPECT_TRUE(second->playing());

  // More one-shots than the mixer started with: it grows, nothing is cut.
  std::vector<SoundChannelPtr> burst;
  // With the two already playing this makes 14 sounds at once, so 14 channels must exist.
  for (int i = 0; i < 12; ++i) burst.push_back(sound_->play("btns.wav"));
  EXPECT_GE(sound_->allocatedChannels(), 14);
  for (const auto& entry : entries()) EXPECT_FALSE(entry.stopMs) << "channel " << entry.channel << " was cut";

  // The first sound began at 0 and ends exactly here; the second began at 100 and has 100 ms left.
  at(500);
  EXPECT_FALSE(first->playing());
  EXPECT_TRUE(second->playing());
  EXPECT_EQ(completions, 1);
  ASSERT_GE(entries().size(), 2u);
  EXPECT_EQ(entries()[0].startMs, t0_);
  EXPECT_EQ(entries()[0].stopMs, t0_ + 500);
  EXPECT_EQ(entries()[0].reason, "complete");
  EXPECT_EQ(entries()[1].startMs, t0_ + 100);
  EXPECT_FALSE(entries()[1].stopMs);

  // A freed channel is reused before the mixer grows again.
  int freed = first->channel();
  EXPECT_EQ(sound_->play("btns.wav")->channel(), freed);
  at(600);
  EXPECT_EQ(entries()[1].stopMs, t0_ + 600);
  EXPECT_EQ(completions, 1);
}

TEST_F(SoundTest, StopAllEndsEverySoundWithoutCompletion) {
  bool completed = false;
  auto loop = sound_->play("campfire.wav", 0, 1000, {0.4, 0});
  auto shot = sound_->play("btns.wav");
  // Both share one callback, so the flag shows whether either sound reported completion.
  loop->onComplete = shot->onComplete = [&] { completed = true; };
  at(250);
  EXPECT_TRUE(sound_->soundLog().isPlaying("campfire.wav"));
  sound_->stopAll();
  EXPECT_FALSE(loop->playing());
  EXPECT_FALSE(shot->playing());
  EXPECT_FALSE(sound_->soundLog().isPlaying("campfire.wav"));
  EXPECT_FALSE(sound_->soundLog().isPlaying("btns.wav"));
  for (const auto& e : entries()) {
    EXPECT_EQ(e.stopMs, t0_ + 250);
    EXPECT_EQ(e.reason, "stopped");
  }
  EXPECT_EQ(entries()[0].loops, 1000);
  EXPECT_DOUBLE_EQ(entries()[0].volume, 0.4);
  // The position stays readable after the stop and keeps the moment of stopping.
  EXPECT_DOUBLE_EQ(loop->position(), 250);

  // Nothing fires later, and stopping again changes nothing.
  at(5000);
  loop->stop();
  EXPECT_FALSE(completed);
  EXPECT_EQ(entries().size(), 2u);
  // The given time itself counts: a play that started at t0_ is found from t0_ but not from one
  // millisecond later.
  EXPECT_TRUE(sound_->soundLog().soundPlayedSince("campfire.wav", t0_));
  EXPECT_FALSE(sound_->soundLog().soundPlayedSince("campfire.wav", t0_ + 1));
}

// The total is the part after the start position times the repetitions. From 1500 with 2
// repetitions that is 2 * 500 = 1000 ms; at 700 the second repetition is 200 ms in, so the
// position is 1700.
TEST_F(SoundTest, StartPositionAndRepetitionsSetTheLengthAndPosition) {
  struct Case {
    double startMs;
    int loops;
    double playsMs;      // until the channel completes
    double probeMs;      // a moment while it plays
    double positionMs;   // the position then
  };
  const Case cases[] = {
      {0, 0, 2000, 700, 700},      // 0 means once
      {0, 1, 2000, 700, 700},
      {0, 3, 6000, 4500, 500},     // third repetition
      {1500, 2, 1000, 700, 1700},  // each repetition goes back to the start position
      {2500, 1, 0, 0, 2500},       // past the end: nothing to play
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.startMs << " loops " << c.loops);
    // The clock has moved on in the case before, so each case takes its own starting point.
    t0_ = now();
    bool completed = false;
    auto ch = sound_->play("campfire.wav", c.startMs, c.loops);
    // Set after play() has returned, so even a sound with nothing to play must report its end
    // later, when the loop runs, and not inside play().
    ch->onComplete = [&] { completed = true; };
    if (c.playsMs > 0) {
      at(c.probeMs);
      EXPECT_TRUE(ch->playing());
      EXPECT_NEAR(ch->position(), c.positionMs, 0.01);
      // One millisecond before the end nothing may be reported yet, which fixes the end to the
      // exact moment together with the check below.
      at(c.playsMs - 1);
      EXPECT_FALSE(completed);
    }
    at(c.playsMs);
    EXPECT_TRUE(completed);
    EXPECT_EQ(entries().back().stopMs, t0_ + c.playsMs);
  }
  EXPECT_NEAR(sound_->lengthMs("campfire.wav"), 2000, 0.01);
}

// A missing file and an undecodable one behave alike: play() still returns a channel, which
// completes as soon as the loop runs, and a line is logged. Callers waiting for completion
// therefore do not hang.
TEST_F(SoundTest, UnplayableSoundsEndAtOnceAndAreLogged) {
  std::vector<std::string> lines;
  int sink = rt::addLogSink([&](std::string_view l) { lines.emplace_back(l); });
  for (const char* name : {"nosuchsound", "broken"}) {
    SCOPED_TRACE(name);
    lines.clear();
    t0_ = now();
    bool completed = false;
    auto ch = sound_->play(name);
    ASSERT_TRUE(ch);
    ch->onComplete = [&] { completed = true; };
    // Moves no time at all, only runs what is pending.
    at(0);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(ch->playing());
    EXPECT_FALSE(lines.empty());
  }
  // The sink writes to the local vector, so it must be gone before that vector is.
  rt::removeLogSink(sink);
  // A sound that cannot be read has length 0, not an error value.
  EXPECT_EQ(sound_->lengthMs("broken"), 0);
}

TEST_F(SoundTest, SoundLogFileHasOneJsonLinePerPlayAndEnd) {
  const std::string path = root_ + "/sounds.jsonl";
  ASSERT_TRUE(sound_->soundLog().setFile(path));
  auto shot = sound_->play("btns.wav", 0, 1, {0.5, -1});
  auto loop = sound_->play("campfire.wav", 0, 1000);
  // The one-shot completes while the clock is moved here, and the loop is stopped just after at
  // the same virtual time. That fixes the order of the two stop lines.
  at(500);
  loop->stop();
  sound_->soundLog().setFile("");

  std::ifstream in(path);
  std::vector<nlohmann::json> lines;
  // parse throws on malformed input, so a line that is not one whole JSON value fails the test.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 4u);
  const struct {
    const char* event;
    const char* asset;
    int loops;
    double volume;
    const char* reason;
  } expected[] = {{"play", "btns.wav", 1, 0.5, nullptr},
                  {"play", "campfire.wav", 1000, 1.0, nullptr},
                  {"stop", "btns.wav", 1, 0.5, "complete"},
                  {"stop", "campfire.wav", 1000, 1.0, "stopped"}};
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].dump());
    EXPECT_EQ(lines[i]["event"], expected[i].event);
    EXPECT_EQ(lines[i]["asset"], expected[i].asset);
    EXPECT_EQ(lines[i]["loops"], expected[i].loops);
    EXPECT_DOUBLE_EQ(lines[i]["volume"].get<double>(), expected[i].volume);
    EXPECT_DOUBLE_EQ(lines[i]["startMs"].get<double>(), t0_);
    EXPECT_TRUE(lines[i]["channel"].is_number_integer());
    if (expected[i].reason) {
      EXPECT_EQ(lines[i]["reason"], expected[i].reason);
      EXPECT_DOUBLE_EQ(lines[i]["stopMs"].get<double>(), t0_ + 500);
    } else {
      // A play line is written when the sound starts, so it cannot have an end time.
      EXPECT_FALSE(lines[i].contains("stopMs"));
    }
  }
}

// The game's sounds are OGG; decode one made by the system's encoder.
TEST_F(SoundTest, DecodesOggAssets) {
  const std::string ogg = root_ + "/sounds/tone.ogg";
  const std::string cmd = "sox -q -n -r 44100 -c 1 " + ogg + " synth 1.25 sine 440 2>/dev/null";
  if (std::system(cmd.c_str()) != 0 || !fs::exists(ogg)) GTEST_SKIP() << "sox cannot write OGG here";
  EXPECT_NEAR(sound_->lengthMs("tone"), 1250, 1.0);
  auto ch = sound_->play("tone");
  at(1249);
  EXPECT_TRUE(ch->playing());
  at(1251);
  EXPECT_FALSE(ch->playing());
}

// On a device the mixer, not the clock, says when a sound is over. SDL's
// dummy driver consumes audio in real time, so this waits a little.
TEST_F(SoundTest, DeviceChannelsEndWhenTheMixerIsDone) {
  sound_.reset();
  std::ofstream(root_ + "/sounds/tick.wav", std::ios::binary) << wav(60);
  MixerSoundSystem device(MixerSoundSystem::Output::Device);
  if (!device.ready()) GTEST_SKIP() << "no audio device, not even the dummy one";
  bool completed = false;
  auto tick = device.play("tick.wav");
  tick->onComplete = [&] { completed = true; };
  auto loop = device.play("campfire.wav", 0, 1000);
  // The samples are decoded off the loop; the mixer takes the play up once
  // they are ready.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Mix_Playing(loop->channel()) == 0 && std::chrono::steady_clock::now() < deadline) {
    // The loop has to run in between, as it delivers the decoded samples and the completions.
    rt::Loop::current().runPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(Mix_Playing(loop->channel()), 1);
  while (!completed && std::chrono::steady_clock::now() < deadline) {
    rt::Loop::current().runPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(completed);
  EXPECT_TRUE(loop->playing());
  loop->stop();
  EXPECT_EQ(Mix_Playing(loop->channel()), 0) << "stop must halt the mixer channel";
  ASSERT_EQ(device.soundLog().entries().size(), 2u);
  EXPECT_EQ(device.soundLog().entries()[0].reason, "complete");
  EXPECT_EQ(device.soundLog().entries()[1].reason, "stopped");
}

TEST_F(SoundTest, DeviceWithoutAudioOutputPlaysSilentlyInTime) {
  sound_.reset();
  const char* saved = std::getenv("SDL_AUDIODRIVER");
  // Copied because the following setenv may invalidate the pointer that getenv returned.
  const std::string savedValue = saved ? saved : "";
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    // SDL reads the variable when its audio starts, so it must be set before this object is made.
    // The inner scope ends the object before the variable is restored.
    MixerSoundSystem device(MixerSoundSystem::Output::Device);
    EXPECT_TRUE(device.ready());
    // The request for a device fell back to virtual output, so from here the clock ends sounds and
    // at() works as in the other tests.
    EXPECT_EQ(device.output(), MixerSoundSystem::Output::Virtual);
    auto ch = device.play("btns.wav");
    at(499);
    EXPECT_TRUE(ch->playing());
    at(500);
    EXPECT_FALSE(ch->playing());
  }
  if (saved)
    ::setenv("SDL_AUDIODRIVER", savedValue.c_str(), 1);
  else
    ::unsetenv("SDL_AUDIODRIVER");
}

// Headless, no audio device is opened (its thread mixes nothing anyone hears
// and its shutdown waits for a buffer) unless a sound's length needs the
// decoder; either way a sound lasts its length.
TEST_F(SoundTest, VirtualOutputOpensTheMixerOnlyToLearnALength) {
  // The header reader gives no length for float samples, so this file forces the decoder to be
  // used.
  std::ofstream(root_ + "/assets/sounds/float.wav", std::ios::binary) << wav(750, true);
  const struct {
    const char* asset;
    double lengthMs;
    // The row that opens the mixer comes last, so the rows expecting it closed are not affected by
    // it.
    bool mixerOpen;  // after the play
  } cases[] = {
      {"btns.wav", 500, false},
      {"campfire.wav", 2000, false},
      {"float.wav", 750, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asset);
    t0_ = now();
    auto ch = sound_->play(c.asset);
    // Mix_QuerySpec returns 0 while no audio is open. It is asked straight after the play, before
    // lengthMs gets a chance to change anything.
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr) != 0, c.mixerOpen);
    EXPECT_NEAR(sound_->lengthMs(c.asset), c.lengthMs, 0.1);
    at(c.lengthMs - 1);
    EXPECT_TRUE(ch->playing());
    at(c.lengthMs);
    EXPECT_FALSE(ch->playing());
  }
}

// Headless runs never decode: a sound lasts what its headers say, which must
// be what the decoder gives, to the sample, for every sound the game ships.
TEST(SoundLength, HeadersGiveTheDecodedLengthOfEveryShippedSound) {
  // The mixer as the game opens it, on the dummy driver.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
  // A failed assertion returns from the test early; the destructor still closes the mixer and then
  // SDL's audio, in that order.
  struct Close {
    ~Close() {
      Mix_CloseAudio();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  } close;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // The spec is read back because the opened format may differ from the one asked for, and the sum
  // below depends on it.
  ASSERT_NE(Mix_QuerySpec(&freq, &format, &channels), 0);
  // Bytes per sample frame: with two channels of 16 bits this is 2 * 2 = 4.
  const double frameBytes = channels * (SDL_AUDIO_BITSIZE(format) / 8);
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(OVRILLA_SOURCE_DIR) / "assets/sounds")) {
    if (entry.path().extension() != ".ogg") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto fromHeaders = rt::soundLengthMs(bytes);
    ASSERT_TRUE(fromHeaders.has_value());
    // The memory stream does not copy the bytes, so they must outlive the load; the final 1 makes
    // the loader free the stream itself.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    // Decoded bytes over bytes per second: at 44100 Hz and 4 bytes a frame, 176400 bytes are 1000
    // ms. The tolerance is one sample, about 0.023 ms.
    EXPECT_NEAR(*fromHeaders, 1000.0 * chunk->alen / (freq * frameBytes), 1000.0 / freq);
    Mix_FreeChunk(chunk);
    ++checked;
  }
  // Without this an empty folder would let the test pass with nothing compared.
  EXPECT_GT(checked, 0) << "no shipped sounds found";
}

TEST(SoundLength, BrokenOrForeignFilesHaveNoLength) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::string wave = wav(250);
  // Keeps the header but only half the file, so the data chunk still claims 22050 bytes that are
  // no longer all there.
  std::string cutWave = wave.substr(0, wave.size() / 2);
  std::string floatWave = wave;
  // Byte 20 is the low byte of the format tag in the header that wav() writes.
  floatWave[20] = 3;  // IEEE float samples, not PCM
  std::ifstream in(fs::path(OVRILLA_SOURCE_DIR) / "assets/sounds/btn.ogg", std::ios::binary);
  std::string ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Makes sure the cut and the changed byte below fall inside the file.
  ASSERT_GT(ogg.size(), 200u);
  std::string onlyHeaders = ogg.substr(0, 60);
  std::string notVorbis = ogg;
  // An Ogg page header with one segment takes 28 bytes and the packet type one more, so the codec
  // name starts at byte 29.
  notVorbis[29] = 'X';  // the identification header's "vorbis"
  const std::pair<const char*, std::string> broken[] = {
      {"empty", ""},
      {"a bare capture pattern", "OggS but nothing more"},
      {"the first page alone, cut", onlyHeaders},
      {"another codec", notVorbis},
      {"a WAV whose data runs past its end", cutWave},
      {"a WAV of float samples", floatWave},
      {"RIFF without WAVE", "RIFF\x04\0\0\0AVI "},
  };
  for (const auto& [what, content] : broken) EXPECT_FALSE(rt::soundLengthMs(bytes(content)).has_value()) << what;
  // The untouched file is still read correctly, so the WAV failures above come from the changes
  // made to it.
  EXPECT_NEAR(*rt::soundLengthMs(bytes(wave)), 250, 0.05);
}

TEST(SoundAssetPath, AddsTheOggExtensionOnlyWhenMissing) {
  // The last row has a dot in its folder name only; that must not count as an extension, so ".ogg"
  // is still added.
  const std::pair<const char*, const char*> cases[] = {
      {"bg1", "assets/sounds/bg1.ogg"},
      {"dreeupsud1", "assets/sounds/dreeupsud1.ogg"},
      {"fx.wav", "assets/sounds/fx.wav"},
      {"music.v2/bg1", "assets/sounds/music.v2/bg1.ogg"},
  };
  for (const auto& [name, path] : cases) EXPECT_EQ(rt::soundAssetPath(name), path);
}

}  // namespace
