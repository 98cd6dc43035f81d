// The PC speaker, for ANSI music and the local bell.
#pragma once

namespace vx {

class ToneSink {
 public:
  virtual ~ToneSink() = default;
  virtual void start(int hz) = 0;   // sound a tone of hz until stop(); hz <= 0 is silence
  virtual void stop() = 0;          // silence
  virtual void waitMs(int ms) = 0;  // let ms milliseconds of the current sound pass
};

}  // namespace vx
