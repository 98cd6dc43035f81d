/*
 * Brings fixed-size record files from one layout to the next. Each program shows its title, may
 * refuse to start when an earlier program has to run first, and then passes its Conversion entries
 * to run, which asks about each one and calls convert. convert does all the file work, while the
 * entry supplies the names, the record sizes and the function that changes one record. The
 * programs form a chain, because the file one writes is the file the next reads.
 */
#include "converters/Lift.h"

#include <cerrno>
#include <cstring>

#include "converters/LiftRecords.h"

namespace vx::lift {
namespace {

// Changes only a to z, so the result does not depend on the locale.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool askYes(LiftConsole& console, const char* question) {
  console.write(question);
  std::optional<std::string> answer = console.readLine();
  // The end of input counts as no, so a run without a user converts nothing.
  if (!answer) {
    console.writeLine();
    return false;
  }
  // Only a single "y" or "Y" agrees; "yes" counts as no.
  return upper(*answer) == "Y";
}

void ioError(LiftConsole& console, const std::string& name, int error) {
  console.writeLine("I/O error " + std::to_string(error) + " on " + name + ": " + std::strerror(error) +
                    "; conversion stopped.");
}

void orderRefusal(LiftConsole& console, std::initializer_list<const char*> lines) {
  for (const char* line : lines) console.writeLine(line);
}

// The conversions in the order their programs ask for them.
const Conversion kUsers4{"Convert 4.x user file to 5.x user file (Y/N) ? ", "USERS.VX", kUser4Size, "USERS5.VX",
                         kUser5Size, liftUser4To5};
const Conversion kPlanets5{"Convert ver 5.x planet file to ver 6.x planet file (Y/N) ? ", "PLANETS.VX",
                           kPlanet5Size, "PLANETS6.VX", kPlanet6Size, liftPlanet5To6};
// Reads the USERS5.VX that kUsers4 writes, just as kUsers6 reads the USERS6.VX written here, so a
// 4.x user file goes through all three programs.
const Conversion kUsers5{"Convert 5.x user file to 6.x user file (Y/N) ? ", "USERS5.VX", kUser5Size, "USERS6.VX",
                         kUser6Size, liftUser5To6};
const Conversion kStarbases5{"Convert 5.x starbase file to 6.x starbase file (Y/N) ? ", "STARBASE.VX",
                             kStarbase5Size, "STARBA6.VX", kStarbase6Size, liftStarbase5To6};
const Conversion kUsers6{"Convert 6.x user file to 7.x user file (Y/N) ? ", "USERS6.VX", kUser6Size, "USERS7.VX",
                         kUser7Size, liftUser6To7};
const Conversion kStarbases6{"Convert 6.x starbase file to 7.x starbase file (Y/N) ? ", "STARBA6.VX",
                             kStarbase6Size, "STARBA7.VX", kStarbase7Size, liftStarbase6To7};

int run(FileSystem& fs, LiftConsole& console, std::initializer_list<const Conversion*> steps) {
  for (const Conversion* c : steps) {
    if (!askYes(console, c->question)) continue;
    // A skipped conversion lets the next one go ahead; a failed one ends the run with 1 and
    // without "Done."
    if (convert(fs, console, *c) == Outcome::Failed) return 1;
  }
  console.writeLine("Done.");
  return 0;
}

void showTitle(LiftConsole& console, const char* title) {
  console.clearScreen();
  console.writeLine(title);
  console.writeLine();
}

}  // namespace

std::optional<std::string> findFile(FileSystem& fs, std::string_view name) {
  // The exact name wins over one that differs only in case. The result is the spelling on disk,
  // which convert needs to open and remove the file.
  if (fs.exists(std::string(name))) return std::string(name);
  const std::string want = upper(name);
  for (const std::string& entry : fs.list())
    if (upper(entry) == want) return entry;
  return std::nullopt;
}

Outcome convert(FileSystem& fs, LiftConsole& console, const Conversion& c) {
  const std::optional<std::string> oldPath = findFile(fs, c.oldName);
  if (!oldPath) {
    console.writeLine(std::string(c.oldName) + " not found; conversion skipped");
    return Outcome::Skipped;
  }
  // Looks for the new name in any case, so an existing "users5.vx" also stops the conversion.
  if (findFile(fs, c.newName)) {
    console.writeLine(std::string(c.newName) + " already exists; conversion skipped");
    return Outcome::Skipped;
  }
  int error = 0;
  std::unique_ptr<File> in = fs.open(*oldPath, OpenMode::ReadOnly, &error);
  if (!in) {
    ioError(console, *oldPath, error);
    return Outcome::Failed;
  }
  const int64_t size = in->size();
  // A negative size is an error number with its sign turned. It must be caught here, before the
  // cast to unsigned makes it a huge length.
  if (size < 0) {
    ioError(console, *oldPath, static_cast<int>(-size));
    return Outcome::Failed;
  }
  // An empty file passes this test and becomes an empty new file.
  if (static_cast<uint64_t>(size) % c.oldSize != 0) {
    console.writeLine(std::string(c.oldName) + " is not a whole number of " + std::to_string(c.oldSize) +
                      "-byte records; conversion skipped");
    return Outcome::Skipped;
  }

  const std::string temp = std::string(c.newName) + ".TMP";
  fs.remove(temp);  // left by an earlier run that was stopped
  std::unique_ptr<File> out = fs.open(temp, OpenMode::CreateNew, &error);
  if (!out) {
    ioError(console, temp, error);
    return Outcome::Failed;
  }
  auto fail = [&](const std::string& name, int err) {
    // The temporary file is closed before it is removed, since some systems refuse to delete an
    // open file. The old file has not been touched at this point.
    out.reset();
    fs.remove(temp);
    ioError(console, name, err);
    return Outcome::Failed;
  };
  const uint64_t records = static_cast<uint64_t>(size) / c.oldSize;
  std::vector<uint8_t> old(c.oldSize);
  for (uint64_t n = 0; n < records; ++n) {
    const int64_t got = in->readAt(n * c.oldSize, old.data(), old.size());
    if (got < 0) return fail(*oldPath, static_cast<int>(-got));
    // The size promised a whole record here, so a short read is treated as an I/O error rather
    // than converting a partly filled buffer.
    if (static_cast<size_t>(got) != old.size()) return fail(*oldPath, EIO);
    const std::vector<uint8_t> record = c.lift(old);
    // Records are placed at multiples of newSize, so the lift must return exactly that many bytes;
    // otherwise they would overlap or leave gaps.
    if (int e = out->writeAt(n * c.newSize, record.data(), record.size())) return fail(temp, e);
  }
  // Flushed before the rename, so the final name never stands for data that has not reached the
  // disk.
  if (int e = out->sync()) return fail(temp, e);
  out.reset();
  in.reset();
  fs.copyPermissions(*oldPath, temp);
  if (int e = fs.rename(temp, c.newName)) return fail(c.newName, e);
  // Makes the rename lasting before the old file goes. If this or the removal fails, both files
  // remain, and a later run skips the conversion because the new name exists.
  if (int e = fs.syncDirectory()) {
    ioError(console, c.newName, e);
    return Outcome::Failed;
  }
  if (int e = fs.remove(*oldPath)) {
    ioError(console, *oldPath, e);
    return Outcome::Failed;
  }
  fs.syncDirectory();
  return Outcome::Converted;
}

int runLiftA(FileSystem& fs, LiftConsole& console) {
  showTitle(console, "User File Converter Program");
  return run(fs, console, {&kUsers4});
}

int runLiftB(FileSystem& fs, LiftConsole& console) {
  showTitle(console, "Planet/User File Converter Program");
  // Refuses only when the older file is there to be converted first. With neither file present the
  // run goes on, and convert reports the missing one.
  if (!findFile(fs, "USERS5.VX") && findFile(fs, "USERS.VX")) {
    orderRefusal(console, {"You have a version 4.x file (USERS.VX) and no version 5.0 file",
                           "(USERS5.VX). Please run LIFTA first to create the version 5.0 user",
                           "file first. Then run this program."});
    // A refusal is not an I/O failure, so the exit code is 0.
    return 0;
  }
  return run(fs, console, {&kPlanets5, &kUsers5, &kStarbases5});
}

int runLiftC(FileSystem& fs, LiftConsole& console) {
  showTitle(console, "User File Converter Program");
  if (!findFile(fs, "USERS6.VX") && findFile(fs, "USERS5.VX")) {
    orderRefusal(console, {"You have a version 5.x file (USERS5.VX) and no version 6.0 file",
                           "(USERS6.VX). Please run LIFTB first to create the version 6.0 user",
                           "file first. Then run this program."});
    return 0;
  }
  // Checked apart from the users: an unconverted starbase file stops the whole run, even when
  // USERS6.VX is ready.
  if (!findFile(fs, "STARBA6.VX") && findFile(fs, "STARBASE.VX")) {
    orderRefusal(console, {"You have a version 5.x file (STARBASE.VX) and no version 6.0 file",
                           "(STARBA6.VX). Please run LIFTB first to create the version 6.0 starbase",
                           "file first. Then run this program."});
    return 0;
  }
  return run(fs, console, {&kUsers6, &kStarbases6});
}

}  // namespace vx::lift
