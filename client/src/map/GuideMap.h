// The guide map ("MiniMap\GuideMap.dat"): for every map its NPC markers
// (kind 0) and monster areas (kind 1), each a named point in map pixels,
// looked up by id or by name. One global instance, loaded by the start-up
// loader; the name lists hold the markers of the maps open to the
// character's country and are rebuilt once the character is in the world.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The version tags of "GuideMap.dat"; any other first value is the oldest layout.
inline constexpr uint32_t kGuideMapTag12 = 0x11111112;
inline constexpr uint32_t kGuideMapTag13 = 0x11111113;
inline constexpr uint32_t kGuideMapTag14 = 0x11111114;

struct GuideElement {
  std::string title;
  std::string name;
  int32_t x = 0, y = 0;
  int32_t kind = 0;  // 0 NPC, 1 monster area
  int32_t id = 0;    // map id x 10000 + number; 0 in the oldest layout
  int32_t extra = 0;
};

struct GuideMapEntry {
  std::string name;  // also the name of the map's picture
  int32_t mapId = 0;
  int32_t width = 0, height = 0;  // pixels, copied from the map once a view shows it
  int32_t country = 0;            // 0 open to every country
  // For kind 0 and kind 1: by id (owning), by name length, by name.
  std::vector<GuideElement*> byId[2];
  std::vector<GuideElement*> byLength[2];
  std::vector<GuideElement*> byName[2];

  GuideElement* FindById(int32_t id, int kind) const;
  void Free();
};

// One map record as the file holds it.
struct GuideMapRecord {
  int32_t mapId = 0;
  std::string name;
  int32_t country = 0;
  std::vector<GuideElement> markers;  // every kind, as read
};

// Reads the file; the records read (none when the file is missing, empty
// or damaged from its start) and the version tag. Reading stops at the
// head's count and at the first record that is cut short or whose text
// has no end.
int ReadGuideMapFile(const char* path, std::vector<GuideMapRecord>* out, uint32_t* tag);
int ParseGuideMapBytes(const uint8_t* data, size_t size, std::vector<GuideMapRecord>* out, uint32_t* tag);

class GuideMap {
 public:
  static GuideMap* Instance() { return s_instance; }  // null before Create
  static GuideMap* Create();
  static void Free();
  // The name of a map of the list, or none.
  static const char* MapName(int32_t mapId);

  bool Load(const char* path);
  void RebuildNameLists();
  GuideMapEntry* FindMap(int32_t mapId) const;
  // The index of the map's entry in the list, -1 when not listed.
  int IndexOf(int32_t mapId) const;
  GuideElement* FindElementById(int32_t id, int kind, int32_t* mapId) const;
  GuideElement* FindElement(const char* name, int kind, int32_t* mapId) const;

  const std::vector<GuideMapEntry*>& maps() const { return maps_; }
  const std::vector<GuideElement*>& names(int kind) const { return names_[kind]; }

 private:
  GuideMap() = default;
  ~GuideMap();
  void FreeEntries();
  static GuideMap* s_instance;
  std::vector<GuideMapEntry*> maps_;
  std::vector<GuideElement*> names_[2];
};
