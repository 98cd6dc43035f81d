/*
 * Builds an in-process game session in a small, fixed universe and plays the user. The constructor
 * sets up the state, then the console, then the universe and session; a test then adds a player,
 * enters as that player and queues keys. For a remote caller, ScriptLine holds each reply back
 * until the program has sent its trigger text, checking before every read and carrier test.
 */
#include "tests/support/GameFixture.h"

#include "data/RecordHelpers.h"

namespace vx::test {

// ---- ScriptLine ----------------------------------------------------------------------

void ScriptLine::release() {
  // Only the front step is tested, so replies go out strictly in order, though several may be
  // released at once. The search moves past each match: two steps both waiting for "Name?" need
  // two prompts.
  while (!steps_.empty()) {
    const size_t at = everything_.find(steps_.front().first, searchFrom_);
    // The search position stays as it was, so a trigger that arrives split over two sends is still
    // found.
    if (at == std::string::npos) return;
    searchFrom_ = at + steps_.front().first.size();
    inject(steps_.front().second);
    steps_.pop_front();
  }
}

int ScriptLine::receive() {
  release();
  return FakeLine::receive();
}

bool ScriptLine::byteWaiting() {
  release();
  return FakeLine::byteWaiting();
}

void ScriptLine::send(const uint8_t* bytes, size_t count) {
  // Not through FakeLine::send, whose carrier test would hang up mid-screen.
  if (!carrierOn) return;
  // The triggers are searched in a separate copy because takeSent() empties sent, which would make
  // the search position meaningless.
  everything_.append(reinterpret_cast<const char*>(bytes), count);
  sent.append(reinterpret_cast<const char*>(bytes), count);
}

bool ScriptLine::carrier() {
  // Must come first: the prompt just sent may be what frees the next reply, and without this the
  // line would hang up too early.
  release();
  // The program waits for a key nobody will type: the caller has hung up.
  if (!FakeLine::byteWaiting()) carrierOn = false;
  return carrierOn;
}

std::string plainText(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // A sequence ends at its first letter, so "\x1b[2;1HA\r\n" becomes "A\n".
      size_t j = i + 2;
      while (j < bytes.size() && !((bytes[j] >= 'A' && bytes[j] <= 'Z') || (bytes[j] >= 'a' && bytes[j] <= 'z'))) ++j;
      i = j;
      continue;
    }
    if (c == '\r') continue;
    out += c;
  }
  return out;
}

// ---- GameFixture ---------------------------------------------------------------------

GameFixture::GameFixture(const Options& options) {
  state.userFirstName = options.firstName;
  state.userLastName = options.lastName;
  state.graphicsMode = options.ansi ? 3 : 1;
  state.ansiEnabled = options.ansi;
  state.minutesAllowed = static_cast<int16_t>(options.minutesAllowed);
  state.nodeNumber = 1;
  state.baudRate = options.local ? 0 : 2400;
  state.localMode = options.local;
  state.startTime = clock.now();
  state.pagerOn = false;  // the game runs without the pager
  state.statusTitle = "Vextrion";
  screen.setWindow(1, 1, 80, 24);
  door = std::make_unique<DoorConsole>(state, DoorServices{screen, keys, clock, waiter, tones, shell, locator, exits});
  if (!options.local) {
    door->setSerial(&serial);
    serial.open(1);
  }
  line.hangUpWhenDrained = false;
  buildUniverse();
  session.starbaseReportOnDock = true;
  session.planetReportOnLanding = true;
  session.initialFreeMemory = 655360;
  session.dataLoaded = true;
}

GameFixture::~GameFixture() = default;

void GameFixture::buildUniverse() {
  // The date comes from the fake clock, so it does not depend on the day the tests run.
  const DateTime today = clock.now();
  createGeneral(files, universe, "QUILLMARE", today);
  createUsers(files, universe);
  createPlanets(files, universe);
  createTeams(files, universe);

  universe.numSectors = kSectors;
  // Sectors are numbered from 1, hence the extra element. kSectors must be at least 14 for the
  // port assignments after the loop.
  universe.sectors.assign(kSectors + 1, SectorRecord{});
  for (int s = 1; s <= kSectors; ++s) {
    SectorRecord& r = universe.sectors[static_cast<size_t>(s)];
    int slot = 1;
    // The sectors form a single chain: sector 5 leads to 4 and 6, while each end has one
    // neighbour. A route therefore passes through every sector between its ends.
    if (s > 1) r.warps[slot++] = static_cast<uint16_t>(s - 1);
    if (s < kSectors) r.warps[slot++] = static_cast<uint16_t>(s + 1);
    if (s <= 10) r.port = static_cast<int16_t>(s);
    if (s <= 7) {
      r.fighters = 5000;
      r.fighterProgram = 399;
    }
  }
  universe.sectors[12].port = 11;
  universe.sectors[14].port = 12;
  // Taken once sector 1 has its port and fighters but before it gets its planet.
  universe.sectors[0] = universe.sectors[1];

  PlanetRecord& earth = universe.planets[1];
  earth.active = 1;
  earth.name.set("Earth");
  earth.defenseProgram = 99;
  earth.fighters = 15000;
  universe.sectors[1].planet = 1;

  for (auto [n, name] : {std::pair{kFederation, "THE FEDERATION"}, {kCabal, "THE CABAL"}, {kRenegades, "RENEGADES"}}) {
    UserRecord& p = universe.users[n];
    p.active = 1;
    p.realName.set(name);
    p.alias.set(name);
    p.sector = kSanctuarySector;
  }

  std::vector<PortRecord> ports(13);
  const char* names[] = {"",          "SOL",        "Interstel",       "Lucky Star",  "The Rusty Nail", "Transport Hub",
                         "Devices A", "Devices B",  "Vault Company",   "Sanctuary",   "Grand Exchange", "Dunmore Station",
                         "Pike Market"};
  // Runs parallel to names, with entry 0 unused: port 3 is "Lucky Star" with class 10. Adding a
  // port means extending both arrays, the vector's size and the loop bound.
  const int classes[] = {0, 9, 11, 10, 6, 12, 13, 14, 15, 16, 8, 1, 5};
  for (int n = 1; n <= 12; ++n) {
    PortRecord& p = ports[static_cast<size_t>(n)];
    p.class_ = static_cast<uint8_t>(classes[n]);
    p.name.set(names[n]);
    p.eqp = p.org = p.ore = 5000;
    p.eqpProduction = p.orgProduction = p.oreProduction = 500;
    p.eqpPricePct = p.orePricePct = p.orgPricePct = 100;
  }
  files.createPorts(ports);
  files.createStarbases();
  files.createVaults();
  files.openNews();
}

UserRecord& GameFixture::addPlayer(int n, const std::string& realName, const std::string& alias, uint16_t sector) {
  UserRecord& p = universe.users[n];
  // Clears whatever an earlier player left in this slot. The returned reference points into the
  // universe, so a test can adjust the record in place.
  p = UserRecord{};
  p.active = 1;
  p.realName.set(realName);
  p.alias.set(alias);
  p.lastDateOn.set(dateText(clock.now()));
  p.holds = static_cast<uint16_t>(universe.general.startingHolds);
  p.fighters = universe.general.startingFighters;
  p.credits = universe.general.startingCredits;
  p.turnsLeft = universe.general.turnsPerDay;
  p.lotteryTickets = 10;
  p.sector = sector;
  // Read from the clock at this moment, so call setClock() before adding the player if the time
  // matters.
  p.windowHour = static_cast<uint8_t>(clock.now().hour);
  p.windowMinute = static_cast<uint8_t>(clock.now().minute);
  return p;
}

void GameFixture::enter(int n) {
  session.currentPlayer = n;
  // The sector is copied, so a later change to the player's record does not move the session.
  session.currentSector = universe.users[n].sector;
}

void GameFixture::setClock(const DateTime& t) {
  clock.set(t);
  // The start moves with the clock; otherwise the jump would count as time already spent in the
  // session.
  state.startTime = clock.now();
}

void GameFixture::send(const std::string& keysToSend) {
  if (state.localMode) {
    keys.push(keysToSend);
  } else {
    line.type(keysToSend);
  }
}

void GameFixture::after(const std::string& trigger, const std::string& keysToSend) {
  if (state.localMode) {
    // A local player has no line to watch, so the trigger is ignored and the keys are queued at
    // once.
    keys.push(keysToSend);
  } else {
    line.after(trigger, keysToSend);
  }
}

std::string GameFixture::screenText() const {
  std::string out;
  // Trailing blanks are trimmed, but an empty row still gives a newline, so line n of the text is
  // row n of the screen.
  for (int r = 1; r <= 25; ++r) {
    std::string t = screen.rowText(r);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    out += t;
    out += '\n';
  }
  return out;
}

}  // namespace vx::test
