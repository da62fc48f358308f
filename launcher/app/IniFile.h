// The launcher's INI reader and writer: an ordered model of sections and
// keys that keeps the file's order and its duplicates. Names compare without
// regard to ASCII case; texts are bytes in code page 936.
#pragma once
#include <memory>
#include <string>
#include <vector>

class CIniFile {
 public:
  CIniFile() = default;
  ~CIniFile() = default;
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;

  // Appends the file's sections to those held; false when it cannot be read.
  // A file starting with FF FE is UTF-16LE text.
  bool Load(const char* path);
  // Parses text held in memory, as Load does with a file's bytes.
  void LoadFromBytes(const char* data, size_t size);
  bool Save(const char* path) const;
  void Clear();

  int SectionCount() const { return static_cast<int>(sections_.size()); }
  bool FindSection(const char* name);
  bool FirstSection();
  bool NextSection();
  bool SelectSection(int index);
  const char* CurrentSectionName() const;

  int KeyCount() const;
  bool FirstKey();
  bool NextKey();
  bool SelectKey(int index);
  const char* CurrentKeyName() const;
  const char* CurrentKeyValue() const;

  // Texts returned belong to the object and stay valid until it changes.
  const char* GetString(const char* key, const char* def);
  const char* GetString(const char* section, const char* key, const char* def);
  int GetInt(const char* key, int def);
  int GetInt(const char* section, const char* key, int def);
  double GetFloat(const char* key, double def);
  double GetFloat(const char* section, const char* key, double def);

  void SetString(const char* section, const char* key, const char* value);
  void SetInt(const char* section, const char* key, int value);
  void SetFloat(const char* section, const char* key, double value);

 private:
  struct Key {
    std::string name;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<std::unique_ptr<Key>> keys;
  };

  void ParseText(const char* text, size_t size);
  Section* Find(const char* name) const;
  const Key* FindKey(const char* key) const;
  bool UseSection(const char* section);

  std::vector<std::unique_ptr<Section>> sections_;
  int sectionIndex_ = -1;
  Section* section_ = nullptr;
  int keyIndex_ = -1;
  Key* key_ = nullptr;
};
