// The door's link as a program wires it: over the console's serial port, with the
// console's screen, keyboard, clock and files. Attaches itself to the console while it
// lives.
#pragma once
#include <filesystem>

#include "door/DoorConsole.h"
#include "terminal/ByteChannel.h"
#include "terminal/DoorLink.h"

namespace vx {

class ConsoleLink {
 public:
  explicit ConsoleLink(DoorConsole& console, std::filesystem::path directory = ".")
      : console_(console),
        channel_([&console] { return console.serial(); }, [&console] { return long{console.state().baudRate}; }),
        link_({console.state(), channel_, console.services().clock, console.services().waiter, console.services().screen,
               console.services().keys, console.services().files, std::move(directory)}) {
    console_.setLink(&link_);
  }
  ~ConsoleLink() { console_.setLink(nullptr); }
  ConsoleLink(const ConsoleLink&) = delete;
  ConsoleLink& operator=(const ConsoleLink&) = delete;

  DoorLink& link() { return link_; }

 private:
  DoorConsole& console_;
  SerialChannel channel_;
  DoorLink link_;
};

}  // namespace vx
