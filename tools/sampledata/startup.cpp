// The files the client's start-up reads: the display modes, the server
// list, the settings, the pack list and the pictures.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tools/sampledata/sampledata.h"


namespace fs = std::filesystem;

namespace sampledata {

bool WriteJpeg(const fs::path& file, int w, int h, const std::function<void(int x, int y, unsigned char* rgb)>& pixel) {
  const std::vector<uint8_t> bytes = EncodeJpeg(w, h, 90, pixel);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

void WriteText(const fs::path& root, const std::string& rel, const std::string& text) {
  fs::path p = root / rel;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

namespace {

// A dusk-coloured picture with rolling hills, for the wallpaper.
bool WriteLogo(const fs::path& file, int width, int height) {
  return WriteJpeg(file, width, height, [height](int x, int y, unsigned char* px) {
    double hill = height * (0.65 + 0.08 * std::sin(x * 0.013) + 0.04 * std::sin(x * 0.041 + 1.0));
    if (y > hill) {
      px[0] = static_cast<uint8_t>(30 + 20 * (y - hill) / height);
      px[1] = static_cast<uint8_t>(60 + 60 * (y - hill) / height);
      px[2] = 40;
    } else {
      double t = static_cast<double>(y) / hill;
      px[0] = static_cast<uint8_t>(40 + 200 * t);
      px[1] = static_cast<uint8_t>(30 + 110 * t);
      px[2] = static_cast<uint8_t>(90 + 30 * t);
    }
  });
}


}  // namespace

bool WriteStartupFiles(const fs::path& root) {
  WriteText(root, "data/videomodeconfig.ini",
            "[BlankBmp]\nFile=title\\blank.jpg\n"
            "[VideoMode1]\nWidth=800\nHeight=600\nBits=16\nVideoScale0=800,600\nInterfacePos=1\n"
            "[VideoMode2]\nWidth=1024\nHeight=768\nBits=16\nVideoScale0=1024,768\nInterfacePos=2\n");
  WriteText(root, "Servers.cfg",
            "[Main]\nAreaVersion=0\nExitGameUrl=\nReportURL=\nAccountManageURL=http://127.0.0.1/account\n"
            "GmChatPrefix=gmchat:\nBBSURL=http://127.0.0.1:8000/bbs.html\nFangChenMiUrl=http://127.0.0.1:8000/idcard.html\n"
            "[Parent]\nCount=1\nParent0=本地\n"
            "[Area1]\nName=测试一区\ngametitle=测试一区\nParent=0\nArea=1\nLineCount=2\n"
            "Name0=一线\nIP0=127.0.0.1\nPort0=17301\nName1=二线\nIP1=127.0.0.1\nPort1=17302\n");
  WriteText(root, "area.lm", "Area1\n");
  WriteText(root, "config/CFG.ini",
            "[SYSTEM]\nVideoModeIndex=0\nWindowModeIndex=0\nMusicVolume=100\nSoundVolume=100\nFPS=50\n"
            "IntoLineWithoutState=1\n");
  WriteText(root, "config/hotkey.ini", "[HotKey]\n");
  WriteText(root, "Data/gameconfig.ini",
            "[Game]\n[CommonSettings]\nScreenEffectID_Whack=-1\nScreenEffectID_IgnoreDefence=-1\n"
            "[CountrySystem]\nKingSpr=title_king.spr\nProtector1Spr=title_p1.spr\nProtector2Spr=title_p2.spr\n"
            "GenSpr=title_gen.spr\n");
  // 9811, the second worn treasure of the forging demo, is an artifact: the
  // server sends its five values (73/109).
  WriteText(root, "data/ShenQiCig.ini",
            "[4001]\nTypeCnt=1\nType1=1\nPer1=10:20:30:40\nValue1=5:10:15:20\n"
            "[9811]\nTypeCnt=5\nType1=0\nType2=3\nType3=7\nType4=10\nType5=13\n");
  WriteText(root, "data/logo_pic/wallpaper.INI", "[Wallpaper]\nPic1=title\\logo.jpg\n");
  // One of these stands under the splash of every entered map.
  WriteText(root, "data/jumpmaptip.txt",
            "[Tip]\nTip1=按M打开大地图，点击地图上的位置可以自动寻路。\n"
            "Tip2=按TAB选中最近的怪物，按空格拾取身边的物品。\nTip3=点击NPC\"演示\"可以看到游戏的各项功能。\n");
  WriteText(root, "datapak.lst", "data.pak\n");
  // The experience balls of the high levels, and a stand-in for the GM-chat
  // program that notes the argument it was given.
  WriteText(root, "data/AdvExpConfig.txt", "[60]\nball=4\n[61]\nball=4\n");
  WriteText(root, "resource/common/Ostrel.bin", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > ostrel.txt\n");
  fs::permissions(root / "resource/common/Ostrel.bin", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::replace);
  fs::create_directories(root / "title");
  return WriteLogo(root / "title" / "logo.jpg", 800, 600) && WriteLogo(root / "title" / "blank.jpg", 64, 48);
}

}  // namespace sampledata
