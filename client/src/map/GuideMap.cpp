/*
 * Turns the guide map file into a list of maps with their markers and answers look-ups by id or by
 * name. Load parses the bytes into plain records, then builds one entry per map whose three lists
 * share the same marker objects. The searches are binary, so they rely on the sorting done by Load
 * and RebuildNameLists. Load empties the name lists, so FindElement finds nothing until
 * RebuildNameLists has run, while look-ups by id work at once.
 */
#include "client/src/map/GuideMap.h"

#include <algorithm>
#include <cstring>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/RecordCursor.h"
#include "client/src/player/Character.h"

GuideMap* GuideMap::s_instance = nullptr;

namespace {

// A zero-ended text into out; false (and the cursor failed) when the text
// has no zero byte inside the data.
bool ReadText(RecordCursor& c, std::string* out) {
  char* text = c.Text();
  if (!text) return false;
  *out = text;
  MemFree(text);
  return true;
}

bool ReadMarker(RecordCursor& c, uint32_t tag, GuideElement* m) {
  // Under any other tag the data has neither field, so the marker keeps id 0 and kind 0.
  if (tag == kGuideMapTag12 || tag == kGuideMapTag13 || tag == kGuideMapTag14) {
    m->id = c.I32();
    m->kind = c.I32();
  }
  m->x = c.I32();
  m->y = c.I32();
  if (tag == kGuideMapTag13 || tag == kGuideMapTag14) m->extra = c.I32();
  return ReadText(c, &m->name) && ReadText(c, &m->title) && c.ok();
}

bool ReadRecord(RecordCursor& c, uint32_t tag, GuideMapRecord* r) {
  r->mapId = c.I32();
  c.Skip(16);
  std::string second;
  // The second text is not kept, but reading it moves the cursor on to the marker count.
  if (!ReadText(c, &r->name) || !ReadText(c, &second)) return false;
  uint32_t count = c.U32();
  r->country = tag == kGuideMapTag14 ? c.I32() : 0;
  if (!c.ok()) return false;
  // No memory is reserved from the count: one too high for the data ends at the first marker that
  // cannot be read, and the whole record is then dropped.
  for (uint32_t i = 0; i < count; ++i) {
    GuideElement m;
    if (!ReadMarker(c, tag, &m)) return false;
    r->markers.push_back(std::move(m));
  }
  return true;
}

bool ByName(const GuideElement* a, const GuideElement* b) { return std::strcmp(a->name.c_str(), b->name.c_str()) < 0; }

}  // namespace

int ParseGuideMapBytes(const uint8_t* data, size_t size, std::vector<GuideMapRecord>* out, uint32_t* tag) {
  out->clear();
  RecordCursor c(data, size);
  uint32_t version = c.U32();
  uint32_t count = c.U32();
  if (tag) *tag = version;
  // Records past the head's count are not the file's: they are left unread.
  while (c.ok() && !c.atEnd() && out->size() < count) {
    GuideMapRecord r;
    if (!ReadRecord(c, version, &r)) break;
    out->push_back(std::move(r));
  }
  return static_cast<int>(out->size());
}

int ReadGuideMapFile(const char* path, std::vector<GuideMapRecord>* out, uint32_t* tag) {
  out->clear();
  size_t size = 0;
  uint8_t* data = path ? ReadWholeFile(path, &size, true) : nullptr;
  // The tag is left unwritten here, so a caller that reads it must give it a value first.
  if (!data) return 0;
  int n = ParseGuideMapBytes(data, size, out, tag);
  FreeFileData(data);
  return n;
}

GuideElement* GuideMapEntry::FindById(int32_t id, int kind) const {
  // The kind indexes the lists below, so other values must stop here.
  if (kind != 0 && kind != 1) return nullptr;
  const std::vector<GuideElement*>& list = byId[kind];
  auto it = std::lower_bound(list.begin(), list.end(), id, [](const GuideElement* e, int32_t v) { return e->id < v; });
  return it != list.end() && (*it)->id == id ? *it : nullptr;
}

void GuideMapEntry::Free() {
  for (int k = 0; k < 2; ++k) {
    // byId owns the markers; the other two lists hold the same pointers, so deleting through them
    // as well would free a marker twice.
    for (GuideElement* e : byId[k]) delete e;
    byId[k].clear();
    byLength[k].clear();
    byName[k].clear();
  }
  name.clear();
}

GuideMap* GuideMap::Create() {
  if (!s_instance) s_instance = new GuideMap();
  return s_instance;
}

void GuideMap::Free() {
  delete s_instance;
  s_instance = nullptr;
}

GuideMap::~GuideMap() { FreeEntries(); }

// Pointers handed out by the look-ups end here, and the name lists are cleared because they only
// borrow the markers.
void GuideMap::FreeEntries() {
  names_[0].clear();
  names_[1].clear();
  for (GuideMapEntry* e : maps_) {
    e->Free();
    delete e;
  }
  maps_.clear();
}

const char* GuideMap::MapName(int32_t mapId) {
  GuideMapEntry* e = s_instance ? s_instance->FindMap(mapId) : nullptr;
  return e ? e->name.c_str() : nullptr;
}

// The old maps are gone before the file is read, so a failed load leaves the list empty. False is
// also the answer when every record has map id 0, since those are skipped.
bool GuideMap::Load(const char* path) {
  FreeEntries();
  std::vector<GuideMapRecord> records;
  if (ReadGuideMapFile(path, &records, nullptr) == 0) return false;
  for (GuideMapRecord& r : records) {
    if (r.mapId == 0) continue;
    auto* entry = new GuideMapEntry();
    entry->name = r.name;
    entry->mapId = r.mapId;
    entry->country = r.country;
    for (GuideElement& m : r.markers) {
      if (m.kind != 0 && m.kind != 1) continue;
      auto* e = new GuideElement(m);
      entry->byId[m.kind].push_back(e);
      entry->byLength[m.kind].push_back(e);
      entry->byName[m.kind].push_back(e);
    }
    for (int k = 0; k < 2; ++k) {
      std::stable_sort(entry->byId[k].begin(), entry->byId[k].end(),
                       [](const GuideElement* a, const GuideElement* b) { return a->id < b->id; });
      std::stable_sort(entry->byLength[k].begin(), entry->byLength[k].end(),
                       [](const GuideElement* a, const GuideElement* b) { return a->name.size() < b->name.size(); });
      std::stable_sort(entry->byName[k].begin(), entry->byName[k].end(), ByName);
    }
    maps_.push_back(entry);
  }
  std::stable_sort(maps_.begin(), maps_.end(), [](const GuideMapEntry* a, const GuideMapEntry* b) { return a->mapId < b->mapId; });
  return !maps_.empty();
}

void GuideMap::RebuildNameLists() {
  if (!g_character) return;
  names_[0].clear();
  names_[1].clear();
  for (const GuideMapEntry* e : maps_) {
    // A character of country 2 gets the markers of maps with country 0 or 2.
    if (e->country != 0 && e->country != g_character->country) continue;
    for (int k = 0; k < 2; ++k) names_[k].insert(names_[k].end(), e->byId[k].begin(), e->byId[k].end());
  }
  // The sort is stable, so equal names stay in order of map id, and FindElement answers with the
  // one on the lowest map id.
  for (int k = 0; k < 2; ++k) std::stable_sort(names_[k].begin(), names_[k].end(), ByName);
}

GuideMapEntry* GuideMap::FindMap(int32_t mapId) const {
  auto it = std::lower_bound(maps_.begin(), maps_.end(), mapId,
                             [](const GuideMapEntry* e, int32_t v) { return e->mapId < v; });
  return it != maps_.end() && (*it)->mapId == mapId ? *it : nullptr;
}

int GuideMap::IndexOf(int32_t mapId) const {
  GuideMapEntry* e = FindMap(mapId);
  if (!e) return -1;
  return static_cast<int>(std::find(maps_.begin(), maps_.end(), e) - maps_.begin());
}

GuideElement* GuideMap::FindElementById(int32_t id, int kind, int32_t* mapId) const {
  // Id 230045 belongs to map 23. Ids up to 9999 would give map 0, which Load does not store.
  if (id <= 9999 || (kind != 0 && kind != 1)) return nullptr;
  GuideMapEntry* entry = FindMap(id / 10000);
  GuideElement* e = entry ? entry->FindById(id, kind) : nullptr;
  if (e && mapId) *mapId = id / 10000;
  return e;
}

GuideElement* GuideMap::FindElement(const char* name, int kind, int32_t* mapId) const {
  if (!name || (kind != 0 && kind != 1)) return nullptr;
  const std::vector<GuideElement*>& list = names_[kind];
  auto it = std::lower_bound(list.begin(), list.end(), name,
                             [](const GuideElement* e, const char* v) { return std::strcmp(e->name.c_str(), v) < 0; });
  // The search only gives the first name not below the wanted one, so equality is checked here;
  // upper and lower case differ.
  if (it == list.end() || std::strcmp((*it)->name.c_str(), name) != 0) return nullptr;
  if (mapId) *mapId = (*it)->id / 10000;
  return *it;
}
