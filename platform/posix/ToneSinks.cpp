/*
 * Plays tones as square waves into a WAV file or on the PC speaker, through an input device or the
 * console. In each sink start sets the frequency, and the tone holds until the next start. For the
 * file, waitMs is what writes samples, so a start without a wait leaves no sound there.
 * makeToneSink picks the sink and falls back to silence.
 */
#include "platform/posix/ToneSinks.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace vx {

namespace {

// Writes byte by byte, so the little-endian layout WAV needs does not depend on the host.
void putLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void putLe32(uint8_t* p, uint32_t v) {
  putLe16(p, v);
  putLe16(p + 2, v >> 16);
}

// The 44-byte header of a PCM WAV file with dataBytes of 8-bit mono samples.
void wavHeader(uint8_t* h, uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own 8 bytes of tag and length: 44 - 8 = 36, plus the samples.
  putLe32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  putLe32(h + 16, 16);                    // fmt chunk size
  putLe16(h + 20, 1);                     // PCM
  putLe16(h + 22, 1);                     // mono
  putLe32(h + 24, WavToneSink::kRate);    // samples per second
  putLe32(h + 28, WavToneSink::kRate);    // bytes per second
  putLe16(h + 32, 1);                     // bytes per sample frame
  putLe16(h + 34, 8);                     // bits per sample
  std::memcpy(h + 36, "data", 4);
  putLe32(h + 40, dataBytes);
}

// 8-bit WAV samples are unsigned, so silence is the midpoint and the wave swings 64 to either
// side.
constexpr uint8_t kSilence = 0x80, kHigh = 0xC0, kLow = 0x40;

}  // namespace

WavToneSink::WavToneSink(const std::string& path, Clock* clock) : clock_(clock) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return;
  uint8_t header[44];
  // Holds the place with a length of 0; close writes the real one. If opening or this write fails,
  // file_ is null and waitMs only pauses.
  wavHeader(header, 0);
  if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

WavToneSink::~WavToneSink() { close(); }

void WavToneSink::start(int hz) {
  // Ultrasonic and negative frequencies are silence; the wave restarts with each tone.
  int next = hz > 0 && hz < kRate / 2 ? hz : 0;
  // Starting the same frequency again keeps the phase, so the wave runs on without a jump.
  if (next != hz_) phase_ = 0;
  hz_ = next;
}

void WavToneSink::waitMs(int ms) {
  if (ms <= 0) return;
  if (file_) {
    // Computed in 64 bits, since ms times the rate can overflow an int. A fraction of a sample is
    // dropped.
    const int64_t samples = static_cast<int64_t>(ms) * kRate / 1000;
    uint8_t buffer[1024];
    int64_t done = 0;
    while (done < samples) {
      size_t n = 0;
      for (; n < sizeof buffer && done < samples; ++n, ++done) {
        if (hz_ == 0) {
          buffer[n] = kSilence;
        } else {
          // phase_ stays within 0 to kRate - 1 and advances by hz_ per sample, so it wraps hz_
          // times a second. The first half of each cycle is high, the second low.
          buffer[n] = phase_ < kRate / 2 ? kHigh : kLow;
          phase_ = (phase_ + hz_) % kRate;
        }
      }
      // The limit leaves 255 below the 32-bit maximum, enough for the 36 the header adds to the
      // size.
      if (dataBytes_ > 0xFFFFFF00u - n) break;  // a WAV file holds at most 4 GB
      std::fwrite(buffer, 1, n, file_);
      dataBytes_ += static_cast<uint32_t>(n);
    }
  }
  // Pauses even when nothing is written. Without a clock the samples are written with no waiting.
  if (clock_) clock_->pauseMs(ms);
}

// Safe to call twice: file_ is null after the first call, and the destructor calls it again.
void WavToneSink::close() {
  if (!file_) return;
  uint8_t header[44];
  wavHeader(header, dataBytes_);
  if (std::fseek(file_, 0, SEEK_SET) == 0) std::fwrite(header, 1, sizeof header, file_);
  std::fclose(file_);
  file_ = nullptr;
}

namespace {

// An input event device that can sound SND_TONE (the pcspkr driver's).
int openToneDevice() {
  const char* direct[] = {"/dev/input/by-path/platform-pcspkr-event-spkr"};
  for (const char* path : direct) {
    int fd = open(path, O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) return fd;
  }
  DIR* dir = opendir("/dev/input");
  if (!dir) return -1;
  int result = -1;
  while (dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
    std::string path = std::string("/dev/input/") + entry->d_name;
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    // Rounded up to whole words: with SND_MAX 7 and 64-bit words, (7 + 64) / 64 is one word. The
    // test below finds SND_TONE, 2, as bit 2 of word 0.
    unsigned long bits[(SND_MAX + 8 * sizeof(unsigned long)) / (8 * sizeof(unsigned long))] = {};
    if (ioctl(fd, EVIOCGBIT(EV_SND, sizeof bits), bits) >= 0 &&
        (bits[SND_TONE / (8 * sizeof(unsigned long))] >> (SND_TONE % (8 * sizeof(unsigned long)))) & 1) {
      result = fd;
      break;
    }
    ::close(fd);
  }
  closedir(dir);
  return result;
}

}  // namespace

SpeakerToneSink::SpeakerToneSink(Clock& clock) : clock_(clock) {
  fd_ = openToneDevice();
  if (fd_ >= 0) {
    kind_ = Kind::InputDevice;
    return;
  }
  for (const char* path : {"/dev/console", "/dev/tty0"}) {
    int fd = open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) continue;
    // Asking for silence doubles as the test whether this console accepts tones. If neither does,
    // fd_ stays -1 and the destructor has nothing to do.
    if (ioctl(fd, KIOCSOUND, 0) == 0) {  // permitted only on a virtual console we may use
      fd_ = fd;
      kind_ = Kind::Console;
      return;
    }
    ::close(fd);
  }
}

SpeakerToneSink::~SpeakerToneSink() {
  if (fd_ < 0) return;
  // A tone sounds until it is stopped, so silence is sent while the descriptor is still open.
  start(0);
  ::close(fd_);
}

// Frequencies out of range become silence. The console takes a divisor instead of hertz: 440 gives
// 1193182 / 440 = 2711. At 18 Hz it would be 66287, too big for the timer's 16 bits, so tones
// start at 19.
void SpeakerToneSink::start(int hz) {
  if (hz < 0 || hz > 20000) hz = 0;
  if (kind_ == Kind::InputDevice) {
    input_event ev{};
    ev.type = EV_SND;
    ev.code = SND_TONE;
    ev.value = hz;
    [[maybe_unused]] ssize_t n = write(fd_, &ev, sizeof ev);
  } else if (kind_ == Kind::Console) {
    // The PIT divisor of the PC's 1.193182 MHz timer; 0 stops the tone.
    ioctl(fd_, KIOCSOUND, hz > 18 ? 1193182 / hz : 0);
  }
}

std::unique_ptr<ToneSink> makeToneSink(const std::string& choice, Clock& clock) {
  // A bare "wav:" has no path and ends in silence, as does a file that cannot be opened or an
  // unknown choice.
  if (choice.rfind("wav:", 0) == 0 && choice.size() > 4) {
    auto wav = std::make_unique<WavToneSink>(choice.substr(4), &clock);
    if (wav->isOpen()) return wav;
  } else if (choice == "speaker") {
    return std::make_unique<SpeakerToneSink>(clock);
  }
  return std::make_unique<SilentToneSink>(clock);
}

}  // namespace vx
