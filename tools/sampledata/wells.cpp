/*
 * Gives bare fields and icon squares of an interface file a drawn background, by rewriting its
 * sections and then writing the pictures they name. AddWells goes form by form: a first pass reads
 * the components into Place records, a second moves the sections to a new list, adding a box
 * before a field or changing a square in place. The section index ties a Place to its section
 * across both passes. Sizes gather in one set over all forms, so fields of equal size share one
 * picture.
 */
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/sampledata/HudBarForms.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/Wells.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

struct Place {
  size_t section;
  std::string name, sprite;
  int type = -1, x = 0, y = 0, w = 0, h = 0;
};

// The pointer leads into the section's own keys, so it holds only until they change. The first of
// repeated keys wins.
const std::string* Key(const ifpwriter::Section& s, const char* key) {
  for (const auto& [k, v] : s.keys)
    if (k == key) return &v;
  return nullptr;
}

// Overwrites in place where the key exists, even with an empty value, so no second entry for it
// arises.
void SetKey(ifpwriter::Section& s, const char* key, const std::string& value) {
  for (auto& [k, v] : s.keys)
    if (k == key) {
      v = value;
      return;
    }
  s.Set(key, value);
}

Place Read(const ifpwriter::Section& s, size_t index) {
  Place p;
  p.section = index;
  // With no '_' in the name, rfind gives npos, and npos + 1 wraps to 0: the whole name is kept.
  p.name = s.name.substr(s.name.rfind('_') + 1);
  if (const std::string* t = Key(s, "Type")) p.type = std::atoi(t->c_str());
  if (const std::string* v = Key(s, "Position")) std::sscanf(v->c_str(), "%d,%d", &p.x, &p.y);
  if (const std::string* v = Key(s, "Size")) std::sscanf(v->c_str(), "%d,%d", &p.w, &p.h);
  if (const std::string* v = Key(s, "SprName")) p.sprite = *v;
  return p;
}

// Shared edges count as inside: a 32 wide item at x 10 fits an outer one that ends at 42.
bool Holds(const Place& outer, const Place& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// A custom-drawn square of an item's, a pet's or a skill's icon size.
bool IsSlot(const Place& p) { return p.type == 3 && std::abs(p.w - p.h) <= 2 && p.w >= 28 && p.w <= 40; }

bool IsNotice(const std::string& form, const std::string& name) {
  if (form != "Main1") return false;
  for (const char* icon : kNoticeIcons)
    if (name == icon) return true;
  return false;
}

bool IsNumber(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

std::string WellSprite(int w, int h, std::set<std::pair<int, int>>* sizes) {
  sizes->insert({w, h});
  return "UI_WELL_" + std::to_string(w) + "x" + std::to_string(h) + ".spr";
}

}  // namespace

bool AddWells(ifpwriter::File& f, const fs::path& ui) {
  std::vector<ifpwriter::Section>& sections = f.Sections();
  std::vector<ifpwriter::Section> out;
  out.reserve(sections.size() + 128);
  std::set<std::pair<int, int>> sizes;
  size_t i = 0;
  while (i < sections.size()) {
    if (sections[i].name.rfind("INTERFACE_", 0) != 0) {
      out.push_back(std::move(sections[i++]));
      continue;
    }
    // One form: its section and its components up to the next form.
    size_t end = i + 1;
    while (end < sections.size() && sections[end].name.rfind("INTERFACE_", 0) != 0) ++end;
    // All places are read before any section is moved away, since the second pass needs the whole
    // form: the bag panel's marker may come after the slots it affects.
    std::vector<Place> places;
    bool bagPanel = false;
    for (size_t k = i + 1; k < end; ++k)
      if (sections[k].name.rfind("COMPONENT_", 0) == 0) {
        places.push_back(Read(sections[k], k));
        bagPanel |= places.back().name == "bpage1a";
      }
    const std::string form = sections[i].name.substr(10);
    out.push_back(std::move(sections[i]));
    size_t next = 0;  // the next place of `places`
    for (size_t k = i + 1; k < end; ++k) {
      ifpwriter::Section& s = sections[k];
      // Places were stored in section order, so one step forward per match keeps them paired;
      // other sections get null.
      const Place* here = next < places.size() && places[next].section == k ? &places[next++] : nullptr;
      // Only components listed earlier can underlie this one. Their types are those first read, so
      // boxes and slots made here don't count.
      bool underlaid = false;
      if (here)
        for (const Place* p = places.data(); p != here && !underlaid; ++p)
          underlaid = p->type == 2 && !p->sprite.empty() && Holds(*p, *here);
      if (here && here->type == 0 && !underlaid && here->w > 0 && here->h > 0) {
        // The field's box, as large as the field, right before it.
        ifpwriter::Section box{s.name + "well", {}};
        box.Set("Type", 2).Sprite(WellSprite(here->w, here->h, &sizes)).Pos(here->x, here->y).Size(here->w, here->h);
        out.push_back(std::move(box));
      } else if (here && IsSlot(*here) && !underlaid && !(bagPanel && IsNumber(here->name)) &&
                 !IsNotice(form, here->name)) {
        SetKey(s, "Type", "4");
        if (here->sprite.empty()) SetKey(s, "SprName", WellSprite(here->w, here->h, &sizes));
      }
      out.push_back(std::move(s));
    }
    i = end;
  }
  sections = std::move(out);
  bool ok = true;
  // The file name must match the one WellSprite put in the sections. After a failed write the
  // remaining sizes are not tried.
  for (const auto& [w, h] : sizes)
    ok = ok && pictures::Write(ui, "UI_WELL_" + std::to_string(w) + "x" + std::to_string(h) + ".spr",
                               {pictures::Picture(w, h, 0, 0, [w = w, h = h](int x, int y) {
                                 // A light rim round a dark, sunken face.
                                 if (pictures::Edge(x, y, w, h)) return pictures::Rgb(150, 132, 96);
                                 if (x == 1 || y == 1) return pictures::Rgb(8, 10, 14);
                                 return pictures::Rgb(20, 24, 32);
                               })});
  return ok;
}

}  // namespace sampledata
