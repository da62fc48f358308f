// A completion engine on epoll: callers post a receive or a send on a
// socket and one of the worker threads later takes its completion (the byte
// count, 0 for a closed or failed socket) with Get. At most one receive and
// one send may be outstanding per channel. Completions can also be posted
// by hand; an eventfd wakes the workers for them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace plat::net {

// One outstanding operation; callers embed it in their own request records.
struct IoRequest {
  int op = 0;        // the caller's operation code
  uint32_t tag = 0;  // the caller's value at the time of the post, given back with the completion
  char* buffer = nullptr;
  size_t length = 0;
};

// One socket tied to the engine. Owned by the caller and must outlive the
// engine's workers (the socket layer pools them); reusable for a new socket
// after Detach.
struct Channel {
  std::mutex lock;
  int fd = -1;
  void* key = nullptr;
  IoRequest* recv = nullptr;  // posted receive waiting for data
  IoRequest* send = nullptr;  // posted send waiting for room
  bool registered = false;
};

class CompletionPort {
 public:
  CompletionPort() = default;
  ~CompletionPort();
  CompletionPort(const CompletionPort&) = delete;
  CompletionPort& operator=(const CompletionPort&) = delete;

  bool Create();
  void Destroy();

  // Ties the socket (made non-blocking here) to the engine under the key.
  bool Attach(Channel* channel, int fd, void* key);
  // Unties it: an outstanding receive completes with 0 bytes; an
  // outstanding send is dropped. The caller closes the socket afterwards.
  void Detach(Channel* channel);

  // Post a receive into buffer (length bytes) or a send of length bytes.
  // A send is tried at once; either completes later through Get.
  bool Receive(Channel* channel, IoRequest* request, char* buffer, size_t length);
  bool Send(Channel* channel, IoRequest* request, const char* buffer, size_t length);
  // Queues a completion by hand; a null request is the conventional "stop".
  void Post(void* key, IoRequest* request, uint32_t bytes);

  // Blocks until a completion is available; tag is the request's tag as it
  // was when the operation was posted.
  void Get(uint32_t* bytes, void** key, IoRequest** request, uint32_t* tag);

 private:
  struct Completion {
    void* key;
    IoRequest* request;
    uint32_t bytes;
    uint32_t tag;
  };
  void Push(const Completion& c);
  bool TryPop(Completion* c);
  void Arm(Channel* channel);  // under channel->lock
  void Service(Channel* channel, uint32_t events);

  int epoll_ = -1;
  int wake_ = -1;
  std::mutex queueLock_;
  std::deque<Completion> queue_;
};

}  // namespace plat::net
