/*
 * Builds a launcher folder in a TempDir, constructs CServerList over it and checks what the list
 * reads and what it changes on disk. Construction already parses Servers.cfg and moves loose
 * files; CreateBranches then sets up the data folders. The area passed to SetChosenArea decides,
 * together with the common branch's version, which folder and server version are current. The
 * files therefore have to be written before the list is constructed.
 */
#include "launcher/app/ServerList.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"

namespace {

// The sections after the fixed ones are areas named by their headings. OtherUpdateURL is no area,
// so two remain. The %BRANCHES% mark is filled in by Servers.
const char* kServers =
    "[Main]\r\n"
    "RegisterURL=http://reg/\r\n"
    "RegisterURL1=\r\n"
    "AccountManageURL=http://acc/\r\n"
    "[Root]\r\nCount=1\r\nRoot0=电信\r\n"
    "[Parent]\r\nCount=2\r\nParent0=一区\r\nRoot0=0\r\nColor0=3\r\nParent1=二区\r\nRoot1=0\r\n"
    "[Common]\r\nVersion=1.0.3\r\nBranchCount=%BRANCHES%\r\n"
    "[OtherUpdateURL]\r\nx=1\r\n"
    "[天瑞]\r\nparent=0\r\nUpdateURL=http://u0/cmp.php\r\nCount=2\r\nUpdateURL0=\r\nUpdateURL1=http://u1/cmp.php\r\n"
    "Version=2.0.0\r\nLancherTitle=(新)\r\nBranchNO=1\r\nStatus=12\r\nColor=5\r\n"
    "[万梁]\r\nparent=1\r\nVersion=2.1.0\r\nBranchNO=2\r\nStatus=21\r\n";

std::string Servers(int branches) {
  std::string text = kServers;
  // 10 is the length of the mark, percent signs included.
  text.replace(text.find("%BRANCHES%"), 10, std::to_string(branches));
  return text;
}

TEST(CServerListTest, ReadsTreePagesAndMarks) {
  testsupport::TempDir dir;
  dir.Write("Servers.cfg", Servers(0));
  dir.Write("resource/common/nb.pak", "");
  CServerList list;
  // The list under construction registers itself as the one Instance returns.
  ASSERT_EQ(CServerList::Instance(), &list);
  EXPECT_EQ(list.registerUrl(), "http://reg/");  // RegisterURL1 empty
  EXPECT_EQ(list.accountUrl(), "http://acc/");
  ASSERT_NE(list.FirstRoot(), nullptr);
  EXPECT_EQ(*list.FirstRoot(), "电信");
  EXPECT_EQ(list.NextRoot(), nullptr);
  ParentEntry* first = list.FirstParent();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->caption, "一区");
  EXPECT_EQ(first->color, 3);
  // The mark comes from the area whose parent index is 0, not from the parent's own keys.
  EXPECT_EQ(first->mark, 10);  // Status 12
  EXPECT_EQ(list.NextParent()->mark, 0);  // Status 21
  ASSERT_EQ(list.AreaCount(), 2);
  AreaEntry* area = list.FirstArea();
  EXPECT_EQ(area->name, "天瑞");
  // UpdateURL and UpdateURL1 count, while the empty UpdateURL0 is skipped, so index 1 holds the u1
  // address.
  ASSERT_EQ(area->updateUrls.Count(), 2);
  EXPECT_EQ(*area->updateUrls.At(1), "http://u1/cmp.php");
  EXPECT_EQ(area->title, "(新)");
  EXPECT_EQ(area->status, 12);
  EXPECT_EQ(list.NextArea()->name, "万梁");
  EXPECT_EQ(list.NextArea(), nullptr);
  EXPECT_FALSE(list.multiBranch());
}

TEST(CServerListTest, StatusMarksTable) {
  // Statuses 10, 12 and 19 give mark 10. 2, 21 and 112 give 0, so a 1 in the tens place of a
  // longer number is not enough.
  for (auto [status, mark] : {std::pair{12, 10}, {10, 10}, {19, 10}, {2, 0}, {21, 0}, {112, 0}}) {
    testsupport::TempDir dir;
    dir.Write("Servers.cfg", "[Parent]\nCount=1\nParent0=p\n[a]\nparent=0\nStatus=" + std::to_string(status) + "\n");
    CServerList list;
    EXPECT_EQ(list.FirstParent()->mark, mark) << status;
  }
}

TEST(CServerListTest, IndexesOutsideTheirListsAreRefused) {
  testsupport::TempDir dir;
  // Every index here points outside its list: root 9 with one root, parents -1 and 5 with one
  // parent, branches 7 and -1 with two branches. The root count is far above the keys present and
  // must not be believed.
  dir.Write("Servers.cfg",
            "[Root]\nCount=2000000000\nRoot0=r\n[Parent]\nCount=1\nParent0=p\nRoot0=9\n"
            "[Common]\nVersion=1\nBranchCount=2\n"
            "[a]\nparent=-1\nStatus=12\nBranchNO=7\n[b]\nparent=5\nStatus=15\nBranchNO=-1\n");
  // Equal to the Common version, so the common branch is current and the lookup goes on to the
  // area's bad branch number.
  dir.Write("resource/common/GameVersion.cfg", "1");
  CServerList list;
  list.CreateBranches();
  EXPECT_LE(list.RootCount(), 3);  // a count cannot exceed the keys present
  EXPECT_EQ(list.RootOf(*list.FirstParent()), nullptr);
  // Area a has status 12, which would give mark 10 if its parent of -1 were taken as the first
  // parent.
  EXPECT_EQ(list.FirstParent()->mark, 0);
  for (AreaEntry* area = list.FirstArea(); area; area = list.NextArea()) {
    EXPECT_EQ(list.ParentOf(*area), nullptr);
    list.SetChosenArea(area);
    EXPECT_EQ(list.CurrentBranchFolder(), nullptr) << area->name;
  }
}

TEST(CServerListTest, BranchCountThreeTrimsAndRecreatesDataFolders) {
  testsupport::TempDir dir;
  dir.Write("Servers.cfg", Servers(3));
  dir.Write("resource/common/GameVersion.cfg", "1.0.3");
  // With a count of 3 the valid folders are data0 to data2. data1 is left out so that it must be
  // created, and 3 to 5 are surplus. data4 also gets a nested file, so its removal has to be
  // recursive.
  for (int n : {0, 2, 3, 4, 5}) dir.Write("resource/data" + std::to_string(n) + "/GameVersion.cfg", "2.0.0");
  dir.Write("resource/data4/sub/file.bin", "x");
  {
    CServerList list;
    list.CreateBranches();
    ASSERT_EQ(list.DataBranchCount(), 3);
    for (int n : {3, 4, 5}) EXPECT_FALSE(dir.Exists("resource/data" + std::to_string(n))) << n;
    // The new folder starts at the common branch's version, while data0 keeps its own 2.0.0.
    EXPECT_EQ(dir.Read("resource/data1/GameVersion.cfg"), "1.0.3");
    EXPECT_EQ(list.DataBranch(1)->version, "1.0.3");
    EXPECT_EQ(list.DataBranch(1)->folder, "resource\\data1\\");
    EXPECT_EQ(list.DataBranch(0)->version, "2.0.0");
  }
  EXPECT_EQ(dir.Read("resource/data0/GameVersion.cfg"), "2.0.0");  // written back on release
}

TEST(CServerListTest, SingleBranchCreatesAndDeletesNoDataFolder) {
  // Counts 0 and 1 both mean that areas share the common branch; an existing data0 is then left as
  // it is.
  for (int count : {0, 1}) {
    testsupport::TempDir dir;
    dir.Write("Servers.cfg", Servers(count));
    dir.Write("resource/data0/keep.txt", "k");
    CServerList list;
    list.CreateBranches();
    EXPECT_EQ(list.DataBranchCount(), 0);
    EXPECT_TRUE(dir.Exists("resource/data0/keep.txt"));
    EXPECT_FALSE(dir.Exists("resource/data1"));
    list.SetChosenArea(list.FirstArea());
    EXPECT_EQ(list.CurrentBranchFolder(), list.commonBranch());
    // With no data branches the version wanted is the area's own, not the 1.0.3 of the Common
    // section.
    EXPECT_EQ(list.ServerVersion(), "2.0.0");
  }
}

TEST(CServerListTest, CommonBranchIsBroughtUpFirst) {
  testsupport::TempDir dir;
  dir.Write("Servers.cfg", Servers(3));
  // Behind the 1.0.3 in Servers.cfg, so the common branch is current for both areas until it is
  // saved at that version.
  dir.Write("resource/common/GameVersion.cfg", "1.0.2");
  CServerList list;
  list.CreateBranches();
  list.SetChosenArea(list.FirstArea());
  EXPECT_FALSE(list.IsCommonCurrent());
  EXPECT_EQ(list.CurrentBranchFolder(), list.commonBranch());
  EXPECT_EQ(list.ServerVersion(), "1.0.3");
  // NextArea goes on from the FirstArea call above and gives the second area, whose BranchNO is 2.
  list.SetChosenArea(list.NextArea());
  EXPECT_EQ(list.ServerVersion(), "1.0.3");

  list.SaveBranchVersion(list.commonBranch(), "1.0.3", false);
  EXPECT_EQ(dir.Read("resource/common/GameVersion.cfg"), "1.0.3");
  // Once the common branch is up to date, the same chosen area leads to its own data folder
  // without being chosen again.
  EXPECT_EQ(list.CurrentBranchFolder(), list.DataBranch(2));
  EXPECT_EQ(list.ServerVersion(), "2.1.0");
  list.SetChosenArea(list.FirstArea());
  EXPECT_EQ(list.CurrentBranchFolder(), list.DataBranch(1));
  EXPECT_EQ(list.ServerVersion(), "2.0.0");

  dir.Write("resource/data2/old.bin", "x");
  list.SaveBranchVersion(list.commonBranch(), "1.0.3", true);  // rebuild
  EXPECT_FALSE(dir.Exists("resource/data2/old.bin"));
  EXPECT_EQ(list.DataBranchCount(), 3);
  // The rebuilt folder is back at the common version, so the area's own updates have to be applied
  // to it again.
  EXPECT_EQ(dir.Read("resource/data2/GameVersion.cfg"), "1.0.3");
}

TEST(CServerListTest, LooseFilesMoveIntoTheCommonBranch) {
  testsupport::TempDir dir;
  dir.Write("Servers.cfg", Servers(0));
  dir.Write("data.pak", "new pack");
  dir.Write("resource/common/data.pak", "old pack");
  dir.Write("a.bin", "new bin");
  dir.Write("resource/common/a.bin", "old bin");
  dir.Write("b.bin", "b");
  dir.Write("GameVersion.cfg", "9.9.9");
  dir.Write("UpdateFile.cfg", "[x.pak]\r\nsize=1\r\ncrc=2\r\ntype=0\r\n");
  dir.Write("resource/common/UpdateFile.cfg", "[kept.pak]\r\nsize=1\r\ncrc=2\r\ntype=0\r\n");
  // Construction alone does the move. A loose .pak replaces the one in the common branch, but a
  // loose .bin gives way to an existing one; either way the loose file is gone afterwards.
  CServerList list;
  EXPECT_EQ(dir.Read("resource/common/data.pak"), "new pack");
  EXPECT_EQ(dir.Read("resource/common/a.bin"), "old bin");
  EXPECT_EQ(dir.Read("resource/common/b.bin"), "b");
  for (const char* gone : {"data.pak", "a.bin", "b.bin", "GameVersion.cfg", "UpdateFile.cfg"})
    EXPECT_FALSE(dir.Exists(gone)) << gone;
  // The common branch had no version file, so the loose one is taken over. It did have an
  // UpdateFile.cfg, so that one stays and the loose list is discarded.
  EXPECT_EQ(list.commonBranch()->version, "9.9.9");
  ASSERT_EQ(list.commonBranch()->files->Count(), 1);
  EXPECT_EQ(list.commonBranch()->files->At(0)->name, "kept.pak");
}

TEST(CServerListTest, DataPakListText) {
  testsupport::TempDir dir;
  dir.Write("Servers.cfg", Servers(3));
  dir.Write("resource/common/GameVersion.cfg", "1.0.3");
  dir.Write("resource/common/data0.pak", "");
  dir.Write("resource/common/data1.pak", "");
  dir.Write("resource/common/data3.pak", "");  // after a gap: not listed
  // Only .pak entries of type 0 are listed: skip.pak fails on its type and readme.txt on its
  // ending.
  dir.Write("resource/common/UpdateFile.cfg",
            "[common.pak]\r\ntype=0\r\n[skip.pak]\r\ntype=1\r\n[readme.txt]\r\ntype=0\r\n");
  dir.Write("resource/data1/UpdateFile.cfg", "[map.pak]\r\ntype=0\r\n[old.pak]\r\ntype=1\r\n");
  CServerList list;
  list.CreateBranches();
  // For a data branch the common packs come first, then the branch's own. data.pak is listed
  // although the test never creates it.
  list.SaveDataPakList(list.DataBranch(1));
  EXPECT_EQ(dir.Read("datapak.lst"),
            "resource\\common\\data.pak\r\n"
            "resource\\common\\data0.pak\r\n"
            "resource\\common\\data1.pak\r\n"
            "resource\\common\\common.pak\r\n"
            "resource\\data1\\map.pak\r\n");
  // For the common branch its packs appear once, and the file is written anew, not appended to.
  list.SaveDataPakList(list.commonBranch());
  EXPECT_EQ(dir.Read("datapak.lst"),
            "resource\\common\\data.pak\r\nresource\\common\\data0.pak\r\nresource\\common\\data1.pak\r\n"
            "resource\\common\\common.pak\r\n");
}

TEST(CServerListTest, AreaLmRoundTripAndMissingServersFile) {
  testsupport::TempDir dir;
  {
    CServerList none;
    // Without Servers.cfg the list can still be constructed; it is just empty and Open fails.
    EXPECT_FALSE(none.Open());
    EXPECT_EQ(none.AreaCount(), 0);
  }
  dir.Write("Servers.cfg", Servers(0));
  dir.Write("area.lm", "万梁");
  CServerList list;
  ASSERT_NE(list.areaLm(), nullptr);
  EXPECT_EQ(*list.areaLm(), "万梁");
  // Saving writes the name of the chosen area, so one has to be chosen first.
  list.SetChosenArea(list.FindArea("天瑞"));
  EXPECT_TRUE(list.SaveDxxLm());
  EXPECT_EQ(dir.Read("area.lm"), "天瑞");
  ASSERT_TRUE(list.Load());
  EXPECT_EQ(list.chosenArea(), nullptr);  // a reload drops the choice
}

}  // namespace
