// What the data layer's operations receive: the in-memory tables, the open data files
// (with the run's data fault), the file layer, the clock, the console and the random
// source. One per run, built by the program; game code keeps it inside its own context.
#pragma once
#include "data/Files.h"
#include "data/Tables.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Random.h"

namespace vx {

class DoorConsole;

struct DataContext {
  Universe& universe;
  DataFiles& files;
  FileSystem& fs;
  Clock& clock;
  DoorConsole& console;
  Random& random;
};

}  // namespace vx
