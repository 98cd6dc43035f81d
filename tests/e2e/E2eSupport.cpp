/*
 * Prepares a run of the game for a test: the text of its control file, the text of its drop file,
 * and the process itself, started in the test's directory.
 */
#include "tests/e2e/E2eSupport.h"

#include <sstream>

namespace vx::test {

namespace {
// Leading spaces are skipped and the next space ends the word, so "  stdio x" gives "STDIO"; a
// blank line gives "".
std::string firstWordUpper(const std::string& line) {
  std::string word;
  for (char c : line) {
    if (c == ' ') {
      if (!word.empty()) break;
      continue;
    }
    word.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
  }
  return word;
}
}  // namespace

std::string controlFile(const std::vector<std::string>& keys) {
  TempDir shipped;
  shipped.seedDefaults();
  std::istringstream in(shipped.read("VEXION.CTL"));
  std::string out, line;
  while (std::getline(in, line)) {
    bool replaced = false;
    // Only first words are compared, so "COMDEVICE 1 x" drops each shipped COMDEVICE line,
    // whatever its number.
    for (const auto& key : keys)
      if (!line.empty() && line[0] != ';' && firstWordUpper(line) == firstWordUpper(key)) replaced = true;
    if (!replaced) out += line + "\n";
  }
  for (const auto& key : keys) out += key + "\n";
  return out;
}

std::string dorInfo(const std::string& first, const std::string& last, int graphics, int minutes) {
  return "THE COPPER KETTLE\r\nORRIN\r\nTALBY\r\nCOM1\r\n9600 BAUD,N,8,1\r\n0\r\n" + first + "\r\n" + last +
         "\r\nSPRINGFIELD\r\n" + std::to_string(graphics) + "\r\n50\r\n" + std::to_string(minutes) + "\r\n";
}

std::unique_ptr<PtyProcess> startVexion(const TempDir& dir, const std::vector<std::string>& args,
                                        std::vector<std::string> env) {
  std::vector<std::string> argv{binPath("vexion")};
  argv.insert(argv.end(), args.begin(), args.end());
  SpawnOptions options;
  options.cwd = dir.path();
  options.env = std::move(env);
  return std::make_unique<PtyProcess>(argv, options);
}

}  // namespace vx::test
