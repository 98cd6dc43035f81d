// Putting a saved screen back by rewriting only the cells that differ from it, so that
// closing a menu or a box costs a few cells on the host terminal instead of a full,
// flickering repaint.
#pragma once
#include "platform/TextScreen.h"

namespace vx {

// Like screen.restore(saved): cells, window, cursor, colour and cursor visibility.
void restoreChanged(TextScreen& screen, const TextScreen::Snapshot& saved);

}  // namespace vx
