// liftb: the data file converter program, run in the game directory.
#include "programs/liftshared/LiftMain.h"

int main() { return vx::lift::liftMain(vx::lift::runLiftB); }
