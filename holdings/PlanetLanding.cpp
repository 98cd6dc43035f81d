// Making a planet, and landing on one: the sector's defence force, a guarding
// starbase, ground control, and the invasion through the planet's fighters, mines and
// stun mines.
#include <algorithm>
#include <cstdint>
#include <string>

#include "combat/Devices.h"
#include "data/AuxFiles.h"
#include "data/RecordHelpers.h"
#include "game/Combat.h"
#include "game/Hazards.h"
#include "game/Login.h"
#include "game/Movement.h"
#include "holdings/PlanetMenu.h"
#include "holdings/PlanetScreen.h"
#include "holdings/Planets.h"

namespace vx {
namespace {

using namespace planet_screen;

constexpr uint8_t kCreateMenu = 15;
constexpr uint8_t kLandMenu = 18;
// Planets 1 to 3 give their conqueror an extra warning.
constexpr int kSpecialPlanets = 3;
// Index into systemDamage, tested before the landing and again after the fighting.
constexpr int kLandingThrusters = 6;
constexpr int kNameLength = 30;
constexpr int kDefensesColour = 9;
constexpr int kEwsColour = 10;
constexpr int kMineTotalColour = 4;

// Keeps session.onPlanet clear on every way out of a landing.
class OnPlanetScope {
 public:
  // The flag starts clear, landOnPlanet sets it once the ship is down, and the destructor clears
  // it again, also when an exception leaves the planet menu.
  explicit OnPlanetScope(GameSession& s) : session_(s) { session_.onPlanet = false; }
  ~OnPlanetScope() { session_.onPlanet = false; }
  // A copy would clear the flag when it was destroyed, while the landing was still going on.
  OnPlanetScope(const OnPlanetScope&) = delete;
  OnPlanetScope& operator=(const OnPlanetScope&) = delete;

 private:
  GameSession& session_;
};

// One landing of the current player on planet `number`.
class Landing {
 public:
  // Must be built before the first shot, because startFighters_ records the ship's fighters here
  // and fightersLost() measures from it.
  Landing(GameContext& ctx, int number, PlanetRecord& planet, SectorRecord& sector)
      : ctx_(ctx), d_(ctx.door), u_(ctx.universe), p_(ctx.player()), me_(ctx.session.currentPlayer),
        number_(number), planet_(planet), sector_(sector), startFighters_(p_.fighters) {}

  // True when the ship has landed (the planet menu follows).
  bool run() {
    // The obstacles come from the outside in: sector force, starbase, then ground control. A false
    // from one ends the landing, and what was lost up to then stays lost.
    if (!passDefenceForce()) return false;
    if (!passStarbase()) return false;
    const int code = planet_.defenseProgram;
    // Code 0 means nobody contests the landing. Another code below 100 always counts as guarded,
    // even with no fighters or mines left; from 100 up it is guarded only while mines remain. With
    // code 107 and no mines a stranger lands unopposed. The owner's team passes in every case.
    const bool guarded = code != 0 && (code < 100 || planet_.mines > 0) && !sameTeam(u_, me_, ownerOf(code));
    if (guarded && !invade()) return false;
    // An invasion that cost enough fighters may have collapsed the planet.
    return planet_.active != 0;
  }

 private:
  // Covers the whole landing, not just the planet's part: 500 at the start, 120 lost to the
  // starbase and 80 to the planet give 200. The result goes to invasionDamage.
  int64_t fightersLost() const { return std::max<int64_t>(0, int64_t{startFighters_} - p_.fighters); }
  std::string alias() const { return playerName(ctx_, me_); }
  std::string reply(int line, std::string_view prompt) { return upperText(ask(d_, line, prompt)); }
  // A yes/no question that only "Y" answers yes; a decline drops stacked input.
  bool confirmed(int line, std::string_view prompt) {
    if (reply(line, prompt) == "Y") return true;
    discardStackedInput(d_);
    return false;
  }

  // Fighters of mode 1 ("attack all planet landings") of someone outside the team.
  bool passDefenceForce() {
    // Only codes 101 to 199 stop a landing; with another code, no fighters or a teammate as owner
    // the ship passes without a question.
    const int code = sector_.fighterProgram;
    if (sector_.fighters == 0 || code < 101 || code > 199 || sameTeam(u_, me_, ownerOf(code))) return true;
    refuse(d_, 54, "The defense force in this sector refuses landing permission.");
    if (!confirmed(55, "Do you wish to land anyway (Y/N) ? ")) return false;
    const int owner = ownerOf(code);
    // Taken before the battle so that the difference afterwards gives the kills: 300 before and 40
    // after make 260. They are credited whether the battle was won or lost, and only for the two
    // computer-run owners.
    const int32_t before = sector_.fighters;
    const bool won = fighterBattle(ctx_, sector_.fighters);
    const int64_t destroyed = int64_t{before} - sector_.fighters;
    if (owner == kFederation) p_.fedsDestroyed = satAdd32(p_.fedsDestroyed, destroyed);
    if (owner == kCabal) p_.cabalDestroyed = satAdd32(p_.cabalDestroyed, destroyed);
    return won;
  }

  // A starbase in the sector that protects its owner's team's planets.
  bool passStarbase() {
    // The base fires only if it is active, has protection switched on, is not on the player's
    // team, and shares a team with the planet's owner. Its record is a local copy that is never
    // written back, so firing costs the base nothing.
    const std::optional<int> n = starbaseOf(sector_);
    if (!n) return true;
    const StarbaseRecord base = ctx_.files.readStarbase(*n);
    if (base.active == 0 || base.planetaryProtection == 0 || sameTeam(u_, me_, base.owner) ||
        !sameTeam(u_, base.owner, ownerOf(planet_.defenseProgram)))
      return true;
    d_.doorSetColor(kRefusalColour);
    d_.doorWriteLineNumbered(36, "The starbase in this sector strongly advises you to abort your attack");
    d_.doorWriteLineNumbered(37, "on this planet or face immediate phaser attack.");
    normalColour(d_);
    if (!confirmed(38, "Continue attack (Y/N) ? ")) return false;
    logLine(ctx_.files, "    Starbase " + base.name.str() + " fires phaser burst at planetary invader!");
    // Together with the minimum sweep of 1 below, this makes a ship without fighters always lose
    // its one fighter and fall into the destroyed branch.
    if (p_.fighters <= 0) p_.fighters = 1;
    int64_t sweep = std::max<int32_t>(base.phasers, 0);
    d_.doorWriteLine("Starbase is firing " + num(sweep) + " unit phaser sweep.");
    const int64_t deflection = std::min<int64_t>(shipShields(p_), sweep);
    if (deflection > 0) d_.doorWriteLine("Your phaser shields deflect " + num(deflection) + " units.");
    // Shields take their share first, but at least 1 unit gets through. A sweep of 400 against
    // shields of 150 leaves 250; against shields of 400 or more it leaves 1.
    sweep = std::max<int64_t>(sweep - std::max<int64_t>(deflection, 0), 1);
    // Capped at the fighters on board, so the count stops at 0.
    const int64_t lost = std::min<int64_t>(sweep, p_.fighters);
    p_.fighters = static_cast<int32_t>(p_.fighters - lost);
    d_.doorSetColor(kRefusalColour);
    d_.doorWriteLine("You lost " + num(lost) + " fighters. " + num(p_.fighters) + " remain.");
    normalColour(d_);
    if (p_.fighters > 0) return true;
    // A ship that warps out survives but is no longer landing, so the answer is false here as
    // well.
    if (emergencyWarp(ctx_, me_)) return false;
    playerNews(ctx_, me_, "You died while attempting to invade " + planet_.name.str());
    logLine(ctx_.files, "    " + alias() + " was destroyed!");
    playerDeath(ctx_, me_);
    return false;
  }

  // Ground control refused: the forced landing through the planet's defences. True
  // when the planet is taken.
  bool invade() {
    // Owner and alias are read now because defenseProgram is overwritten when the planet is taken,
    // while the messages and the kill credit need the old owner.
    const int owner = ownerOf(planet_.defenseProgram);
    const std::string ownerAlias = ownerName(u_, owner);
    // The sensor reading comes before the question, so the player can weigh it; the exact numbers
    // are shown only after choosing to force the landing.
    earlyWarning();
    refuse(d_, 64, "Ground control refuses your landing request!");
    // Here only "N" declines; any other answer forces the landing.
    if (reply(65, "Do you wish to force landing (Y/N) ?") == "N") {
      discardStackedInput(d_);
      return false;
    }
    d_.doorSetColor(kDefensesColour);
    d_.doorWriteLine("Planetary defenses: " + num(planet_.fighters) + " fighters and " + num(planet_.mines) +
                     " mines belonging to " + ownerAlias + ".");
    normalColour(d_);
    logLine(ctx_.files, "    " + alias() + " attacked planet " + planet_.name.str());
    // Each stage works on the planet's own record, so fighters, mines and stun mines used up stay
    // gone even if a later stage fails. A second attempt meets a weaker planet.
    if (!fightPlanetFighters(owner)) return false;
    if (!crossMines()) return false;
    if (planet_.stuns > 0) {
      logLine(ctx_.files, "    " + alias() + " hit stun mines!");
      for (int i = 0; i < planet_.stuns; ++i) stunBlast(ctx_);
      // Cleared only after the loop, which uses the count as its limit.
      planet_.stuns = 0;
    }
    // landOnPlanet has already tested the thrusters, but the fighting since then may have damaged
    // them. Failing here leaves the planet with its old owner, though its defences are spent.
    if (p_.systemDamage[kLandingThrusters] != 0) {
      d_.doorSetColor(kRefusalColour);
      d_.doorWriteLineNumbered(71, "Landing Thrusters inoperable. Aborting landing sequence.");
      normalColour(d_);
      invasionDamage(ctx_, number_, fightersLost());
      return false;
    }
    logLine(ctx_.files, "    " + alias() + " defeated " + ownerAlias + " and took the planet.");
    if (number_ <= kSpecialPlanets) {
      d_.doorWriteLineNumbered(66, "Congradulations...you are now well on your way to universal domination,");
      d_.doorWriteLineNumbered(67, "however, the previous inhabitants of this planet will not be overjoyed");
      d_.doorWriteLineNumbered(68, "attack on their home planet, so it is therefore advisable that you");
      d_.doorWriteLineNumbered(69, "fortify your new acquisition or lose it when " + ownerAlias + " avenge");
      d_.doorWriteLineNumbered(70, "themselves tonight.");
    }
    // The bare player number is the owner code, so player 12 stores 12, and run() then treats the
    // planet as guarded against strangers even without mines. The owner is set before
    // invasionDamage, after which run() looks again at whether the planet still exists.
    planet_.defenseProgram = static_cast<int16_t>(me_);
    invasionDamage(ctx_, number_, fightersLost());
    return true;
  }

  // Shows estimates, not true counts. The spread starts at 15 and grows by 5 for each cloak, so 3
  // cloaks make it 30 before narrowSpread adjusts it. Without a working sensor nothing is printed.
  void earlyWarning() {
    if (!hasWorkingDevice(p_, kEarlyWarningSensor)) return;
    int spread = 15;
    d_.doorSetColor(kEwsColour);
    if (planet_.cloaks > 0) {
      spread += 5 * planet_.cloaks;
      d_.doorWriteLineNumbered(63, "Planetary cloaking is interfering with EWS device.");
    }
    spread = narrowSpread(p_, spread);
    const int32_t fighters = sensorReading(ctx_.random, planet_.fighters, spread);
    const int32_t mines = sensorReading(ctx_.random, planet_.mines, spread);
    d_.doorWriteLine("EWS device reports: " + num(fighters) + " fighters, " + num(mines) + " mines.");
    normalColour(d_);
  }

  // The planet's fighters: a phaser burst, then single and bulk exchanges in which the
  // planet wins 51 of 100. False when the ship came out of it with no fighters.
  bool fightPlanetFighters(int owner) {
    if (planet_.fighters <= 0) return true;
    d_.doorWriteLine("Planet is launching defense fighters.");
    // Kept from before the burst, so the kill credit includes fighters the phasers destroyed. With
    // 500 at first, 100 burnt and 250 beaten in exchanges, the message says 250 but the credit is
    // 350.
    const int32_t planetBefore = planet_.fighters;
    const int64_t burst = std::min<int64_t>(shipPhasers(p_), planet_.fighters);
    if (burst > 0) {
      d_.doorWriteLine("Firing phaser burst at planetary fighters. " + num(burst) + " fighters vaporized!");
      planet_.fighters = static_cast<int32_t>(planet_.fighters - burst);
    }
    int64_t ship = std::max<int32_t>(p_.fighters, 0);
    int64_t defenders = planet_.fighters;
    int64_t lost = 0;
    int64_t destroyed = 0;
    // One draw decides the whole exchange, and only the losing side pays: draws 0 to 50 cost the
    // ship, 51 to 99 the planet.
    auto exchange = [&](int64_t size) {
      if (ctx_.random.below(100) <= 50) {
        ship -= size;
        lost += size;
      } else {
        defenders -= size;
        destroyed += size;
      }
    };
    while (ship > 0 && defenders > 0) {
      // Big battles go faster with an extra exchange of 100 per round. Both sides must be above
      // 1000, so it cannot take either below zero; 5000 against 900 is fought one by one.
      if (ship > 1000 && defenders > 1000) exchange(100);
      exchange(1);
    }
    p_.fighters = static_cast<int32_t>(ship);
    planet_.fighters = static_cast<int32_t>(defenders);
    d_.doorWriteLine("You lost " + num(lost) + " fighters, " + num(ship) + " fighters remain.");
    d_.doorWriteLine("You destroyed " + num(destroyed) + " enemy fighters, " + num(defenders) + " fighters remain.");
    // Done before the check on the ship's survival, so kills count even for a player who dies
    // here.
    if (planet_.fighters != planetBefore) {
      const int64_t killed = int64_t{planetBefore} - planet_.fighters;
      if (owner == kCabal) p_.cabalDestroyed = satAdd32(p_.cabalDestroyed, killed);
      if (owner == kFederation) p_.fedsDestroyed = satAdd32(p_.fedsDestroyed, killed);
    }
    // The loop stops when one side is empty, so a ship with fighters left means the planet has
    // none. A ship that came with no fighters is lost even if its burst cleared the planet.
    if (p_.fighters > 0) return true;
    // The loss is worked out here, while the ship's count still shows the result of this battle.
    invasionDamage(ctx_, number_, fightersLost());
    if (emergencyWarp(ctx_, me_)) return false;
    logLine(ctx_.files, "    " + alias() + " was destroyed!");
    showShipDestroyed(ctx_);
    playerDeath(ctx_, me_);
    return false;
  }

  // The planet's mines, one space-mine hit each until they are spent or the ship has
  // no fighters. False when the ship did not come through.
  bool crossMines() {
    if (planet_.mines <= 0) return true;
    // The mine losses are totalled in the session, which outlives this landing, so both totals are
    // cleared first or the final message would include earlier hits.
    VolleyState& v = ctx_.session.volley;
    v.fightersLost = 0;
    v.holdsLost = 0;
    // Long runs print one dot per hit: it takes at least 26 mines and 10001 fighters. The flag
    // also lives in the session and is cleared after the loop.
    if (planet_.mines > 25 && p_.fighters > 10000) {
      v.compact = true;
      d_.doorSetColor(kRefusalColour);
      d_.doorWriteLineNumbered(81, "You are hitting mines! Each \".\" represents one mine hit!");
    }
    d_.doorSetColor(kRefusalColour);
    int64_t hits = 0;
    // planet_.mines is the limit and stays unchanged until the loop ends; then only the mines hit
    // are removed. If the ship's last fighter goes on hit 15 of 40, 25 mines remain.
    while (hits < planet_.mines && p_.fighters > 0) {
      mineHit(ctx_);
      ++hits;
    }
    planet_.mines = static_cast<int32_t>(planet_.mines - hits);
    // The dots may leave the cursor in mid-line, and the total should start on a new one.
    lineEndIfNotFirstColumn(d_);
    d_.doorSetColor(kMineTotalColour);
    d_.doorWriteLine("You lost a total of " + num(v.fightersLost) + " fighters and " + num(v.holdsLost) + " holds.");
    normalColour(d_);
    v.compact = false;
    if (p_.fighters > 0) {
      // Holds lost to the mines take the cargo that no longer fits with them.
      trimCargo(p_);
      return true;
    }
    // The planet suffers invasion damage on both ways out, whether the ship escapes or dies.
    if (emergencyWarp(ctx_, me_)) {
      invasionDamage(ctx_, number_, fightersLost());
      return false;
    }
    d_.doorWriteLine("Your ship has been destroyed. ");
    d_.doorWriteLine("You may start again tomarrow with a new ship.");
    logLine(ctx_.files, "    " + alias() + " was destroyed !");
    playerNews(ctx_, me_, "You died while attempting to invade " + planet_.name.str());
    playerDeath(ctx_, me_);
    invasionDamage(ctx_, number_, fightersLost());
    return false;
  }

  GameContext& ctx_;
  DoorConsole& d_;
  Universe& u_;
  // This has to be a reference: mineHit gets only the context, and the mine loop sees its losses
  // through this same record.
  UserRecord& p_;
  const int me_;
  const int number_;
  // Also the live table entry, so each change to the defences or the owner takes effect at once,
  // without a step to store it.
  PlanetRecord& planet_;
  SectorRecord& sector_;
  const int32_t startFighters_;
};

}  // namespace

// All refusals come before the first change, so a failed attempt does not use up the genesis
// device.
void createPlanet(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, kCreateMenu);
  heading(d, 0, "<Create planet>");
  SectorRecord* sector = ctx.universe.sectorAt(ctx.session.currentSector);
  if (sector == nullptr) return;
  UserRecord& p = ctx.player();
  if (sector->planet != 0) {
    refuse(d, 49, "There is already a planet here! Only 1 planet to a sector.");
    return;
  }
  if (p.genesisDevices <= 0) {
    refuse(d, 50, "You have no genesis device!");
    return;
  }
  int number = 0;
  // Picks the lowest inactive number, which may have belonged to a planet that is gone; 0
  // afterwards means the table is full.
  for (int n = 1; n <= kMaxPlanets && number == 0; ++n)
    if (ctx.universe.planets[n].active == 0) number = n;
  if (number == 0) {
    refuse(d, "Sorry, There is an excess of planets in the universe. You cannot create one");
    return;
  }
  p.genesisDevices = static_cast<int16_t>(p.genesisDevices - 1);
  sector->planet = static_cast<int16_t>(number);
  PlanetRecord& planet = ctx.universe.planets[number];
  // A reused record still holds the former planet's figures, so stock, production and defences are
  // all set again. The new planet starts with 10 of each good, makes 1 of each, and has no
  // defences.
  planet.ore = planet.org = planet.eqp = 10;
  planet.oreProduction = planet.orgProduction = planet.eqpProduction = 1;
  planet.fighters = planet.fighterProduction = planet.mines = planet.mineProduction = 0;
  planet.cloaks = planet.stuns = 0;
  planet.defenseProgram = static_cast<int16_t>(ctx.session.currentPlayer);
  // The planet is linked to its sector and active before the name is asked, so a session that ends
  // at the prompt does not spend the device for nothing.
  planet.active = 1;
  d.doorSetColor(kPromptColour);
  d.doorWriteLineNumbered(52, "Your planet has been created. What do you want to name it ? ");
  d.doorWrite(">");
  d.doorSetColor(kAnswerColour);
  const std::string name = properCase(trimText(d.doorReadField(kNameLength, true)));
  normalColour(d);
  planet.name.set(name);
  logLine(ctx.files, "    " + playerName(ctx, ctx.session.currentPlayer) + " made a planet: " + planet.name.str());
}

void landOnPlanet(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, kLandMenu);
  // Declared before the checks and alive until the function returns, so the flag is clear during
  // the fighting and again after the menu.
  OnPlanetScope onPlanet(ctx.session);
  heading(d, 60, "<Land on planet>");
  UserRecord& p = ctx.player();
  if (p.systemDamage[kLandingThrusters] != 0) {
    refuse(d, 61, "Landing Thrusters damaged.... Please see Damage Control from more info....");
    return;
  }
  SectorRecord* sector = ctx.universe.sectorAt(ctx.session.currentSector);
  // A missing sector is turned into planet number 0, the same as a sector without a planet, so the
  // single null test below covers both. This relies on existingPlanet giving null for 0, since
  // *sector is used right after.
  const int number = sector != nullptr ? sector->planet : 0;
  PlanetRecord* planet = existingPlanet(ctx.universe, number);
  if (planet == nullptr) {
    refuse(d, 62, "The are NO planets in this sector!!!!");
    return;
  }
  Landing landing(ctx, number, *planet, *sector);
  if (!landing.run()) return;
  // Set only after run() succeeds and before the report and the menu, so both run with the player
  // marked as on the planet.
  ctx.session.onPlanet = true;
  if (ctx.session.planetReportOnLanding)
    planetReport(ctx, number);
  else
    d.doorWriteLineNumbered(72, "Planetary auto-report is disabled.");
  planetMenu(ctx, number);
}

// Gives the rest of the game its way into planet code through function slots, so it must run
// before one of them is called.
void installPlanetHooks(HoldingsHooks& hooks) {
  hooks.createPlanet = createPlanet;
  hooks.landOnPlanet = landOnPlanet;
  hooks.destroyPlanet = destroyPlanet;  // the Pulsar Tube's collapse
}

}  // namespace vx
