/*
 * Tries the lock once and sorts a refusal into "in use" or a system error.
 */
#include "data/Lock.h"

#include <cerrno>

namespace vx {

GameLockResult lockGameDirectory(FileSystem& fs) {
  GameLockResult r;
  int error = 0;
  r.lock = fs.tryLock(kLockFile, &error);
  if (!r.lock) {
    r.inUse = error == EWOULDBLOCK;
    r.error = r.inUse ? 0 : error;
  }
  return r;
}

}  // namespace vx
