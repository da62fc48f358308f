// Writes the interface definition file ("Interface.IFP"): INI sections
// INTERFACE_<form> with their keys, each followed by the COMPONENT_ sections
// of its components, in the order they were described.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace ifpwriter {

struct Section {
  std::string name;  // the whole section name
  std::vector<std::pair<std::string, std::string>> keys;

  Section& Set(const std::string& key, const std::string& value) {
    keys.emplace_back(key, value);
    return *this;
  }
  Section& Set(const std::string& key, int value) { return Set(key, std::to_string(value)); }
  Section& Pair(const std::string& key, int a, int b) { return Set(key, std::to_string(a) + "," + std::to_string(b)); }
  Section& Pos(int x, int y) { return Pair("Position", x, y); }
  Section& Size(int w, int h) { return Pair("Size", w, h); }
  Section& Sprite(const std::string& file) { return Set("SprName", file); }
  Section& Caption(int alignment, const std::string& text) { return Set("Caption", std::to_string(alignment) + "," + text); }
  Section& Color(int r, int g, int b) {
    return Set("CaptionColor", std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b));
  }
};

class File {
 public:
  // A form section; its background key is "sprName".
  Section& Form(const std::string& name, const std::string& sprName = "") {
    sections_.push_back({"INTERFACE_" + name, {}});
    if (!sprName.empty()) sections_.back().Set("sprName", sprName);
    return sections_.back();
  }
  // A component section: COMPONENT_<form>_<name> (any text before the last "_" is allowed).
  Section& Component(const std::string& sectionSuffix, int type) {
    sections_.push_back({"COMPONENT_" + sectionSuffix, {}});
    sections_.back().Set("Type", type);
    return sections_.back();
  }
  Section& Raw(const std::string& sectionName) {
    sections_.push_back({sectionName, {}});
    return sections_.back();
  }

  // Every section so far, in file order (a writer may revise them before Text).
  std::vector<Section>& Sections() { return sections_; }

  std::string Text() const {
    std::string out;
    for (const Section& s : sections_) {
      out += "[" + s.name + "]\r\n";
      for (const auto& [k, v] : s.keys) out += k + "=" + v + "\r\n";
      out += "\r\n";
    }
    return out;
  }

 private:
  std::vector<Section> sections_;
};

}  // namespace ifpwriter
