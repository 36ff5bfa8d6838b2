/*
 * Plays sounds through SDL2_mixer, or in loop time when nothing is heard. A play looks its asset
 * up in a cache that reads each file once, takes a free slot whose index is also the mixer channel
 * number, and starts a channel object there. On a device the samples come from a decoder thread
 * through futures, and a poller on the loop starts waiting channels and notices finished ones;
 * otherwise a loop timer ends the channel. Channels reach the shared state through weak pointers,
 * so one the game still holds does not keep the mixer open. Decoder, playback and buffers must be
 * shut down in that order.
 */
#include "runtime/sound/MixerSoundSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/assets/Assets.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/sdl/SdlLibrary.h"
#include "runtime/sound/MixerLibrary.h"
#include "runtime/sound/SoundLength.h"
#include "runtime/sound/SoundLog.h"

namespace rt {
namespace {

constexpr int kFirstChannels = 8;

// Only once the mixer is open (its library is loaded then).
const MixerApi& mix() { return *mixerApi(); }

double now() { return Loop::current().nowMs(); }
// For endings, which may come while the application shuts down and its loop
// is gone: never make a new loop then.
double nowIfLoop(double otherwise) { return Loop::exists() ? Loop::current().nowMs() : otherwise; }

class Channel;

}  // namespace

// The state behind the system. The decoder thread touches only the job queue and its stop flag,
// both under jobsLock; the cache, the tails and the slots are used without a lock and so belong to
// the loop's thread.
struct MixerSoundSystem::Core {
  struct Decoded {
    // The samples, made on the decoder thread; null when the asset could not
    // be decoded. Not valid when nothing is decoded (virtual output).
    std::shared_future<Mix_Chunk*> samples;
    // Length of the whole sound; stays 0 when the asset cannot be read or its length cannot be
    // found, and such a play ends through a timer of 0 ms.
    double lengthMs = 0;
    // Waiting for zero seconds only asks for the state, so this does not block the loop.
    bool ready() const {
      return samples.valid() && samples.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // The samples if they are ready, else null.
    Mix_Chunk* chunk() const { return ready() ? samples.get() : nullptr; }
  };
  // Decoding, off the loop's thread: one job per asset, in the order asked.
  struct Job {
    std::string asset;
    std::vector<uint8_t> bytes;
    // Must be given a value even when the job is dropped, because the destructor calls get() on
    // each valid future.
    std::promise<Mix_Chunk*> done;
  };

  Output output;
  // Can be true with virtual output too, after the mixer was opened to learn a length. Code that
  // wants to be heard therefore tests both this and output.
  bool open = false;
  // Virtual output opens the mixer only for a sound whose headers tell no
  // length, once: opening an audio device costs a thread and its shutdown.
  bool triedMixer = false;
  bool ownsAudioSubsystem = false;
  // Format the mixer really opened with, filled in by openMixer. Decoded samples are in this
  // format, so byte counts convert to time with it: 88200 bytes at 44100 Hz and 4 bytes per frame
  // are 500 ms.
  int freq = 44100;
  int bytesPerFrame = 4;
  std::map<std::string, Decoded> decoded;
  // Tails of decoded sounds for plays that start past 0; they point into
  // the decoded buffers, so they are freed first.
  std::map<std::pair<std::string, uint32_t>, Mix_Chunk*> tails;
  std::vector<std::shared_ptr<Channel>> slots;  // index = channel number; null when free
  SoundLog sounds;
  // Not owned. The destructor uses it only after finding that the current loop has this same
  // address.
  Loop* pollLoop = nullptr;
  int pollerId = 0;
  std::thread decoder;
  std::mutex jobsLock;
  std::condition_variable jobsReady;
  std::deque<Job> jobs;
  bool stopDecoding = false;

  explicit Core(Output o) : output(o) {}
  ~Core();

  bool openMixer();
  // Reads the asset's length and, on a device, has its samples decoded.
  const Decoded& decode(const std::string& asset);
  Mix_Chunk* decodeNow(const std::string& asset, const std::vector<uint8_t>& bytes);
  std::shared_future<Mix_Chunk*> decodeLater(const std::string& asset, std::vector<uint8_t> bytes);
  void decodeJobs();
  void stopDecoder();
  Mix_Chunk* tail(const std::string& asset, const Decoded& d, double startMs);
  int freeSlot();
  void poll();
};

namespace {

// One play of a sound. While playing it is in one of three states: waiting for samples, playing in
// the mixer, or running on a timer. finish() leaves all of them at once, whichever way the play
// ends.
class Channel final : public SoundChannel, public std::enable_shared_from_this<Channel> {
 public:
  Channel(std::weak_ptr<MixerSoundSystem::Core> core, std::string asset, int ch, double startMs,
          double segmentMs, int loops, SoundTransform t)
      : core_(std::move(core)),
        asset_(std::move(asset)),
        ch_(ch),
        startMs_(startMs),
        segmentMs_(segmentMs),
        loops_(loops),
        transform_(t) {}

  void stop() override {
    if (!playing_) return;
    auto core = core_.lock();
    // Only a play that reached the mixer has a channel to halt; a waiting or timed one ends
    // through finish() alone. No path from here calls onComplete.
    if (core && core->open && core->output == MixerSoundSystem::Output::Device && mixerPlaying_)
      mix().HaltChannel(ch_);
    finish("stopped");
  }
  bool playing() const override { return playing_; }
  double position() const override { return playing_ ? positionAt(nowIfLoop(beganAt_)) : endPosition_; }
  SoundTransform soundTransform() const override { return transform_; }
  void setSoundTransform(const SoundTransform& t) override {
    transform_ = t;
    // Before the mixer plays the sound the new transform is only stored; startDecoded applies it.
    if (playing_ && mixerPlaying_) applyTransform();
  }
  int channel() const override { return ch_; }
  const std::string& asset() const override { return asset_; }

  double totalMs() const { return segmentMs_ * loops_; }
  double startMs() const { return startMs_; }

  // Starts the play. On a device whose samples are still being decoded the
  // channel waits for them (waiting()), and startDecoded starts it.
  void begin(Mix_Chunk* chunk, bool decoding) {
    auto core = core_.lock();
    beganAt_ = now();
    playing_ = true;
    logId_ = core->sounds.started(asset_, ch_, loops_, transform_.volume, beganAt_);
    bool device = core->open && core->output == MixerSoundSystem::Output::Device;
    // With a total of 0 there is nothing worth waiting for, so such a play goes straight to the
    // timer.
    if (device && decoding && totalMs() > 0) {
      waiting_ = true;
      return;
    }
    startDecoded(device ? chunk : nullptr);
  }

  bool waiting() const { return waiting_; }

  void startDecoded(Mix_Chunk* chunk) {
    if (waiting_) beganAt_ = now();  // it is heard from now on
    waiting_ = false;
    auto core = core_.lock();
    if (core && core->open && core->output == MixerSoundSystem::Output::Device && chunk && totalMs() > 0) {
      // Set before playing, so the first samples do not sound at a volume left on this channel
      // number by an earlier play.
      applyTransform();
      // The mixer counts repeats after the first pass: 3 loops are passed as 2.
      if (mix().PlayChannel(ch_, chunk, loops_ - 1) == ch_) {
        mixerPlaying_ = true;
        return;
      }
      log(std::string("[Sound] cannot play ") + asset_ + ": " + sdl().GetError());
    }
    // Virtual time, or nothing to hear: end after the sound's length.
    std::weak_ptr<Channel> weak = weak_from_this();
    // The timer holds only a weak pointer, so it does not keep a dropped channel alive. A failed
    // decode ends up here too and stays silent for the sound's full length.
    timer_ = Loop::current().setTimeout(totalMs(), [weak] {
      if (auto self = weak.lock()) self->complete();
    });
    hasTimer_ = true;
  }

  // The mixer finished the channel on its own.
  void mixerDone() {
    if (playing_) complete();
  }
  bool mixerPlaying() const { return mixerPlaying_; }

 private:
  // Each repetition begins at startMs_ again, not at 0. With a start of 500, a segment of 1000 and
  // 3 loops, 2300 ms of play give 500 + 300 = 800.
  double positionAt(double t) const {
    double elapsed = std::max(0.0, t - beganAt_);
    if (segmentMs_ <= 0) return startMs_;
    // At exactly the end fmod would give 0 and jump back to the start; this reports the end of the
    // segment instead, 1500 in the example above.
    if (elapsed >= totalMs()) return startMs_ + segmentMs_;
    return startMs_ + std::fmod(elapsed, segmentMs_);
  }

  void applyTransform() {
    // Clamped first, so values outside the range cannot overflow the mixer's integers. A volume of
    // 0.5 becomes 64 of 128.
    double v = std::clamp(transform_.volume, 0.0, 1.0);
    mix().Volume(ch_, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
    double pan = std::clamp(transform_.pan, -1.0, 1.0);
    // Panning only lowers the far side: pan 0.5 gives left 128 and right 255, pan 0 gives 255 for
    // both.
    auto left = static_cast<Uint8>(std::lround(255 * (pan <= 0 ? 1.0 : 1.0 - pan)));
    auto right = static_cast<Uint8>(std::lround(255 * (pan >= 0 ? 1.0 : 1.0 + pan)));
    mix().SetPanning(ch_, left, right);
  }

  // The caller must hold a shared_ptr to this channel, since finish() may drop the slot's
  // reference and onComplete is read after it. The timer's locked pointer and the copy made in
  // poll() do that.
  void complete() {
    finish("complete");
    if (onComplete) {
      // Called through a copy, so the callback may replace or clear onComplete while it runs.
      auto fn = onComplete;
      guard("sound complete", fn);
    }
  }

  void finish(const char* reason) {
    double t = nowIfLoop(beganAt_);
    endPosition_ = positionAt(t);
    playing_ = false;
    mixerPlaying_ = false;
    waiting_ = false;
    if (hasTimer_ && Loop::exists()) Loop::current().clearTimer(timer_);
    hasTimer_ = false;
    if (auto core = core_.lock()) {
      // Logged before the slot is released, and with the same time that froze the position.
      core->sounds.ended(logId_, t, reason);
      // Last: this may drop the system's reference to us.
      if (ch_ >= 0 && ch_ < static_cast<int>(core->slots.size()) && core->slots[ch_].get() == this)
        core->slots[ch_].reset();
    }
  }

  std::weak_ptr<MixerSoundSystem::Core> core_;
  std::string asset_;
  int ch_;
  double startMs_;
  double segmentMs_;
  int loops_;
  SoundTransform transform_;
  double beganAt_ = 0;
  double endPosition_ = 0;
  bool playing_ = false;
  bool mixerPlaying_ = false;
  bool waiting_ = false;
  bool hasTimer_ = false;
  Scheduler::Id timer_ = 0;
  uint64_t logId_ = 0;
};

}  // namespace


MixerSoundSystem::Core::~Core() {
  // If the loop has changed, the poller is left alone; it holds a weak pointer and finds no core.
  if (pollerId && Loop::exists() && &Loop::current() == pollLoop) pollLoop->removePoller(pollerId);
  // The decoder calls the mixer, so it must have ended before the mixer closes. Afterwards each
  // future has a value and the get() calls below cannot block.
  stopDecoder();
  if (!open) return;
  // Stops all channels before their buffers are freed; otherwise the audio thread could still read
  // them.
  mix().HaltChannel(-1);
  for (auto& [key, chunk] : tails) mix().FreeChunk(chunk);
  for (auto& [name, d] : decoded)
    if (d.samples.valid() && d.samples.get()) mix().FreeChunk(d.samples.get());
  mix().CloseAudio();
  mix().Quit();
  if (ownsAudioSubsystem) sdl().QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerSoundSystem::Core::openMixer() {
  // The mixer runs on SDL's audio: both libraries or no mixer.
  if (!sdlApi() || !mixerApi()) return false;
  // The subsystem is shut down again only if it was started here, so that another user in the
  // process keeps its audio.
  if (!sdl().WasInit(SDL_INIT_AUDIO)) {
    // Headless runs only decode: never reach for a real device.
    if (output == Output::Virtual) sdl().SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    int rc = sdl().InitSubSystem(SDL_INIT_AUDIO);
#if SDL_VERSION_ATLEAST(2, 24, 0)
    // The hint matters only while the subsystem starts; it is reset so that a later start is not
    // forced onto the dummy driver.
    if (output == Output::Virtual) sdl().ResetHint(SDL_HINT_AUDIODRIVER);
#endif
    if (rc != 0) {
      log(std::string("[Sound] audio unavailable: ") + sdl().GetError());
      return false;
    }
    ownsAudioSubsystem = true;
  }
  // Not fatal: formats that need no OGG decoder can still play.
  if ((mix().Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
    log(std::string("[Sound] no OGG decoder: ") + sdl().GetError());
  if (mix().OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log(std::string("[Sound] cannot open the mixer: ") + sdl().GetError());
    mix().Quit();
    if (ownsAudioSubsystem) sdl().QuitSubSystem(SDL_INIT_AUDIO);
    ownsAudioSubsystem = false;
    return false;
  }
  Uint16 format = 0;
  int outChannels = 2;
  // The device may not give the rate and channels asked for, so the real ones are read back.
  // 16-bit stereo gives 2 * 16 / 8 = 4 bytes per frame.
  mix().QuerySpec(&freq, &format, &outChannels);
  bytesPerFrame = std::max(1, outChannels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8));
  // The mixer is shared: never take channels away from another user.
  if (mix().AllocateChannels(-1) < kFirstChannels) mix().AllocateChannels(kFirstChannels);
  open = true;
  return true;
}

// Cached by asset name, failures included: an asset that could not be read is not tried again. The
// returned reference stays valid while other assets are added, because map entries do not move.
const MixerSoundSystem::Core::Decoded& MixerSoundSystem::Core::decode(const std::string& asset) {
  auto it = decoded.find(asset);
  if (it != decoded.end()) return it->second;
  Decoded d;
  if (open || output == Output::Virtual) {
    if (auto bytes = assets::read(soundAssetPath(asset))) {
      // Must come before the bytes are moved into the decoding job below.
      const auto length = soundLengthMs(*bytes);
      if (length) d.lengthMs = *length;
      if (output == Output::Device) {
        d.samples = decodeLater(asset, std::move(*bytes));
        // A format whose length the headers do not tell: wait for the samples.
        if (!length) d.lengthMs = d.samples.get() ? 1000.0 * d.samples.get()->alen / (double(freq) * bytesPerFrame) : 0;
      } else if (!length) {
        // Nothing is heard; the samples only tell the length.
        if (!open && !triedMixer) {
          triedMixer = true;
          openMixer();
        }
        if (Mix_Chunk* chunk = open ? decodeNow(asset, *bytes) : nullptr) {
          d.lengthMs = 1000.0 * chunk->alen / (double(freq) * bytesPerFrame);
          // The chunk served only for its length; samples stays invalid, so a virtual play takes
          // the timer.
          mix().FreeChunk(chunk);
        }
      }
    }
  }
  return decoded.emplace(asset, std::move(d)).first->second;
}

// Needs an open mixer. Runs on the decoder thread for a device and on the caller's thread when
// only a length is wanted.
Mix_Chunk* MixerSoundSystem::Core::decodeNow(const std::string& asset, const std::vector<uint8_t>& bytes) {
  // Reads the caller's bytes in place without copying, so they must live until the load returns.
  // The 1 makes the loader close the stream, also when it fails.
  SDL_RWops* rw = sdl().RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  Mix_Chunk* chunk = rw ? mix().LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) log("[Sound] cannot decode " + soundAssetPath(asset) + ": " + sdl().GetError());
  return chunk;
}

std::shared_future<Mix_Chunk*> MixerSoundSystem::Core::decodeLater(const std::string& asset,
                                                                   std::vector<uint8_t> bytes) {
  Job job{asset, std::move(bytes), {}};
  std::shared_future<Mix_Chunk*> result = job.done.get_future().share();
  {
    std::lock_guard<std::mutex> hold(jobsLock);
    jobs.push_back(std::move(job));
    // The thread starts with the first job. It may capture this, because the destructor joins it
    // before the members go.
    if (!decoder.joinable()) decoder = std::thread([this] { decodeJobs(); });
  }
  jobsReady.notify_one();
  return result;
}

void MixerSoundSystem::Core::decodeJobs() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> hold(jobsLock);
      jobsReady.wait(hold, [this] { return stopDecoding || !jobs.empty(); });
      if (stopDecoding) return;
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    // Decoded outside the lock, so queueing another sound does not wait for this one.
    job.done.set_value(decodeNow(job.asset, job.bytes));
  }
}

void MixerSoundSystem::Core::stopDecoder() {
  {
    std::lock_guard<std::mutex> hold(jobsLock);
    stopDecoding = true;
  }
  jobsReady.notify_one();
  // The job in hand is finished first; once the thread has joined, nothing else uses the queue and
  // it needs no lock.
  if (decoder.joinable()) decoder.join();
  for (auto& job : jobs) job.done.set_value(nullptr);
  jobs.clear();
}

// Returns the samples from startMs on, or null when they are not ready, could not be decoded, or
// end before startMs.
Mix_Chunk* MixerSoundSystem::Core::tail(const std::string& asset, const Decoded& d, double startMs) {
  Mix_Chunk* whole = d.chunk();
  if (!whole || startMs <= 0) return whole;
  // Rounded down to whole frames before turning into bytes, since an offset inside a frame would
  // mix up the channels. At 44100 Hz, 10.01 ms is 441 frames, or 1764 bytes.
  auto frames = static_cast<uint64_t>(startMs * freq / 1000.0);
  uint64_t offset = frames * static_cast<uint64_t>(bytesPerFrame);
  if (offset >= whole->alen) return nullptr;
  auto key = std::make_pair(asset, static_cast<uint32_t>(offset));
  auto it = tails.find(key);
  if (it != tails.end()) return it->second;
  // The new chunk shares the whole sound's buffer instead of copying it.
  Mix_Chunk* c = mix().QuickLoad_RAW(whole->abuf + offset, static_cast<Uint32>(whole->alen - offset));
  if (c) c->volume = whole->volume;
  tails[key] = c;
  return c;
}

// Gives the lowest free number. When all 8 are taken the table doubles to 16 and 8 is returned;
// the mixer is enlarged with it, so each index remains a usable channel.
int MixerSoundSystem::Core::freeSlot() {
  for (size_t i = 0; i < slots.size(); ++i)
    if (!slots[i]) return static_cast<int>(i);
  int first = static_cast<int>(slots.size());
  size_t grown = std::max<size_t>(kFirstChannels, slots.size() * 2);
  slots.resize(grown);
  if (open && mix().AllocateChannels(-1) < static_cast<int>(grown)) mix().AllocateChannels(static_cast<int>(grown));
  return first;
}

void MixerSoundSystem::Core::poll() {
  // Copy: completing a channel frees its slot and may start other sounds.
  auto active = slots;
  for (auto& ch : active) {
    if (!ch) continue;
    if (ch->waiting()) {
      const Decoded& d = decode(ch->asset());
      // A failed decode counts as ready and passes null, which puts the channel on its timer.
      if (d.ready()) ch->startDecoded(tail(ch->asset(), d, ch->startMs()));
    } else if (ch->mixerPlaying() && !mix().Playing(ch->channel())) {
      ch->mixerDone();
    }
  }
}

MixerSoundSystem::MixerSoundSystem(Output output) : core_(std::make_shared<Core>(output)) {
  if (output == Output::Device && !core_->openMixer()) {
    // No sound card: channels still last as long as their sounds.
    log("[Sound] no audio output; sounds play silently");
    core_->output = Output::Virtual;
  }
  core_->slots.resize(kFirstChannels);
  if (core_->open && core_->output == Output::Device) {
    core_->pollLoop = &Loop::current();
    // Weak, so that the loop's poller does not keep the core alive after the system is gone.
    std::weak_ptr<Core> weak = core_;
    core_->pollerId = core_->pollLoop->addPoller([weak] {
      if (auto core = weak.lock()) core->poll();
    });
  }
}

MixerSoundSystem::~MixerSoundSystem() {
  // Done while the core still exists, so channels the game keeps are halted and logged as stopped.
  stopAll();
  core_.reset();
}

bool MixerSoundSystem::ready() const { return core_->open || core_->output == Output::Virtual; }
MixerSoundSystem::Output MixerSoundSystem::output() const { return core_->output; }
int MixerSoundSystem::allocatedChannels() const { return static_cast<int>(core_->slots.size()); }
SoundLog& MixerSoundSystem::soundLog() { return core_->sounds; }

double MixerSoundSystem::lengthMs(const std::string& asset) { return core_->decode(asset).lengthMs; }

void MixerSoundSystem::preload(const std::string& asset) { core_->decode(asset); }

SoundChannelPtr MixerSoundSystem::play(const std::string& asset, double startMs, int loops,
                                       SoundTransform transform) {
  const auto& d = core_->decode(asset);
  loops = std::max(1, loops);
  startMs = std::max(0.0, startMs);
  // What is left after the start, per repetition: a 1650 ms sound from 400 lasts 1250. A start
  // past the end gives 0.
  double segment = std::max(0.0, d.lengthMs - startMs);
  const bool decoding = d.samples.valid() && !d.ready();
  Mix_Chunk* chunk = decoding ? nullptr : core_->tail(asset, d, startMs);
  int ch = core_->freeSlot();
  auto channel = std::make_shared<Channel>(core_, asset, ch, startMs, segment, loops, transform);
  // The slot's reference keeps the play going when the caller drops the returned pointer.
  core_->slots[ch] = channel;
  channel->begin(chunk, decoding);
  return channel;
}

void MixerSoundSystem::stopAll() {
  // Stopping a channel empties its slot; the copy keeps the channel alive until its stop()
  // returns.
  auto active = core_->slots;
  for (auto& ch : active)
    if (ch) ch->stop();
}

}  // namespace rt
