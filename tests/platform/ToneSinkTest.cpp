#include <gtest/gtest.h>

#include "platform/posix/ToneSinks.h"
#include "tests/support/Fakes.h"
#include "tests/support/Pty.h"

namespace vx {
namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}

TEST(WavToneSink, WritesAnEightKilohertzSquareWaveAndFixesTheHeaderOnClose) {
  test::TempDir dir;
  test::FakeClock clock;
  {
    WavToneSink wav(dir.file("tune.wav"), &clock);
    ASSERT_TRUE(wav.isOpen());
    wav.start(1000);
    wav.waitMs(10);
    wav.stop();
    wav.waitMs(5);
    wav.start(4000);  // half the sample rate and above cannot be drawn: silence
    wav.waitMs(1);
  }
  const std::string header(
      "RIFF\xA4\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1F\x00\x00\x40\x1F\x00\x00"
      "\x01\x00\x08\x00" "data\x80\x00\x00\x00",
      44);
  const std::string samples = repeat("\xC0\xC0\xC0\xC0\x40\x40\x40\x40", 10) + repeat("\x80", 48);
  EXPECT_EQ(dir.read("tune.wav"), header + samples);
  EXPECT_EQ(clock.pausedMs(), 16);
}

TEST(WavToneSink, AToneKeepsItsPhaseAcrossWaits) {
  test::TempDir dir;
  WavToneSink wav(dir.file("a.wav"));
  wav.start(2000);  // four samples a cycle
  wav.waitMs(0);
  wav.start(2000);
  wav.close();
  wav.waitMs(1);  // after close nothing more is written
  EXPECT_EQ(dir.read("a.wav").size(), 44u);

  WavToneSink again(dir.file("b.wav"));
  again.start(2000);
  for (int i = 0; i < 3; ++i) {
    again.waitMs(1);
    again.start(2000);  // the same tone again goes on where it was
  }
  again.close();
  EXPECT_EQ(dir.read("b.wav").substr(44), repeat("\xC0\xC0\x40\x40", 6));
}

TEST(MakeToneSink, ChoosesByTheSoundSetting) {
  test::TempDir dir;
  test::FakeClock clock;
  const std::string path = dir.file("out.wav");
  auto wav = makeToneSink("wav:" + path, clock);
  EXPECT_NE(dynamic_cast<WavToneSink*>(wav.get()), nullptr);
  EXPECT_TRUE(dir.exists("out.wav"));
  for (const char* choice : {"off", "", "bogus", "wav:", "wav:/no/such/dir/x.wav"}) {
    auto sink = makeToneSink(choice, clock);
    EXPECT_NE(dynamic_cast<SilentToneSink*>(sink.get()), nullptr) << choice;
  }
  auto speaker = makeToneSink("speaker", clock);
  ASSERT_NE(dynamic_cast<SpeakerToneSink*>(speaker.get()), nullptr);
  // Wherever there is no speaker to use, it stays silent but keeps the time.
  speaker->start(440);
  speaker->waitMs(7);
  speaker->stop();
  EXPECT_EQ(clock.pausedMs(), 7);
}

}  // namespace
}  // namespace vx
