// The smaller files: the text log, the players' news, the message board's trim, the
// vaults, the trivia lines and whole text files the game writes for the sysop. None of
// them is held in memory. Text the game writes ends its lines with CR LF; text it reads
// may end them with LF or CR LF.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "data/Files.h"
#include "data/Real48.h"
#include "data/Records.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace vx {

inline constexpr const char* kLogTempFile = "Log.bak";
inline constexpr const char* kNewsTempFile = "USERNEWS.BAK";
inline constexpr const char* kMessagesTempFile = "messages.bak";
inline constexpr int kLogLinesKept = 75;
inline constexpr int kNewsTextLength = 79;

// The lines of a text, without their line ends (LF or CR LF); a last line without a
// line end counts.
std::vector<std::string> splitTextLines(std::string_view text);

// ---- LOG.VX -----------------------------------------------------------------------------

// Creates LOG.VX holding one empty line when it is absent; an existing log that cannot
// be opened is an error.
void openLog(FileSystem& fs, DataFault& fault);
// Appends the text and a line end.
void logLine(FileSystem& fs, DataFault& fault, std::string_view text);
inline void logLine(DataFiles& files, std::string_view text) { logLine(files.fs(), files.fault(), text); }
// Keeps the last 75 lines: they are copied to "Log.bak", which then replaces LOG.VX.
void trimLog(FileSystem& fs, DataFault& fault);

// ---- USERNEWS.VX ------------------------------------------------------------------------

// Appends a news line for the player (cut to 79 characters); nothing for players above
// 96, the computer-run powers.
void newsLine(DataFiles& files, int player, std::string_view text);
// Rewrites the news file through "USERNEWS.BAK": a header (0, empty text) and, in order,
// the news of players 1..99. The file is reopened for the run.
void trimNews(DataFiles& files);

// ---- MESSAGES.VX ------------------------------------------------------------------------

// The messages in order of writing; none when the file does not exist yet.
std::vector<MessageRecord> readMessages(FileSystem& fs, DataFault& fault);
// Appends a message, creating MESSAGES.VX with it when the file does not exist yet.
// Returns its record number.
int appendMessage(FileSystem& fs, DataFault& fault, const MessageRecord& m);
// Rewrites message n (0..count-1) in place, one whole record (to mark it read).
void writeMessage(FileSystem& fs, DataFault& fault, int n, const MessageRecord& m);

// Days between the message's date and today on a 365-day calendar without leap days,
// taken as an unsigned 16-bit number (a date after today gives a large age). A message
// month outside 1..12 gives 65535, so such a message counts as old.
int messageAgeDays(const MessageRecord& m, const DateTime& today);
// Dropped by the daily trim: a personal message that was read, or one older than 3 days.
bool messageIsTrimmed(const MessageRecord& m, const DateTime& today);
// When MESSAGES.VX exists: the messages that stay are copied to "messages.bak", which
// then replaces it.
void trimMessages(FileSystem& fs, DataFault& fault, const DateTime& today);

// ---- VAULT.VX ---------------------------------------------------------------------------

inline constexpr int kReclaimedVault = 200;
inline constexpr int kGeneralTradingVault = 201;
inline constexpr int kSalvagedCabalVault = 202;
inline constexpr int kDonationsVault = 203;

// The value of a vault's contents at the general record's prices: credits, and each
// item count times its price (each product formed in 64 bits), summed in 6-byte reals.
// Turns and pulsar bombs are not counted.
Real vaultValue(const VaultRecord& v, const GeneralRecord& g);
// Reads vault n (1..255) and values it; 0 for another number.
Real vaultValue(DataFiles& files, const GeneralRecord& g, int vault);
// Empties vault n (1..255, not 200) into vault 200: every count is added there
// (saturating at the 32-bit limits) and cleared here, except pulsar bombs, which stay;
// the rent due is cleared in both. Writes 200, then n.
void reclaimVault(DataFiles& files, int vault);
// Adds count holds, or one device d (1..100), to vault n (1..255), saturating.
void vaultAddHolds(DataFiles& files, int vault, int count);
void vaultAddDevice(DataFiles& files, int vault, int device);

// ---- TRIVIA.VX and text files -----------------------------------------------------------

struct TriviaItem {
  std::string question;  // columns 1..59, trailing blanks dropped
  std::string answer;    // column 60 to the end of the line
};
TriviaItem triviaItem(std::string_view line);

// Writes a whole text file (the rankings, the maintenance report, the hall of fame)
// through a temporary file that replaces it once flushed.
void writeTextFile(FileSystem& fs, DataFault& fault, const std::string& name, std::string_view text);

}  // namespace vx
