// The character's relation lists, one per kind: 0 friends, 1 kept for the
// server, 2 traced players, 3 the block list, 4 allies. The server fills and
// changes them with main 64 (37 remove, 38 add, 39 online notice, 40 an
// ally's field, 41 fill, 107 clear); each list keeps online players first
// and tells the friend list of the rows that come and go.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct RelationRecord {
  uint32_t id = 0;
  char name[20] = {};
  uint8_t online = 0;
  uint8_t extra = 0;  // sent with the record and each notice; not shown
  uint32_t mapId = 0;
  uint8_t job = 0;
  uint8_t level = 0;
  char lastOffline[12] = {};
};

// The relation entry of 64/38 and 64/41.
inline constexpr size_t kRelationEntrySize = 45;

class RelationList {
 public:
  explicit RelationList(int kind = 0) : kind_(kind) {}
  ~RelationList();
  RelationList(const RelationList&) = delete;
  RelationList& operator=(const RelationList&) = delete;

  // 64/37..41 and 64/107: true when this list took the message.
  bool OnPacket(const uint8_t* frame, size_t size);
  // The last record with the id, or null.
  RelationRecord* Find(int32_t id) const;
  // A record whose name, or whose id in decimal, equals the text.
  bool Contains(const char* text) const;
  // Online records whose extra byte equals the value.
  int CountOnline(uint8_t value) const;
  // Puts an offline record with only an id in (a player the client itself
  // blocks before the server confirms).
  void Add(int32_t id);
  void Clear();

  int kind() const { return kind_; }
  const std::vector<RelationRecord*>& records() const { return records_; }

  // "你的好友[Ann]上线了." and its kinds: the online notice's text.
  static void FormatNotice(int kind, const char* name, bool online, char* out, size_t size);

 private:
  void Sort();
  void Remove(RelationRecord* r);

  int kind_ = 0;
  std::vector<RelationRecord*> records_;
};
