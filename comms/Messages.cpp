/*
 * Writes, addresses and shows the messages kept as records in one shared file. Sending and
 * replying both end in one editor routine, which appends a record only after the text is entered
 * and the question answered. Reading mail and the login mail walk the file from its first record,
 * skip what does not concern the player and hand the rest to one show-and-answer loop. A reply can
 * be written from inside that loop, so the file may grow while it is being read. Recipient numbers
 * carry the addressing: 0 is everybody, up to kMaxPlayers a player, above that a team.
 */
#include "comms/Messages.h"

#include <string>
#include <string_view>

#include "data/AuxFiles.h"
#include "data/Files.h"
#include "data/RecordHelpers.h"
#include "data/Save.h"
#include "door/TextUtil.h"
#include "game/CombatCommon.h"

namespace vx {
namespace {

constexpr int kHeadingColour = 11;
constexpr int kExplainColour = 2;
constexpr int kAnswerColour = 15;
constexpr int kEditorColour = 14;
constexpr int kFromColour = 13;
constexpr int kToColour = 10;
constexpr int kReadCountColour = 7;
constexpr int kRefusalColour = 12;
constexpr int kSentColour = 13;

constexpr int kCarriageReturn = 13;

// Keys outside a to z, such as Enter and the slash, pass through unchanged.
int upperKey(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// Message line editing keeps ";" in the text: splitting a line into typed-ahead
// answers is off while the lines are read, and on again on every way out.
class NoTypeAheadSplit {
 public:
  // The destructor sets the switch to true rather than to its earlier value, so two of these must
  // not be nested.
  explicit NoTypeAheadSplit(DoorState& state) : state_(state) { state_.typeAheadAllowed = false; }
  ~NoTypeAheadSplit() { state_.typeAheadAllowed = true; }
  NoTypeAheadSplit(const NoTypeAheadSplit&) = delete;
  NoTypeAheadSplit& operator=(const NoTypeAheadSplit&) = delete;

 private:
  DoorState& state_;
};

// The board's file exists once anybody starts writing, even when nothing is sent.
void ensureMessagesFile(GameContext& ctx) {
  FileSystem& fs = ctx.files.fs();
  // An existing board is left alone; only a missing one is created, with no records in it.
  if (!fs.exists(kMessagesFile)) replaceFileWhole(fs, ctx.files.fault(), kMessagesFile, {});
}

// The editor, the question and the sending, from the empty line before the editor's
// heading on.
void composeAndSend(GameContext& ctx, int recipient) {
  DoorConsole& d = ctx.door;
  d.doorSetColor(kEditorColour);
  MessageRecord m;
  d.doorWriteLine();
  d.doorWriteLine("Type message below: four lines max, a blank line quits");
  d.doorWriteLine(std::string(54, '-'));
  d.doorSetColor(kAnswerColour);
  {
    // The inner block ends this guard before the Y/N question, so answers there can be split
    // again.
    NoTypeAheadSplit editing(d.state());
    for (int i = 1; i <= kMessageLines; ++i) {
      const std::string line = d.doorReadField(kMessageLineLength, false);
      m.lines[i].set(line);
      // The blank line is stored before the loop ends, so an empty first line marks a message
      // without text.
      if (line.empty()) break;
    }
  }
  d.doorWriteLine();

  // Without a first line the question is never asked and this default leads straight to the abort.
  std::string answer = "N";
  if (!m.lines[1].str().empty()) {
    d.doorSetColor(kExplainColour);
    d.doorWrite("Send this message (Y/N) ? ");
    d.doorSetColor(kAnswerColour);
    answer = upperText(d.doorReadLine());
    normalColour(d);
  }
  // Only N, in either case, stops the message; any other answer, a bare Enter included, sends it.
  if (answer == "N") {
    d.doorSetColor(kRefusalColour);
    d.doorWriteLine("<Abort>");
    normalColour(d);
    return;
  }
  d.doorSetColor(kSentColour);
  d.doorWriteLine("Message sent.");
  normalColour(d);
  const DateTime today = ctx.clock.now();
  m.toPlayer = static_cast<int16_t>(recipient);
  m.fromPlayer = static_cast<int16_t>(ctx.session.currentPlayer);
  // loginMail raises this count at each showing, so a message starts at 0.
  m.readFlag = 0;
  m.year = static_cast<int16_t>(today.year);
  m.month = static_cast<int16_t>(today.month);
  m.day = static_cast<int16_t>(today.day);
  appendMessage(ctx.files.fs(), ctx.files.fault(), m);
}

void showMessage(GameContext& ctx, const MessageRecord& m) {
  DoorConsole& d = ctx.door;
  const Universe& u = ctx.universe;
  d.doorWriteLine();
  d.doorSetColor(kFromColour);
  d.doorWriteLine("From: " + ownerName(u, m.fromPlayer));
  d.doorSetColor(kToColour);
  // 0 is no player or team, so it gets its own text instead of a name lookup.
  d.doorWriteLine(m.toPlayer == 0 ? std::string("  To: All") : "  To: " + ownerName(u, m.toPlayer));
  d.doorSetColor(kReadCountColour);
  d.doorWriteLine("Read: " + d.intText(m.readFlag));
  d.doorSetColor(kEditorColour);
  d.doorWriteLine(std::string(74, '-'));
  d.doorSetColor(kAnswerColour);
  for (int i = 1; i <= kMessageLines; ++i)
    if (!m.lines[i].str().empty()) d.doorWriteLine(m.lines[i].str());
  normalColour(d);
  d.doorWriteLine();
}

// 'C' (Enter too), 'R', 'A' or '/'; other keys are not taken.
int askWhatNext(DoorConsole& d) {
  d.doorSetColor(kExplainColour);
  d.doorWrite("[C]ontinue, [R]eply, [A]bort read, [/] Reread (ENTER=Continue) ? ");
  d.doorSetColor(kAnswerColour);
  int choice = 0;
  // An unknown key prints nothing and the loop simply waits for the next one.
  while (choice == 0) {
    const int key = upperKey(d.doorGetKey());
    if (key == kCarriageReturn || key == 'C') {
      choice = 'C';
      d.doorWriteLine("Continue");
    } else if (key == 'R') {
      choice = 'R';
      d.doorWriteLine("Reply");
    } else if (key == 'A') {
      choice = 'A';
      d.doorWriteLine("Abort");
    } else if (key == '/') {
      choice = '/';
      d.doorWriteLine("Reread");
    }
  }
  normalColour(d);
  return choice;
}

// Shows the message until the reader goes on; false when he aborts the reading.
bool showAndAnswer(GameContext& ctx, const MessageRecord& m) {
  // After a reply or a reread the loop comes round and shows the same message again; only Continue
  // and Abort leave it. The result tells the caller whether to go on to the next record.
  for (;;) {
    showMessage(ctx, m);
    const int choice = askWhatNext(ctx.door);
    if (choice == 'A') return false;
    if (choice == 'C') return true;
    if (choice == 'R') replyMessage(ctx, m.fromPlayer);
  }
}

}  // namespace

bool isAddressedTo(const Universe& u, const MessageRecord& m, int player) {
  if (m.toPlayer == player) return true;
  // A player on no team has no team mail (100 + 0 would be player 100's).
  const int team = teamOf(u, player);
  // With kMaxPlayers at 100, a member of team 3 also gets the mail addressed to 103.
  return team != 0 && m.toPlayer == kMaxPlayers + team;
}

int findRecipient(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const Universe& u = ctx.universe;
  const std::string line = d.doorReadLine();
  if (line.empty()) return 0;
  // Both sides are put in upper case and the text may stand anywhere in the name, so "da" finds
  // ADA.
  const std::string wanted = upperText(line);
  for (int p = 1; p <= kMaxPlayers; ++p) {
    const UserRecord& r = u.users[p];
    if (!r.active || upperText(r.alias.str()).find(wanted) == std::string::npos) continue;
    d.doorWrite(properCase(r.alias.str()) + " (Y/N) ? ");
    // Any answer but Y moves on to the next match, and once the players run out the teams are
    // offered.
    if (upperText(d.doorReadLine()) == "Y") return p;
  }
  for (int t = 1; t <= kMaxTeams; ++t) {
    const TeamRecord& team = u.teams[t];
    if (team.memberCount == 0 || upperText(team.name.str()).find(wanted) == std::string::npos) continue;
    d.doorWrite("TEAM: " + properCase(team.name.str()) + " (Y/N) ? ");
    // The offset keeps team numbers apart from player numbers and must match the one in
    // isAddressedTo.
    if (upperText(d.doorReadLine()) == "Y") return kMaxPlayers + t;
  }
  d.doorWriteLine("NOT FOUND");
  return 0;
}

void sendMessage(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  d.doorSetColor(kHeadingColour);
  d.doorWriteLine("<Send Message>");
  d.doorSetColor(kExplainColour);
  d.doorWriteLine();
  ensureMessagesFile(ctx);
  d.doorSetColor(kExplainColour);
  d.doorWrite("Send message to <User/Team Search String> or <0> for all ? ");
  d.doorSetColor(kAnswerColour);
  const int recipient = findRecipient(ctx);
  composeAndSend(ctx, recipient);
}

void replyMessage(GameContext& ctx, int recipient) {
  DoorConsole& d = ctx.door;
  d.doorSetColor(kHeadingColour);
  d.doorWriteLine("<Send Reply>");
  d.doorSetColor(kExplainColour);
  d.doorWriteLine();
  ensureMessagesFile(ctx);
  d.doorSetColor(kFromColour);
  d.doorWriteLine("From: " + ownerName(ctx.universe, ctx.session.currentPlayer));
  d.doorSetColor(kToColour);
  d.doorWriteLine("  To: " + ownerName(ctx.universe, recipient));
  d.doorSetColor(kEditorColour);
  // Keys the caller typed while the message was shown must not become its text.
  ctx.clock.pauseMs(100);
  // The purge follows the pause so that keys arriving during those 100 ms are dropped too. It is
  // skipped in local mode or when there is no serial object.
  if (!d.state().localMode && d.serial()) d.serial()->purgeInput();
  composeAndSend(ctx, recipient);
}

void readMail(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  d.doorSetColor(kHeadingColour);
  d.doorWriteLine("<Read Mail>");
  d.doorWriteLine();
  normalColour(d);
  // Tested before the file is opened. A board that exists but holds nothing for this player gets
  // the other text, at the end.
  if (!ctx.files.fs().exists(kMessagesFile)) {
    d.doorSetColor(kRefusalColour);
    d.doorWriteLine("No messages present.");
    normalColour(d);
    return;
  }
  const int me = ctx.session.currentPlayer;
  RecordFile<MessageRecord> file(ctx.files.fs(), ctx.files.fault(), kMessagesFile);
  file.raw().open(false);  // reading never changes a message
  bool shown = false;
  // The count is taken afresh at each record, so a reply written meanwhile is met too.
  for (int n = 0; n < file.count(); ++n) {
    const MessageRecord m = file.read(n);
    // Messages the player wrote himself are listed too, which loginMail does not do unless they
    // are also addressed to him.
    if (m.toPlayer != 0 && !isAddressedTo(ctx.universe, m, me) && m.fromPlayer != me) continue;
    shown = true;
    if (!showAndAnswer(ctx, m)) break;
  }
  if (!shown) d.doorWriteLine("No messages.");
}

void loginMail(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  normalColour(d);
  if (!ctx.files.fs().exists(kMessagesFile)) return;
  const int me = ctx.session.currentPlayer;
  RecordFile<MessageRecord> file(ctx.files.fs(), ctx.files.fault(), kMessagesFile);
  // Opened with the default mode, unlike in readMail, because the raised count is written back.
  file.open();
  for (int n = 0; n < file.count(); ++n) {
    MessageRecord m = file.read(n);
    if (m.toPlayer != 0 && !isAddressedTo(ctx.universe, m, me)) continue;
    m.readFlag = satAdd16(m.readFlag, 1);
    // Written once per record and outside the show loop, so rereading a message does not count
    // again. The copy shown already has the new count: a message never shown before reads 1.
    // Records after an Abort stay uncounted.
    file.write(n, m);
    if (!showAndAnswer(ctx, m)) break;
  }
}

}  // namespace vx
