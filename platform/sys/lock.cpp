/*
 * Builds a pthread mutex inside the object's own bytes and forwards each operation to it; it must
 * be unlocked when destroyed.
 */
#include "platform/sys/lock.h"

#include <pthread.h>

namespace plat::sys {
namespace {
// The header reserves 64 bytes aligned to 8 without naming pthread types; a larger native mutex
// stops the build here.
static_assert(sizeof(pthread_mutex_t) <= 64 && alignof(pthread_mutex_t) <= 8);
pthread_mutex_t* Native(unsigned char* storage) { return reinterpret_cast<pthread_mutex_t*>(storage); }
}  // namespace

AdaptiveMutex::AdaptiveMutex() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ADAPTIVE_NP);
  pthread_mutex_init(Native(storage_), &attr);
  pthread_mutexattr_destroy(&attr);
}
AdaptiveMutex::~AdaptiveMutex() { pthread_mutex_destroy(Native(storage_)); }
void AdaptiveMutex::lock() { pthread_mutex_lock(Native(storage_)); }
void AdaptiveMutex::unlock() { pthread_mutex_unlock(Native(storage_)); }
bool AdaptiveMutex::try_lock() { return pthread_mutex_trylock(Native(storage_)) == 0; }

}  // namespace plat::sys
