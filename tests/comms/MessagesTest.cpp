// The message board: writing to everybody, a player or a team, the editor's limits and
// the question, replies, reading mail and the new mail at login, with MESSAGES.VX
// checked byte for byte.
#include <gtest/gtest.h>

#include "comms/Messages.h"
#include "data/AuxFiles.h"
#include "data/Files.h"
#include "tests/comms/CommsTestSupport.h"

namespace vx::test {
namespace {

// Runs the message board with scripted keystrokes and compares the screen text and the stored
// records with what is expected. Keys are queued first, then sendMessage, readMail or loginMail
// runs on a context built from the fixture, taking its answers from that queue. Tests of writing
// go through sendAs, while tests of reading put records straight into the file with post and read
// them back with board. The screen output keeps growing during a test, so mark() sets the point
// from which textSinceMark() reports.
const std::string kDashes54(54, '-');
const std::string kDashes74(74, '-');

// One message record as the file holds it (date 22 Dec 2026, the fixture's today).
std::vector<uint8_t> messageBytes(const std::vector<std::string>& lines, int to, int from, int readFlag) {
  // The four text slots of 81 bytes fill bytes 0 to 323, and six two-byte words follow at 324 to
  // 334, which makes 336.
  std::vector<uint8_t> b(336, 0);
  // Line i starts at 81 * i, so the second line is at byte 81. Slots without a line stay zero.
  for (size_t i = 0; i < lines.size(); ++i) putCounted(b, 81 * i, lines[i]);
  putWord(b, 324, to);
  putWord(b, 326, from);
  putWord(b, 328, readFlag);
  putWord(b, 330, 2026);
  putWord(b, 332, 12);
  putWord(b, 334, 22);
  return b;
}

// The text goes into lines[1], the first line, because the record counts its lines from 1 while
// messageBytes takes a vector counted from 0. The date equals the one in messageBytes, so a posted
// record can be compared with those bytes.
MessageRecord message(const std::string& text, int to, int from, int readFlag = 0) {
  MessageRecord m;
  m.lines[1].set(text);
  m.toPlayer = static_cast<int16_t>(to);
  m.fromPlayer = static_cast<int16_t>(from);
  m.readFlag = static_cast<int16_t>(readFlag);
  m.year = 2026;
  m.month = 12;
  m.day = 22;
  return m;
}

// Players 2 and 3 share the letters "BOB" in their names, which gives the recipient search more
// than one hit. Player 1, Ada, is the caller in every test here.
class MessagesTest : public CommsTest {
 protected:
  void SetUp() override {
    addPlayer(1, "ADA REAL", "ADA");
    addPlayer(2, "BOB REAL", "BOB SMITH");
    addPlayer(3, "CARL REAL", "BOBBY");
    enter(1);
  }
  // Bypasses the editor, so a test can choose any sender, recipient and read count, including mail
  // that Ada neither wrote nor may see.
  void post(const MessageRecord& m) { appendMessage(fs, files.fault(), m); }
  std::vector<MessageRecord> board() { return readMessages(fs, files.fault()); }
  void sendAs(const std::string& keys) {
    send(keys);
    GameContext c = ctx();
    // The keys must already be queued here, as the prompts inside sendMessage consume them.
    EXPECT_EQ(-1, run([&] { sendMessage(c); }));
  }
};

TEST_F(MessagesTest, MessageToEverybodyIsAppendedWithItsLinesSemicolonsKept) {
  // The first return leaves the recipient blank, which means everybody. Two text lines follow, the
  // lone return ends the editor and Y answers the question.
  sendAs("\rHello all\rSecond; with a semicolon\r\rY\r");
  EXPECT_EQ("<Send Message>\n\nSend message to <User/Team Search String> or <0> for all ? \n"
            "\nType message below: four lines max, a blank line quits\n" + kDashes54 +
                "\nHello all\nSecond; with a semicolon\n\n\nSend this message (Y/N) ? Y\nMessage sent.\n",
            text());
  // Recipient 0 stands for everybody and 1 is Ada. The semicolon is stored as text, while at the
  // recipient prompt it would split the input.
  EXPECT_EQ(messageBytes({"Hello all", "Second; with a semicolon"}, 0, 1, 0), fileBytes("MESSAGES.VX"));
  // The editor must leave typing ahead switched on and nothing waiting, or the next prompt would
  // behave differently.
  EXPECT_TRUE(state.typeAheadAllowed);
  EXPECT_EQ("", state.typeAhead);
}

TEST_F(MessagesTest, HeadingsAndEditorAreInTheirColours) {
  sendAs("\rHi\r\rY\r");
  // 11 heading, 2 explanation, 15 answer, 14 editor, 13 sent, 7 normal.
  EXPECT_NE(std::string::npos, raw().find("\x1b[1;36m<Send Message>"));
  // A colour below 8 gives "0;" and the plain colour, so 2 becomes 0;32. From 8 up it gives "1;"
  // and the colour less 8, so 11 becomes bright 3, sent as 1;36.
  EXPECT_NE(std::string::npos, raw().find("\x1b[0;32mSend message to"));
  // The colour is set before the line break, so the code stands in front of \r\n and not in front
  // of the words.
  EXPECT_NE(std::string::npos, raw().find("\x1b[1;33m\r\nType message below"));
  EXPECT_NE(std::string::npos, raw().find("\x1b[1;35mMessage sent.\r\n\x1b[0;37m"));
}

TEST_F(MessagesTest, FourLinesAtMostEachCutAt72) {
  // With 300 characters against a limit of 72, the other 228 must be dropped and not carried over
  // into the second line, which has to be "b".
  const std::string longLine(300, 'x');
  // The fifth line answers the question: "N" aborts.
  sendAs("\r" + longLine + "\rb\rc\rd\rN\r");
  // The fourth line ends the editor by itself, so one empty line stands before the question. After
  // a blank closing line there are two, as in the first test.
  EXPECT_NE(std::string::npos, text().find("\n" + std::string(72, 'x') + "\nb\nc\nd\n\nSend this message (Y/N) ? N\n<Abort>\n"));
  EXPECT_EQ(std::vector<uint8_t>{}, fileBytes("MESSAGES.VX"));  // created, nothing written
}

TEST_F(MessagesTest, OnlyNAbortsAnEmptyMessageAbortsWithoutTheQuestion) {
  // An empty answer counts as yes, and so does " N", because its first character is a blank and
  // not the letter.
  struct Case {
    std::string answer;
    bool sent;
  } cases[] = {{"", true}, {"Y", true}, {"yes", true}, {"x", true}, {"n", false}, {"N", false}, {" N", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("answer '" + c.answer + "'");
    // Each case starts without the file, so the board size is 0 or 1 for that answer alone.
    fs.remove("MESSAGES.VX");
    mark();
    sendAs("\rline\r\r" + c.answer + "\r");
    EXPECT_EQ(c.sent ? 1u : 0u, board().size());
    EXPECT_NE(std::string::npos, textSinceMark().find(c.sent ? "Message sent." : "<Abort>"));
  }
  fs.remove("MESSAGES.VX");
  mark();
  // One return for the recipient and one as the first text line: the message has no text, so the
  // question is skipped.
  sendAs("\r\r");
  EXPECT_EQ(std::string::npos, textSinceMark().find("Send this message"));
  EXPECT_NE(std::string::npos, textSinceMark().find(kDashes54 + "\n\n\n<Abort>\n"));
  // The file is created even though the message is dropped, so its existence does not show that
  // there is mail.
  EXPECT_TRUE(fs.exists("MESSAGES.VX"));
  EXPECT_TRUE(board().empty());
}

TEST_F(MessagesTest, SearchOffersPlayersThenTeams) {
  team(1, "Bobcats", "CATS", {2});
  // The search ignores case and offers Bob Smith, Bobby and then the team. N and n pass on to the
  // next name, and Y takes the team.
  sendAs("bob\rN\rn\rY\rto the cats\r\rY\r");
  EXPECT_NE(std::string::npos,
            text().find("for all ? bob\nBob Smith (Y/N) ? N\nBobby (Y/N) ? n\nTEAM: Bobcats (Y/N) ? Y\n\nType message"));
  ASSERT_EQ(1u, board().size());
  // Teams are stored as 100 plus their number, so team 1 is 101.
  EXPECT_EQ(101, board()[0].toPlayer);
}

TEST_F(MessagesTest, SearchTakesTheFirstPlayerAnsweredY) {
  // "BOBB" is in Bobby but not in Bob Smith, so one name is offered. After "hi" come the blank
  // line that ends the editor and an empty answer, which sends.
  sendAs("BOBB\ry\rhi\r\r\r");
  EXPECT_NE(std::string::npos, text().find("for all ? BOBB\nBobby (Y/N) ? y\n"));
  ASSERT_EQ(1u, board().size());
  EXPECT_EQ(3, board()[0].toPlayer);
}

TEST_F(MessagesTest, NoMatchGoesToEverybodyAfterNotFound) {
  universe.teams[2].name.set("Bobs free slot");  // not in use: never offered
  // The reply is searched for as text, so "-1" and "70000" are names nobody has rather than
  // numbers out of range. "0" also passes through NOT FOUND before the message goes to everybody.
  for (const std::string& search : std::vector<std::string>{"0", "zzz", "-1", "70000", std::string(300, 'q')}) {
    SCOPED_TRACE(search);
    fs.remove("MESSAGES.VX");
    mark();
    sendAs(search + "\rhi\r\rY\r");
    EXPECT_NE(std::string::npos, textSinceMark().find("NOT FOUND\n"));
    EXPECT_EQ(std::string::npos, textSinceMark().find("TEAM:"));
    ASSERT_EQ(1u, board().size());
    EXPECT_EQ(0, board()[0].toPlayer);
  }
}

TEST_F(MessagesTest, ASemicolonInTheSearchTypesAheadIntoTheEditor) {
  // The recipient line is ordinary line input: what follows ";" answers the next prompt.
  sendAs("zzz;hi there\r\rY\r");
  ASSERT_EQ(1u, board().size());
  EXPECT_EQ(0, board()[0].toPlayer);
  EXPECT_EQ("hi there", board()[0].lines[1].str());
  // The typed-ahead text is used up by the first line and must not appear again in the second.
  EXPECT_EQ("", board()[0].lines[2].str());
}

TEST_F(MessagesTest, EmptySearchSendsToEverybodyWithoutNotFound) {
  // A blank recipient skips the search, so the outcome is the same as for an unmatched name but
  // without the notice.
  sendAs("\rhi\r\rY\r");
  EXPECT_EQ(std::string::npos, text().find("NOT FOUND"));
}

TEST_F(MessagesTest, MessagesAreAddressedToThePlayerAndHisTeam) {
  // Ada and Bob are both on team 3, whose mail code is 103.
  team(3, "Owls", "X", {1, 2});
  EXPECT_TRUE(isAddressedTo(universe, message("", 1, 2), 1));
  EXPECT_TRUE(isAddressedTo(universe, message("", 103, 2), 1));
  // Mail to everybody does not count as addressed to a player. The reading functions show it too,
  // so they have to test for recipient 0 separately.
  EXPECT_FALSE(isAddressedTo(universe, message("", 0, 2), 1));
  EXPECT_FALSE(isAddressedTo(universe, message("", 104, 2), 1));
  // Having written a message does not make the writer its addressee.
  EXPECT_FALSE(isAddressedTo(universe, message("", 2, 1), 1));
  // Player 3 is on no team: mail to code 100 (player 100) is not his.
  EXPECT_FALSE(isAddressedTo(universe, message("", 100, 2), 3));
}

TEST_F(MessagesTest, ReadMailShowsMessagesToAllToHimToHisTeamAndHisOwn) {
  team(1, "Owls", "X", {1});
  // The arguments are text, recipient, sender and read count. Four of the six concern Ada: to all,
  // to her, from her and to her team 1. The ones to Carl from Bob and to team 2 must not appear.
  post(message("to all", 0, 2));
  post(message("to ada", 1, 2, 2));
  post(message("to carl", 3, 2));
  post(message("from ada", 3, 1, 1));
  post(message("to owls", 101, 2));
  post(message("to team two", 102, 2));
  // Enter and C in either case go on to the next message, and the prompt answers "Continue" for
  // each.
  send("\rC\rc\r");
  GameContext c = ctx();
  EXPECT_EQ(-1, run([&] { readMail(c); }));
  const std::string prompt = "[C]ontinue, [R]eply, [A]bort read, [/] Reread (ENTER=Continue) ? ";
  EXPECT_EQ("<Read Mail>\n\n"
            "\nFrom: Bob Smith\n  To: All\nRead: 0\n" + kDashes74 + "\nto all\n\n" + prompt + "Continue\n"
            "\nFrom: Bob Smith\n  To: Ada\nRead: 2\n" + kDashes74 + "\nto ada\n\n" + prompt + "Continue\n"
            "\nFrom: Ada\n  To: Bobby\nRead: 1\n" + kDashes74 + "\nfrom ada\n\n" + prompt + "Continue\n"
            "\nFrom: Bob Smith\n  To: Owls\nRead: 0\n" + kDashes74 + "\nto owls\n\n" + prompt + "Continue\n",
            text());
  // Reading never changes a message.
  EXPECT_EQ(0, board()[0].readFlag);
  // The counts 0 and 2 are as posted. Raising them is the work of loginMail alone, so readMail may
  // be used at will without changing the file.
  EXPECT_EQ(2, board()[1].readFlag);
}

TEST_F(MessagesTest, ReadMailKeysRereadAbortAndIgnoreOthers) {
  post(message("first", 0, 2));
  post(message("second", 0, 2));
  // The keys x, q and 9 are ignored at the prompt, / shows the first message again and a leaves
  // before the second is reached.
  send("xq9/a");
  GameContext c = ctx();
  EXPECT_EQ(-1, run([&] { readMail(c); }));
  const std::string t = text();
  EXPECT_NE(std::string::npos, t.find("? Reread\n\nFrom: Bob Smith"));
  EXPECT_NE(std::string::npos, t.find("? Abort\n"));
  EXPECT_EQ(std::string::npos, t.find("second"));
  // That notice is for a run in which nothing was shown, so leaving early must not bring it up.
  EXPECT_EQ(std::string::npos, t.find("No messages."));
}

TEST_F(MessagesTest, ReadMailWithoutFileOrWithoutMessages) {
  GameContext c = ctx();
  EXPECT_EQ(-1, run([&] { readMail(c); }));
  EXPECT_EQ("<Read Mail>\n\nNo messages present.\n", text());
  EXPECT_NE(std::string::npos, raw().find("\x1b[1;31mNo messages present."));
  // This creates the file with mail for somebody else, which changes the wording from "No messages
  // present." to "No messages."
  post(message("to carl", 3, 2));
  mark();
  EXPECT_EQ(-1, run([&] { readMail(c); }));
  EXPECT_EQ("<Read Mail>\n\nNo messages.\n", textSinceMark());
}

TEST_F(MessagesTest, ReplyGoesToTheWriterDropsTypedAheadKeysAndTheMessageIsShownAgain) {
  team(1, "Owls", "X", {1, 2});
  // The message is addressed to the team, but the reply must go to Bob, who wrote it, and not to
  // code 101.
  post(message("to owls", 101, 2));
  // The purge counter and the paused time are noted first, because the test checks how much they
  // grow.
  const int purges = line.inputPurges;
  const int64_t before = clock.pausedMs();
  send("R");
  // The reply purges waiting input, so keys queued together with R would be lost. They are
  // released only once the editor's heading has appeared.
  after("Type message below", "Thanks; see you\r\r\r");
  // Go on after the message shown again, and after Ada's reply, which readMail lists
  // as her own message at the end of the file.
  after("Message sent.", "CC");
  GameContext c = ctx();
  EXPECT_EQ(-1, run([&] { readMail(c); })) << text();
  EXPECT_NE(std::string::npos,
            text().find("? Reply\n<Send Reply>\n\nFrom: Ada\n  To: Bob Smith\n\nType message below: four lines max, "
                        "a blank line quits\n" + kDashes54 + "\nThanks; see you\n\n\nSend this message (Y/N) ? \n"
                        "Message sent.\n\nFrom: Bob Smith\n  To: Owls\n"));
  EXPECT_EQ(purges + 1, line.inputPurges);
  EXPECT_GE(clock.pausedMs() - before, 100);
  ASSERT_EQ(2u, board().size());
  const std::vector<uint8_t> bytes = fileBytes("MESSAGES.VX");
  ASSERT_EQ(672u, bytes.size());
  // The second record starts at byte 336 and is addressed to player 2, from player 1, with a read
  // count of 0.
  EXPECT_EQ(messageBytes({"Thanks; see you"}, 2, 1, 0), std::vector<uint8_t>(bytes.begin() + 336, bytes.end()));
  // The reply is appended while readMail is still going through the file, and the same run reaches
  // it.
  EXPECT_NE(std::string::npos, text().find("\nFrom: Ada\n  To: Bob Smith\nRead: 0\n" + kDashes74 + "\nThanks; see you\n"));
}

TEST_F(MessagesTest, LoginMailCountsEachShowingAndSkipsHisMessagesToOthers) {
  team(1, "Owls", "X", {1});
  post(message("to all", 0, 2));
  post(message("to ada", 1, 2));
  post(message("from ada", 3, 1));
  post(message("to owls", 101, 2));
  post(message("to carl", 3, 2));
  // Three of the five messages are shown, so three returns are enough.
  send("\r\r\r");
  GameContext c = ctx();
  EXPECT_EQ(-1, run([&] { loginMail(c); }));
  const std::string t = text();
  EXPECT_EQ(std::string::npos, t.find("<Read Mail>"));
  // Posted with a count of 0 but shown with 1: the count goes up before the message is displayed.
  EXPECT_NE(std::string::npos, t.find("\nFrom: Bob Smith\n  To: All\nRead: 1\n"));
  EXPECT_NE(std::string::npos, t.find("\nFrom: Bob Smith\n  To: Ada\nRead: 1\n"));
  EXPECT_NE(std::string::npos, t.find("\nFrom: Bob Smith\n  To: Owls\nRead: 1\n"));
  // Unlike readMail, the login leaves out what Ada wrote to others, and that record's count stays
  // 0.
  EXPECT_EQ(std::string::npos, t.find("from ada"));
  std::vector<MessageRecord> m = board();
  EXPECT_EQ(1, m[0].readFlag);
  EXPECT_EQ(1, m[1].readFlag);
  EXPECT_EQ(0, m[2].readFlag);
  EXPECT_EQ(1, m[3].readFlag);
  EXPECT_EQ(0, m[4].readFlag);
  const std::vector<uint8_t> bytes = fileBytes("MESSAGES.VX");
  ASSERT_EQ(5u * 336, bytes.size());
  // The record is rewritten in place: only the read count differs from what was posted, and the
  // file still holds five records.
  EXPECT_EQ(messageBytes({"to all"}, 0, 2, 1), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 336));

  // The next login shows them again, counted once more; "A" stops at once.
  mark();
  send("A");
  EXPECT_EQ(-1, run([&] { loginMail(c); }));
  EXPECT_NE(std::string::npos, textSinceMark().find("Read: 2\n"));
  EXPECT_EQ(std::string::npos, textSinceMark().find("to ada"));
  // The first message had already been counted when A was pressed, so it stands at 2, while the
  // second was not reached and stays at 1.
  EXPECT_EQ(2, board()[0].readFlag);
  EXPECT_EQ(1, board()[1].readFlag);
}

TEST_F(MessagesTest, LoginMailIsSilentWithoutFileOrWithoutMail) {
  GameContext c = ctx();
  EXPECT_EQ(-1, run([&] { loginMail(c); }));
  post(message("to carl", 3, 2));
  EXPECT_EQ(-1, run([&] { loginMail(c); }));
  // Both cases must print nothing at all, where readMail would give a heading and a notice.
  EXPECT_EQ("", text());
}

TEST_F(MessagesTest, ALoginMailRereadDoesNotCountAgain) {
  post(message("to ada", 1, 2));
  // Two rereads and a return give three showings of one message, each with "Read: 1".
  send("//\r");
  GameContext c = ctx();
  EXPECT_EQ(-1, run([&] { loginMail(c); }));
  EXPECT_EQ(1, board()[0].readFlag);
  size_t shown = 0;
  // The search resumes one character after the last hit. Starting at the hit itself would find it
  // again without end.
  for (size_t at = text().find("Read: 1"); at != std::string::npos; at = text().find("Read: 1", at + 1)) ++shown;
  EXPECT_EQ(3u, shown);
}

}  // namespace
}  // namespace vx::test
