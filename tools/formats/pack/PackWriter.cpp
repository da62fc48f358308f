/*
 * Collects named entries and lays them out as one pack. The constructor derives the method from
 * the tag, Add queues the items, and Build writes their data and then a directory that refers to
 * it by offset from the start of the file. Build changes no members, so it can be repeated, and
 * damage must be set before it to show in the result.
 */
#include "tools/formats/pack/PackWriter.h"

#include <cstring>
#include <fstream>

#include "tools/formats/pack/LzariEncoder.h"
#include "tools/formats/pack/LzssEncoder.h"

namespace packfmt {
namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutName(std::vector<uint8_t>& out, const std::string& name) {
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
}

}  // namespace

PackWriter::PackWriter(std::string_view tag) {
  std::memset(tag_, 0, sizeof tag_);
  // A short tag stays padded with zeros and a long one is cut to four bytes.
  std::memcpy(tag_, tag.data(), tag.size() < 4 ? tag.size() : 4);
  if (std::memcmp(tag_, "pKLo", 4) == 0)
    method_ = 0;
  else if (std::memcmp(tag_, "pKLa", 4) == 0)
    method_ = 2;
  else
    method_ = 1;
}

void PackWriter::Add(std::string_view path, std::vector<uint8_t> data, bool stored) {
  size_t cut = path.rfind('\\');
  Item item;
  if (cut == std::string_view::npos) {
    // Without a backslash the folder name stays empty, and Build lists such items under a folder
    // with that empty name.
    item.name = path;
  } else {
    item.folder = path.substr(0, cut);
    item.name = path.substr(cut + 1);
  }
  item.data = std::move(data);
  // With method 0 items must be marked stored here, because Pack would otherwise run LZSS on them.
  item.stored = stored || method_ == 0 || item.data.empty();
  items_.push_back(std::move(item));
}

void PackWriter::Add(std::string_view path, std::string_view text, bool stored) {
  Add(path, std::vector<uint8_t>(text.begin(), text.end()), stored);
}

std::vector<uint8_t> PackWriter::Pack(const std::vector<uint8_t>& data) const {
  return method_ == 2 ? LzariEncode(data.data(), data.size()) : LzssEncode(data.data(), data.size());
}

std::vector<uint8_t> PackWriter::Build() const {
  std::vector<uint8_t> file;
  // Entry data, in the order added.
  struct Placed {
    uint32_t offset, packedSize;
  };
  std::vector<Placed> placed;
  for (const Item& item : items_) {
    // packedSize stays 0 for stored data. Packed entries are never empty, so their size is never 0
    // and the two cases stay distinct.
    Placed p{static_cast<uint32_t>(file.size()), 0};
    if (item.stored) {
      file.insert(file.end(), item.data.begin(), item.data.end());
    } else {
      std::vector<uint8_t> packed = Pack(item.data);
      p.packedSize = static_cast<uint32_t>(packed.size());
      file.insert(file.end(), packed.begin(), packed.end());
    }
    placed.push_back(p);
  }

  // Directory body: folders in order of first appearance, each followed by
  // its entries in the order added.
  std::vector<std::string> folders;
  for (const Item& item : items_) {
    bool known = false;
    for (const std::string& f : folders) known = known || f == item.folder;
    if (!known) folders.push_back(item.folder);
  }
  std::vector<uint8_t> body;
  PutU32(body, static_cast<uint32_t>(folders.size()) + (damage_ == PackDamage::kFolderCountTooLarge ? 1000 : 0));
  bool firstEntry = true;
  bool firstFolder = true;
  for (const std::string& folder : folders) {
    uint32_t count = 0;
    for (const Item& item : items_) count += item.folder == folder;
    if (firstFolder && damage_ == PackDamage::kEntryCountTooLarge) count += 1000;
    firstFolder = false;
    PutU32(body, count);
    PutName(body, folder);
    // placed runs parallel to items_, so i links an entry to its data even though the directory is
    // grouped by folder and the data is not.
    for (size_t i = 0; i < items_.size(); ++i) {
      const Item& item = items_[i];
      if (item.folder != folder) continue;
      uint32_t offset = placed[i].offset;
      if (firstEntry && damage_ == PackDamage::kEntryOutside) offset = 0x7FFFFFF0u;
      firstEntry = false;
      PutU32(body, static_cast<uint32_t>(item.data.size()));
      PutU32(body, placed[i].packedSize);
      PutU32(body, offset);
      PutName(body, item.name);
    }
  }
  // Each folder has at least one entry, so the last byte is the zero of an entry name. A body of 4
  // bytes is the folder count alone and has no name to cut.
  if (damage_ == PackDamage::kNameUnterminated && body.size() > 4) body.pop_back();

  // Taken before the tag is appended, since the last four bytes must lead to the tag.
  const uint32_t directory = static_cast<uint32_t>(file.size());
  file.insert(file.end(), tag_, tag_ + 4);
  PutU32(file, static_cast<uint32_t>(body.size()));
  if (method_ == 0) {
    // A stored body has the same packed and unpacked size, so the value is written twice.
    PutU32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
  } else {
    std::vector<uint8_t> packed = Pack(body);
    PutU32(file, static_cast<uint32_t>(packed.size()));
    file.insert(file.end(), packed.begin(), packed.end());
  }
  if (damage_ == PackDamage::kDirectorySizeOutside) {
    // The two sizes follow the four-byte tag, at +4 and +8.
    SetU32(file, directory + 4, 0x40000000u);
    SetU32(file, directory + 8, 0x40000000u);
  }
  PutU32(file, damage_ == PackDamage::kDirectoryOffsetOutside ? static_cast<uint32_t>(file.size()) : directory);
  if (damage_ == PackDamage::kTooShort) file.resize(3);
  return file;
}

bool PackWriter::WriteFile(const std::filesystem::path& path) const {
  std::vector<uint8_t> bytes = Build();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace packfmt
