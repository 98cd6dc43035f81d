// Use Device (main-menu command B): the ship's device list, packing the slots, and the
// handlers of the devices that must be activated.
#pragma once
#include "game/GameContext.h"

namespace vx {

// Main-menu command B.
void useDeviceCommand(GameContext& ctx);
// The slot list: number, name (a "*" marks devices to activate), status and data.
void listDevices(GameContext& ctx);
// Packs the occupied slots into 1..n in ascending device code.
void sortDevices(GameContext& ctx);
// Runs the device in the slot (1..15), or says why it cannot.
void activateDevice(GameContext& ctx, int slot);

}  // namespace vx
