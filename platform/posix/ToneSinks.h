// The PC speaker's stand-ins: silence (the default), a WAV file writer, and the
// Linux console speaker. Each lets the time of a tone pass through the Clock, so
// music keeps its timing whichever sink plays it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/ToneSink.h"

namespace vx {

class SilentToneSink final : public ToneSink {
 public:
  explicit SilentToneSink(Clock& clock) : clock_(clock) {}
  void start(int) override {}
  void stop() override {}
  void waitMs(int ms) override { clock_.pauseMs(ms); }

 private:
  Clock& clock_;
};

// Writes what would sound as an 8 kHz mono 8-bit WAV file: a square wave for a
// tone, the mid level for silence. The header's sizes are filled in on close().
// With a clock the time of each tone also passes for real.
class WavToneSink final : public ToneSink {
 public:
  static constexpr int kRate = 8000;

  explicit WavToneSink(const std::string& path, Clock* clock = nullptr);
  ~WavToneSink() override;
  WavToneSink(const WavToneSink&) = delete;
  WavToneSink& operator=(const WavToneSink&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  void start(int hz) override;
  void stop() override { hz_ = 0; }
  void waitMs(int ms) override;
  // Completes the file; nothing more is written after it.
  void close();

 private:
  std::FILE* file_ = nullptr;
  Clock* clock_;
  int hz_ = 0;
  int64_t phase_ = 0;        // position in the wave, in 1/kRate of a cycle
  uint32_t dataBytes_ = 0;
};

// The console speaker: the pcspkr input device (EV_SND/SND_TONE) when one can be
// opened, else the console's KIOCSOUND, else silence.
class SpeakerToneSink final : public ToneSink {
 public:
  explicit SpeakerToneSink(Clock& clock);
  ~SpeakerToneSink() override;
  SpeakerToneSink(const SpeakerToneSink&) = delete;
  SpeakerToneSink& operator=(const SpeakerToneSink&) = delete;

  bool hasSpeaker() const { return fd_ >= 0; }
  void start(int hz) override;
  void stop() override { start(0); }
  void waitMs(int ms) override { clock_.pauseMs(ms); }

 private:
  enum class Kind { None, InputDevice, Console };
  Clock& clock_;
  int fd_ = -1;
  Kind kind_ = Kind::None;
};

// The sink named by a VEXION_SOUND value: "off" (or empty, or anything unknown)
// silence, "wav:PATH" a WAV file, "speaker" the console speaker. A WAV file that
// cannot be created gives silence.
std::unique_ptr<ToneSink> makeToneSink(const std::string& choice, Clock& clock);

}  // namespace vx
