/*
 * Checks how UpdateFileList reads, changes and saves its entries, and how CUpdateListComparer
 * weighs a new list against a branch's records and local files. A comparer is given a branch and a
 * new list, then MarkKnownFiles runs, then Compare. Compare returns the number of files to fetch,
 * removes entries that need nothing and updates the branch's records. DropCommonFiles is a
 * separate step that takes out what the common branch already supplies.
 */
#include "launcher/app/UpdateFileList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/app/ServerList.h"
#include "tests/support/TempDir.h"

namespace {

// crc32("abc") = 0x352441C2
constexpr const char* kAbcCrc = "891568578";

std::unique_ptr<UpdateFileEntry> Entry(const std::string& name, int size, const std::string& crc, int type) {
  auto e = std::make_unique<UpdateFileEntry>();
  e->name = name;
  e->size = size;
  e->crc = crc;
  e->type = type;
  return e;
}

TEST(UpdateFileListTest, ParseSaveFindTakeUpdate) {
  testsupport::TempDir dir;
  // The crc is kept as text, sign included, and the type missing from the second entry reads as 0.
  dir.Write("UpdateFile.cfg",
            "[data.pak]\r\nsize=10\r\ncrc=-5\r\ntype=2\r\npath=v1/data.pak.patch\r\n[Client.ocx]\r\nsize=3\r\n");
  UpdateFileList list;
  ASSERT_TRUE(list.Parse("UpdateFile.cfg"));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(0)->path, "v1/data.pak.patch");
  EXPECT_EQ(list.At(0)->crc, "-5");
  EXPECT_EQ(list.At(1)->type, 0);
  EXPECT_EQ(list.Find("DATA.PAK"), list.At(0));
  UpdateFileEntry fresh = *Entry("new.pak", 7, "8", 3);
  // The name matches without regard to case. The entry takes the new size, crc and type but keeps
  // its own spelling.
  list.Update("client.OCX", fresh);
  EXPECT_EQ(list.At(1)->size, 7);
  EXPECT_EQ(list.At(1)->name, "Client.ocx");
  // A name not in the list is appended as a new entry.
  list.Update("new.pak", fresh);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_TRUE(list.At(2)->path.empty());
  // Take removes the entry and hands over its ownership, so later entries move down by one index.
  auto taken = list.Take("data.pak");
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(list.At(0)->name, "Client.ocx");
  EXPECT_EQ(list.Take("nosuch"), nullptr);
  ASSERT_TRUE(list.Save());
  // Save goes back to the file that was parsed. An entry without a path gets no path line.
  EXPECT_EQ(dir.Read("UpdateFile.cfg"),
            "[Client.ocx]\r\nsize=7\r\ncrc=8\r\ntype=3\r\n[new.pak]\r\nsize=7\r\ncrc=8\r\ntype=3\r\n");

  UpdateFileList missing;
  EXPECT_FALSE(missing.Parse("resource\\data9\\UpdateFile.cfg"));
  // The name is remembered even when the file cannot be read.
  EXPECT_EQ(missing.fileName(), "resource\\data9\\UpdateFile.cfg");
}

TEST(UpdateFileListTest, NamesAndPathsLeavingTheFolderAreRefused) {
  // Of ten entries two survive. Names are refused for a climb with .., a leading slash of either
  // kind, a drive letter or a control character. The last two have good names but a path that
  // leaves the folder, and that drops the whole entry.
  const std::string text =
      "[ok.pak]\n"
      "[..\\evil.exe]\n"
      "[sub\\..\\..\\x]\n"
      "[/etc/passwd]\n"
      "[\\root.bin]\n"
      "[C:\\win.ini]\n"
      "[ctl\x01name]\n"
      "[good.bin]\npath=v2/good.bin.patch\n"
      "[bad.bin]\npath=../../bad.bin\n"
      "[abs.bin]\npath=/abs.bin\n";
  UpdateFileList list;
  list.ParseBytes(text.data(), text.size());
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.At(i)->name);
  EXPECT_EQ(names, (std::vector<std::string>{"ok.pak", "good.bin"}));
}

// One comparison case: a branch record (or none), a local file (or none),
// the new list's entry; what happens to each.
struct CompareCase {
  const char* what;
  // Repair also checks the local file itself; a plain update goes by the record and by whether the
  // file exists.
  bool repair;
  bool hasRecord;
  int recordSize;
  // Compared with the new crc as text, so 00123 and 123 differ. Against the crc of a local file it
  // is compared as a number, so leading zeros do not matter there.
  const char* recordCrc;
  int recordType;
  const char* localContent;  // null: no local file
  // May end in .patch; the record and the local file go by the name without it.
  const char* newName;
  int newSize;
  const char* newCrc;
  int newType;
  // expected
  bool fetched;
  // The entry leaves the new list because there is nothing to do for it.
  bool removed;
  // Fetched rows differ here: in a plain update a type 0 record whose file is missing keeps 0,
  // while one whose size differs ends at 1.
  int recordTypeAfter;  // -1: no record; a known file fetched stays 1 until recorded
  int newTypeAfter;     // -1: removed
};

TEST(CUpdateListComparerTest, ComparisonTable) {
  // Type 0 is fetched when the file is missing or its record is absent or different. Type 1 is
  // fetched only in a repair with the file missing. Type 2 is always fetched, type 3 only when
  // changed, and both become 0 when fetched. An unknown type such as 7 is neither fetched nor
  // removed.
  const std::vector<CompareCase> cases = {
      {"type 0 same, patch name", false, true, 3, "123", 0, "abc", "data3.pak.patch", 3, "123", 0, false, true, 0, -1},
      {"type 0 file missing", false, true, 3, "123", 0, nullptr, "data3.pak.patch", 3, "123", 0, true, false, 0, 0},
      {"type 0 size differs", false, true, 4, "123", 0, "abc", "a.pak", 3, "123", 0, true, false, 1, 0},
      {"type 0 crc text 00123 vs 123", false, true, 3, "00123", 0, "abc", "a.pak", 3, "123", 0, true, false, 1, 0},
      {"type 0 no record", false, false, 0, "", 0, "abc", "a.pak", 3, "123", 0, true, false, -1, 0},
      {"type 1 missing file, update", false, true, 3, "123", 0, nullptr, "a.bin", 3, "123", 1, false, false, 1, 1},
      {"type 1 same, record type differs", false, true, 3, "123", 0, "abc", "a.bin.patch", 3, "123", 1, false, true, 1, -1},
      {"type 1 missing file, no record", false, false, 0, "", 0, nullptr, "a.bin", 3, "123", 1, false, false, -1, 1},
      {"type 1 missing file, repair", true, true, 3, "123", 0, nullptr, "a.bin", 3, "123", 1, true, false, 1, 1},
      {"type 1 same and record already 1", false, true, 3, "123", 1, "abc", "a.bin", 3, "123", 1, false, false, 1, 1},
      {"type 2 always", false, true, 3, "123", 0, "abc", "a.dat", 3, "123", 2, true, false, 1, 0},
      {"type 3 changed", false, true, 3, "999", 0, "abc", "a.dat", 3, "123", 3, true, false, 1, 0},
      {"type 3 unchanged", false, true, 3, "123", 2, "abc", "a.dat", 3, "123", 3, false, true, 0, -1},
      {"repair, local crc differs from record", true, true, 3, "123", 0, "abc", "a.pak", 3, "123", 0, true, false, 1, 0},
      {"repair, local crc agrees", true, true, 3, kAbcCrc, 0, "abc", "a.pak", 3, kAbcCrc, 0, false, true, 0, -1},
      {"repair, record crc 00 prefixed agrees as a number", true, true, 3, "00891568578", 0, "abc", "a.pak", 3,
       "00891568578", 0, false, true, 0, -1},
      {"unknown type", false, true, 3, "123", 0, "abc", "a.pak", 3, "123", 7, false, false, 1, 7},
  };
  for (const CompareCase& c : cases) {
    testsupport::TempDir dir;
    std::string local = c.newName;
    // Turns data3.pak.patch into data3.pak, the name used for the local file and the record.
    CutAtPatch(&local);
    if (c.localContent) dir.Write("branch/" + local, c.localContent);
    BranchEntry branch;
    branch.folder = "branch\\";
    branch.files = std::make_unique<UpdateFileList>();
    branch.files->SetFileName("branch\\UpdateFile.cfg");
    if (c.hasRecord) branch.files->Add(Entry(local, c.recordSize, c.recordCrc, c.recordType));
    auto fresh = std::make_unique<UpdateFileList>();
    fresh->Add(Entry(c.newName, c.newSize, c.newCrc, c.newType));

    CUpdateListComparer comparer;
    comparer.SetBranch(&branch);
    comparer.SetNewList(std::move(fresh));
    // Has to come after both setters, since it matches the branch's records with the new list.
    comparer.MarkKnownFiles();
    const int count = comparer.Compare(c.repair);
    EXPECT_EQ(count, c.fetched ? 1 : 0) << c.what;
    UpdateFileList* list = comparer.newList();
    if (c.removed) {
      EXPECT_EQ(list->Count(), 0) << c.what;
    } else {
      ASSERT_EQ(list->Count(), 1) << c.what;
      EXPECT_EQ(list->At(0)->fetch, c.fetched) << c.what;
      // An entry that stays has lost its .patch ending as well.
      EXPECT_EQ(list->At(0)->name, local) << c.what;
      EXPECT_EQ(list->At(0)->type, c.newTypeAfter) << c.what;
    }
    UpdateFileEntry* record = branch.files->Find(local);
    if (c.recordTypeAfter < 0) {
      EXPECT_EQ(record, nullptr) << c.what;
    } else {
      ASSERT_NE(record, nullptr) << c.what;
      EXPECT_EQ(record->type, c.recordTypeAfter) << c.what;
    }
    branch.folder.clear();  // nothing to write back
  }
}

TEST(CUpdateListComparerTest, BranchListFollowsTheNewListOrderAndEmptyListChangesNothing) {
  testsupport::TempDir dir;
  dir.Write("b/a.pak", "abc");
  dir.Write("b/c.pak", "abc");
  BranchEntry branch;
  branch.folder = "b\\";
  branch.files = std::make_unique<UpdateFileList>();
  branch.files->Add(Entry("c.pak", 3, "1", 0));
  branch.files->Add(Entry("gone.pak", 3, "1", 2));
  branch.files->Add(Entry("a.pak", 3, "1", 0));
  CUpdateListComparer comparer;
  comparer.SetBranch(&branch);
  // An empty new list must not disturb the records: gone.pak still has type 2 afterwards.
  comparer.SetNewList(std::make_unique<UpdateFileList>());
  comparer.MarkKnownFiles();
  EXPECT_EQ(comparer.Compare(false), 0);
  EXPECT_EQ(branch.files->At(1)->type, 2);

  auto fresh = std::make_unique<UpdateFileList>();
  fresh->Add(Entry("a.pak", 3, "1", 0));
  fresh->Add(Entry("new.pak", 3, "1", 0));
  fresh->Add(Entry("c.pak", 3, "2", 0));
  // The comparer keeps its branch, but the replaced list has to be marked again.
  comparer.SetNewList(std::move(fresh));
  comparer.MarkKnownFiles();
  // a.pak is unchanged and leaves the list. new.pak has no record and c.pak has crc 2 instead of
  // 1, so two remain to fetch.
  EXPECT_EQ(comparer.Compare(false), 2);
  std::vector<std::string> order;
  for (int i = 0; i < branch.files->Count(); ++i) order.push_back(branch.files->At(i)->name);
  // The record unknown to the new list stays in front, and the others follow in the new list's
  // order. new.pak has no record yet.
  EXPECT_EQ(order, (std::vector<std::string>{"gone.pak", "a.pak", "c.pak"}));
  EXPECT_EQ(branch.files->Find("c.pak")->type, 1);  // known, fetched: type 1 until recorded
  EXPECT_EQ(comparer.newList()->At(0)->name, "new.pak");
  EXPECT_EQ(comparer.newList()->At(1)->name, "c.pak");
  branch.folder.clear();
}

TEST(CUpdateListComparerTest, DataBranchDropsOrdinaryCommonFilesButNeverTheClient) {
  testsupport::TempDir dir;
  dir.Write("Servers.cfg", "[Common]\nVersion=1\nBranchCount=2\n[a]\nBranchNO=0\n");
  // Equal to the Common version, so the current folder is the area's data0 and not the common
  // branch.
  dir.Write("resource/common/GameVersion.cfg", "1");
  dir.Write("resource/common/UpdateFile.cfg",
            "[shared.pak.patch]\ntype=0\n[Client.ocx]\ntype=0\n[special.pak]\ntype=2\n");
  CServerList servers;
  servers.CreateBranches();
  servers.SetChosenArea(servers.FirstArea());
  auto fresh = std::make_unique<UpdateFileList>();
  // All four are type 0 here, so what decides is the type in the common branch's list. shared.pak
  // has type 0 there and goes, special.pak has type 2 and stays, and own.pak is not there at all.
  // Client.ocx stays in spite of its type 0.
  for (const char* name : {"shared.pak", "Client.ocx", "special.pak", "own.pak"}) fresh->Add(Entry(name, 1, "1", 0));
  CUpdateListComparer comparer;
  comparer.SetBranch(servers.CurrentBranchFolder());
  ASSERT_EQ(comparer.branch(), servers.DataBranch(0));
  comparer.SetNewList(std::move(fresh));
  comparer.DropCommonFiles();
  std::vector<std::string> names;
  for (int i = 0; i < comparer.newList()->Count(); ++i) names.push_back(comparer.newList()->At(i)->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Client.ocx", "special.pak", "own.pak"}));
  // The common branch's record has lost its .patch ending too, which is how it could match
  // shared.pak.
  EXPECT_EQ(servers.commonBranch()->files->At(0)->name, "shared.pak");

  comparer.SetBranch(servers.commonBranch());  // nothing is dropped for the common branch
  comparer.DropCommonFiles();
  EXPECT_EQ(comparer.newList()->Count(), 3);
}

}  // namespace
