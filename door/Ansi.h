// The local ANSI interpreter: writes a character stream to the local text screen and
// acts on the ANSI escape sequences in it (cursor, colours, clearing) and on ANSI music.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/KeySource.h"
#include "platform/TextScreen.h"
#include "platform/ToneSink.h"

namespace vx {

class AnsiInterpreter {
 public:
  // stopKeys: a local key waiting there stops a tune (may be null).
  AnsiInterpreter(TextScreen& screen, ToneSink& tones, KeySource* stopKeys);
  ~AnsiInterpreter();
  AnsiInterpreter(const AnsiInterpreter&) = delete;
  AnsiInterpreter& operator=(const AnsiInterpreter&) = delete;

  void ansiInit();
  void ansiPut(uint8_t ch);
  void ansiPlay(std::string_view tune);

 private:
  struct State;

  void execute(uint8_t final);
  void cursorMove(uint8_t final);
  void cursorTo();
  void attributes();
  void playNote(int tableIndex, double sounding, double full);

  TextScreen& screen_;
  ToneSink& tones_;
  KeySource* stopKeys_;
  std::unique_ptr<State> state_;
};

}  // namespace vx
