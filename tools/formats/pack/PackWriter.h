// Writes pack files: the entries' data, then the directory (tag, unpacked
// and packed size, body) and, in the last four bytes, the directory's
// offset. The tag chooses the method of the directory body and of every
// packed entry: "pKLo" stored, "pKLa" LZARI, any other LZSS.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace packfmt {

// Faults written on purpose, for readers' tests.
enum class PackDamage {
  kNone,
  kDirectoryOffsetOutside,  // the last four bytes point past the end of the file
  kDirectorySizeOutside,    // the directory body is said to run past the end of the file
  kEntryOutside,            // the first entry's data runs past the end of the file
  kFolderCountTooLarge,     // more folders are counted than the body holds
  kEntryCountTooLarge,      // the first folder counts more entries than the body holds
  kNameUnterminated,        // the body ends inside the last name
  kTooShort,                // the file is shorter than the directory offset field
};

class PackWriter {
 public:
  explicit PackWriter(std::string_view tag = "pKLs");

  // path: folder and file name separated by the last backslash
  // ("Data\Interface\m.spr"). Entries are packed in the pack's method
  // unless stored is true (empty files are always stored).
  void Add(std::string_view path, std::vector<uint8_t> data, bool stored = false);
  void Add(std::string_view path, std::string_view text, bool stored = false);

  void SetDamage(PackDamage damage) { damage_ = damage; }

  std::vector<uint8_t> Build() const;
  bool WriteFile(const std::filesystem::path& file) const;

 private:
  struct Item {
    std::string folder;
    std::string name;
    std::vector<uint8_t> data;
    bool stored;
  };
  std::vector<uint8_t> Pack(const std::vector<uint8_t>& data) const;

  char tag_[4];
  int method_;  // 0 stored, 1 LZSS, 2 LZARI
  std::vector<Item> items_;
  PackDamage damage_ = PackDamage::kNone;
};

}  // namespace packfmt
