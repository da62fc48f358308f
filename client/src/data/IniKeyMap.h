// Any INI file flattened into one map from "section_key" to the value text.
#pragma once
#include <map>
#include <string>

class IniKeyMap {
 public:
  explicit IniKeyMap(const char* path);  // an empty map when the file cannot be opened
  int GetInt(const char* key, int defaultValue) const;
  void Clear();
  size_t Size() const { return values_.size(); }

 private:
  std::map<std::string, std::string> values_;  // keys compare byte for byte
};
