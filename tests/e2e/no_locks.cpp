// Preloaded into pelk-split by the safety tests: a file system that offers
// no locks, as some network mounts do. Every flock() fails with ENOLCK.
#include <errno.h>

extern "C" int flock(int, int) {
  errno = ENOLCK;
  return -1;
}
