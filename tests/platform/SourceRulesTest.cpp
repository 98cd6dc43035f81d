// The layering rule, checked on the source tree: below platform/posix/, programs/
// and tests/ nothing includes POSIX headers, and nothing ends the program, reads the
// environment, draws random numbers, reads the system clock or sleeps by itself -
// each has an interface in platform/ that tests can replace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace vx {
namespace {

namespace fs = std::filesystem;

// Blanks comments (and, with strings, the insides of string and character literals),
// keeping line breaks so line numbers stay right.
std::string stripCode(const std::string& text, bool strings) {
  // The result starts as a copy and characters are only overwritten with spaces, so each offset in
  // text is also valid in out. Scanning reads text alone, so what has been blanked cannot change
  // how the rest is split.
  std::string out = text;
  size_t i = 0;
  const size_t n = text.size();
  auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < n; ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  // Each branch steps over a whole comment or literal. That way "//" inside a string starts no
  // comment, and a quote inside a comment opens no string.
  while (i < n) {
    if (text.compare(i, 2, "//") == 0) {
      size_t end = text.find('\n', i);
      if (end == std::string::npos) end = n;
      blank(i, end);
      i = end;
    } else if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      // A comment that is never closed runs to the end of the text.
      end = end == std::string::npos ? n : end + 2;
      blank(i, end);
      i = end;
    } else if (text[i] == 'R' && i + 1 < n && text[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
      size_t open = text.find('(', i + 2);
      if (open == std::string::npos) break;
      // A raw string ends only at its own delimiter: for R"x(exit(0))x" the closing text is )x",
      // so the parentheses inside do not end it early.
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      size_t end = text.find(close, open);
      end = end == std::string::npos ? n : end + close.size();
      if (strings) blank(i + 2, end - 1);
      i = end;
    } else if (text[i] == '"' || (text[i] == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
      // (a quote after a hex digit is a digit separator: 1'000)
      const char quote = text[i];
      // A backslash skips two characters, so an escaped quote does not close the literal. The
      // newline test keeps an unpaired quote from swallowing the following lines. The double step
      // may carry k past the end, which is why blank() also checks against n.
      size_t k = i + 1;
      while (k < n && text[k] != quote && text[k] != '\n') k += text[k] == '\\' ? 2 : 1;
      if (strings) blank(i + 1, k);
      i = k + 1;
    } else {
      ++i;
    }
  }
  return out;
}

// The cast is needed because isalnum() is undefined for negative values, which a plain char can
// hold for bytes above 127.
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// One forbidden group of names with the two halves of its message. With call set, a name counts
// only before "(", so a variable called time is no offence; random_device is a type and counts
// wherever it appears.
struct Rule {
  std::vector<std::string> names;  // identifiers (or header names)
  bool call;                       // only when followed by "("
  const char* what;
  const char* instead;
};

// Compared with a "<" in front, so a project header of the same name in quotes does not match.
// Headers under sys/ are caught by their prefix instead.
const char* const kPosixHeaders[] = {"termios.h", "unistd.h", "fcntl.h", "poll.h", "dirent.h", "pty.h"};
const char* const kUseInterfaces =
    "the interfaces in platform/ (Clock, Waiter, KeySource, ToneSink, Line, LineProvider, FileLocator, Shell, "
    "Random, ExitStack); their POSIX implementations live in platform/posix/";

const std::vector<Rule>& callRules() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. No name stands in two rules, so one word gives at most one report.
  static const std::vector<Rule> rules = {
      {{"exit", "_exit", "_Exit", "quick_exit"}, true, "ends the program with exit()",
       "throw ProgramExit (programExit(code)); main runs the ExitStack"},
      {{"abort"}, true, "calls abort()", "throw ProgramExit or an exception; main reports run-time errors"},
      {{"getenv", "secure_getenv"}, true, "reads the environment", "a value passed in by the program's main"},
      {{"rand", "srand"}, true, "draws random numbers itself", "Random (platform/Random.h)"},
      {{"random_device"}, false, "draws random numbers itself", "Random (platform/Random.h)"},
      {{"time"}, true, "reads the system clock with time()", "Clock::now() (platform/Clock.h)"},
      {{"sleep", "usleep", "nanosleep"}, true, "sleeps", "Clock::pauseMs() or Waiter::idle()"},
  };
  return rules;
}

// The include target of a line "#include <x>" or "#include "x"" (with its quote), or "".
std::string includeTarget(const std::string& line) {
  // Blanks are allowed before and after the "#", so "  # include <poll.h>" also yields "<poll.h".
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) return "";
  const char close = line[i] == '<' ? '>' : '"';
  size_t end = line.find(close, i + 1);
  if (end == std::string::npos) return "";
  // The opening mark stays in the result so the caller can tell a system header from a project
  // one; the closing mark is dropped.
  return line.substr(i, end - i);  // "<unistd.h" or "\"platform/Clock.h"
}

// Every broken rule in one file's text, as "path:line: what - use instead".
std::vector<std::string> violations(const std::string& path, const std::string& text) {
  std::vector<std::string> found;
  auto report = [&](int number, const char* what, const char* instead) {
    found.push_back(path + ":" + std::to_string(number) + ": " + what + " - use " + instead);
  };

  // The text is read twice. This pass keeps string contents, because the path in #include "x"
  // looks like a string and would otherwise be blanked. All include reports therefore come before
  // the call reports, whatever their line numbers.
  std::istringstream withStrings(stripCode(text, false));
  std::string line;
  for (int number = 1; std::getline(withStrings, line); ++number) {
    const std::string target = includeTarget(line);
    if (target.empty()) continue;
    bool posix = target.rfind("<sys/", 0) == 0;
    for (const char* header : kPosixHeaders) posix = posix || target == std::string("<") + header;
    if (posix) report(number, "includes a POSIX header", kUseInterfaces);
    if (target.rfind("\"platform/posix/", 0) == 0)
      report(number, "includes a POSIX implementation",
             "the interface it implements (platform/*.h); only programs/ build the real ones");
  }

  // Here string contents are blanked too, so a name that is only mentioned in a message does not
  // count as a call.
  std::istringstream code(stripCode(text, true));
  for (int number = 1; std::getline(code, line); ++number) {
    for (size_t i = 0; i < line.size();) {
      // A name cannot begin with a digit, so digits outside a word are passed one by one.
      if (!isIdentChar(line[i]) || std::isdigit(static_cast<unsigned char>(line[i]))) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < line.size() && isIdentChar(line[end])) ++end;
      // Whole words are compared, so programExit and timeText match neither exit nor time.
      const std::string word = line.substr(i, end - i);
      // A member (x.time(), p->exit()) is someone's own function, not the library's.
      const bool member = i > 0 && (line[i - 1] == '.' || (line[i - 1] == '>' && i > 1 && line[i - 2] == '-'));
      // Blanks between the name and its parenthesis are skipped, so "exit (1)" is a call as well.
      size_t next = line.find_first_not_of(" \t", end);
      const bool called = next != std::string::npos && line[next] == '(';
      if (!member)
        for (const Rule& rule : callRules())
          for (const std::string& name : rule.names)
            if (word == name && (called || !rule.call)) report(number, rule.what, rule.instead);
      i = end;
    }
  }
  return found;
}

fs::path sourceRoot() {
  // A non-empty VX_SOURCE wins. Otherwise the path of this source file is climbed three steps: to
  // tests/platform, to tests, then to the root.
  if (const char* root = std::getenv("VX_SOURCE"); root && *root) return root;
  return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

// Expects a path relative to the root with forward slashes. These are plain prefixes: "build"
// without a slash also covers names such as build-debug/, and "." covers hidden entries such as
// .git/.
bool exempt(const std::string& relative) {
  for (const char* prefix : {"platform/posix/", "programs/", "tests/", "build", "cmake/", "defaults/", "."})
    if (relative.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(SourceRules, TheCheckerSeesCallsAndIncludesButNotCommentsOrTexts) {
  const std::string sample =
      "#include <unistd.h>\n"
      "#include <sys/stat.h>\n"
      "#include \"platform/posix/PosixClock.h\"\n"
      "#include \"platform/Clock.h\"\n"
      "// never exit() here, nor time(nullptr)\n"
      "/* getenv(\"X\") */ int a = 1'000;\n"
      "const char* s = \"sleep(1) abort()\";\n"
      "void f() { programExit(1); clock.time(); std::exit(2); }\n"
      "auto t = ::time(nullptr); int r = std::rand(); std::random_device dev;\n"
      "auto raw = R\"x(exit(0))x\"; usleep(5); timeText(); getenv(\"HOME\");\n";
  const std::vector<std::string> found = violations("door/X.cpp", sample);
  std::vector<std::string> lines;
  // Cutting at " - " leaves the place and the offence, so the advice can be reworded without
  // touching the list; one separate check below covers the advice.
  for (const auto& v : found) lines.push_back(v.substr(0, v.find(" - ")));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "door/X.cpp:1: includes a POSIX header",
                       "door/X.cpp:2: includes a POSIX header",
                       "door/X.cpp:3: includes a POSIX implementation",
                       "door/X.cpp:8: ends the program with exit()",
                       "door/X.cpp:9: reads the system clock with time()",
                       "door/X.cpp:9: draws random numbers itself",
                       "door/X.cpp:9: draws random numbers itself",
                       "door/X.cpp:10: sleeps",
                       "door/X.cpp:10: reads the environment",
                   }));
  EXPECT_NE(found[0].find("use the interfaces in platform/"), std::string::npos);
}

TEST(SourceRules, CodeBelowTheProgramsUsesThePlatformInterfaces) {
  const fs::path root = sourceRoot();
  // Stops the test when the root is wrong, as walking some other directory would say nothing about
  // this tree.
  ASSERT_TRUE(fs::exists(root / "platform" / "Clock.h")) << "source tree not found at " << root;
  std::vector<std::string> all;
  int files = 0;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
       it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), root).generic_string();
    if (it->is_directory()) {
      // The added slash lets the directory "tests" match the prefix "tests/". Cancelling the
      // recursion keeps the next ++it from entering the directory, so exempt trees are not walked
      // at all.
      if (exempt(relative + "/")) it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".cc") continue;
    if (exempt(relative)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (auto& v : violations(relative, text.str())) all.push_back(std::move(v));
    ++files;
  }
  // With no file read the list of violations would be empty too, and the test would pass without
  // having checked anything.
  EXPECT_GT(files, 0);
  std::string report;
  // Gathers every violation into one failure message, so a single run shows them all.
  for (const auto& v : all) report += v + "\n";
  EXPECT_TRUE(all.empty()) << report;
}

}  // namespace
}  // namespace vx
