/*
 * Keeps and shows the bond between a master and apprentices: the player's own master, the
 * apprentice list and the points. OnPacket takes the 123 messages and changes these records, and
 * the draw callbacks read them afresh, so most changes need no refresh call. Clicks go through
 * OnRow to Select, or through OnButton to a request or a question box, whose answer Update handles
 * by the box's userValue. Row numbers count from 1, with -1 for no selection, and are lowered by
 * one to index apprentices. Update also asks for the list once the character is on a map.
 */
#include "client/src/windows/social/MasterMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/render/PixelOps.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ItemList.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/render/Sprite.h"
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/social/SocialTables.h"

namespace {

constexpr int kRows = 11;
// The questions in OnButton spell out these two sums as 50万 and 150万, so texts and constants must
// change together.
constexpr int32_t kLeaveCost = 500000;
constexpr int32_t kExpelCost = 1500000;
const char* const kApprenticeButtons[4] = {"private2", "team2", "leave", "out"};
// The position in this array is the column number; the cells in DrawRow and the cases in SortBy
// follow the same order.
const char* const kMasterHeaders[4] = {"name2", "lvl2", "zy2", "relation"};
const char* const kCaptions[6] = {"name", "id", "lv", "bp", "zy", "jy"};

Component* Find(Form* f, const char* name) { return f ? f->GetComponent(name) : nullptr; }
void MasterEnable(Form* f, const char* name, bool on) {
  if (Component* c = Find(f, name)) c->SetEnable(on);
}

// A comma goes in wherever the number of digits left is a multiple of 3: in 1234567 that is before
// the 2 and before the 5, giving 1,234,567. The test on i keeps 123456 from starting with a comma.
std::string Thousands(int64_t v) {
  std::string digits = std::to_string(v < 0 ? -v : v), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return v < 0 ? "-" + out : out;
}

int32_t CarriedMoney() { return g_character && g_character->bag ? g_character->bag->m_money : 0; }

void Whisper(uint32_t id, const char* name) {
  if (id) StartChatWhisper(name);
}

void InviteToTeam(uint32_t id) {
  if (!id) return;
  if (TeamMenu::EntryCount() > 5) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "队伍人数不允许增加了!");
    return;
  }
  if (ChatTraffic* t = ChatTraffic::Instance()) t->SendRequest(static_cast<int32_t>(id), 1);
}

void OnRow(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* m = static_cast<MasterMenu*>(user);
  for (int n = 1; n <= kRows; ++n) {
    char name[8];
    std::snprintf(name, sizeof name, "p%d", n);
    // The clicked component is matched against p1 to p11 and the scroll position added: with the
    // bar at 3, a click on p2 selects 5.
    if (Find(m->form, name) == e->component) m->Select((m->scroll ? m->scroll->position : 0) + n);
  }
}

void DrawRow(Component* c, int fx, int fy, int, void* user) {
  auto* m = static_cast<MasterMenu*>(user);
  int n = 0;
  if (!c->name || std::sscanf(std::strrchr(c->name, 'p') ? std::strrchr(c->name, 'p') : c->name, "p%d", &n) != 1) return;
  int index = (m->scroll ? m->scroll->position : 0) + n;
  if (index < 1 || index > static_cast<int>(m->apprentices.size())) return;
  const ApprenticeRecord& a = m->apprentices[index - 1];
  if (index == m->selected && m->lineSprite) {
    // The line sprite is cut to an area of 219 by 39 and to the clip already in force, so it
    // cannot spill out of either; the old clip is put back for whatever is drawn next.
    ClipRect saved = g_clipRect;
    int x = fx + c->x, y = fy + c->y + 2;
    SetClipRect(std::max(x, saved.left), std::max(y, saved.top), std::min(x + 219, saved.right),
                std::min(y + 39, saved.bottom));
    DrawSpriteFrame(m->lineSprite, 0, x, y, 256, 0);
    SetClipRect(saved.left, saved.top, saved.right, saved.bottom);
  }
  int grey = a.online ? 222 : 99;
  if (g_smallFont) Font::SetColor(g_smallFont, grey, grey, grey);
  char level[8];
  std::snprintf(level, sizeof level, "%d", a.level);
  // The length is bounded by the array, so a name that fills it without a terminator is not read
  // past its end.
  std::string nm(a.name, strnlen(a.name, sizeof a.name));
  const char* cells[4] = {nm.c_str(), level, JobName(a.job), a.graduated ? "已出师" : "未出师"};
  for (int i = 0; i < 4; ++i) {
    // Each cell takes its x and width from the header, so moving a header in the form moves the
    // column with it.
    Component* h = Find(m->form, kMasterHeaders[i]);
    if (!h) continue;
    if (g_smallFont) DrawText(g_smallFont, fx + h->x, fy + c->y + (c->height - 12) / 2, h->width, "%s", cells[i]);
  }
}

void DrawInfo(Component* c, int, int, int, void* user) {
  auto* m = static_cast<MasterMenu*>(user);
  c->SetCaption(Thousands(m->points).c_str(), 1);
  // One 金元宝 costs 100 points, as the 123/25 reply shows, so 12345 points appear as 12,345 and 123.
  if (Component* d = Find(m->form, "DianQuan")) d->SetCaption(Thousands(m->points / 100).c_str(), 1);
  bool has = m->master.id != 0;
  char text[6][48] = {};
  if (has) {
    std::snprintf(text[0], sizeof text[0], "%.*s", 16, m->master.name);
    std::snprintf(text[1], sizeof text[1], "%u", m->master.id);
    std::snprintf(text[2], sizeof text[2], "%d", m->master.level);
    std::snprintf(text[3], sizeof text[3], "%s", m->master.guild[0] ? m->master.guild : "无");
    std::snprintf(text[4], sizeof text[4], "%s", JobName(m->master.job));
    std::snprintf(text[5], sizeof text[5], "%s", OfficeRankName(m->master.nobleRank));
  }
  for (int i = 0; i < 6; ++i)
    if (Component* k = Find(m->form, kCaptions[i])) {
      k->SetCaption(text[i], 1);
      k->SetEnable(has && m->master.online);
    }
}

void OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component) return;
  auto* m = static_cast<MasterMenu*>(user);
  std::string name = e->component->name ? e->component->name : "";
  const ApprenticeRecord* sel =
      m->selected >= 1 && m->selected <= static_cast<int>(m->apprentices.size()) ? &m->apprentices[m->selected - 1]
                                                                                  : nullptr;
  // There is one box at a time, so one still open is replaced. The user value tells Update what
  // was asked: 1 for leaving the master, 2 for expelling an apprentice.
  auto ask = [m](const char* title, const char* text, uint32_t user) {
    MsgBox::Destroy(m->box);
    m->box = MsgBox::Create(title, text, 2, 0);
    if (m->box) m->box->userValue = user;
  };
  if (name == "private1") {
    Whisper(m->master.id, m->master.name);
  } else if (name == "private2") {
    if (sel) Whisper(sel->id, sel->name);
  } else if (name == "team1") {
    InviteToTeam(m->master.id);
  } else if (name == "team2") {
    if (sel) InviteToTeam(sel->id);
  } else if (name == "defection") {
    if (m->master.id) ask("确定叛离", "叛离将扣除50万金钱，确定要叛离吗？", 1);
  } else if (name == "leave") {
    if (sel) {
      ask("确定驱徒", "驱徒将扣除150万金钱，确定要驱徒吗？", 2);
      // The id is kept now because the selection may have changed by the time the question is
      // answered.
      m->expelId = sel->id;
    }
  } else if (name == "out") {
    if (sel) {
      uint8_t body[4];
      PutU32(body, sel->id);
      hud::Send(123, 4, body, 4);
    }
  } else if (name == "prize") {
    if (m->points > 99) hud::Send(123, 24, nullptr, 0);
  } else if (name == "close") {
    m->Close();
  } else {
    for (int i = 0; i < 4; ++i)
      if (name == kMasterHeaders[i]) m->SortBy(i);
  }
}

// Copies a wire record of `size` bytes and terminates its texts.
ApprenticeRecord ReadApprentice(const CharacterPayload& p) {
  ApprenticeRecord a;
  // The name lies at offset 4 and the level at 20, so its field spans 16 bytes; 15 are asked for,
  // and copying size() + 1 bytes brings the terminator along.
  a.id = p.U32(0);
  std::string n = p.Text(4, 15);
  std::memcpy(a.name, n.c_str(), n.size() + 1);
  a.level = p.U8(20), a.job = p.U8(21), a.graduated = p.U8(22), a.online = p.U8(23);
  return a;
}

// Like the apprentice record up to offset 20, where 20 bytes of guild name come in and move the
// four single bytes to 40..43.
MasterInfo ReadMaster(const CharacterPayload& p) {
  MasterInfo mi;
  mi.id = p.U32(0);
  std::string n = p.Text(4, 15), g = p.Text(20, 19);
  std::memcpy(mi.name, n.c_str(), n.size() + 1);
  std::memcpy(mi.guild, g.c_str(), g.size() + 1);
  mi.level = p.U8(40), mi.job = p.U8(41), mi.nobleRank = p.U8(42), mi.online = p.U8(43);
  return mi;
}

}  // namespace

void StartChatWhisper(const char* name) {
  ChatTraffic* t = ChatTraffic::Instance();
  if (!name || !*name || !t) return;
  if (ChatView* v = t->view()) {
    v->selectedChannel = 3;
    // The value 8 is 1 << 3, the bit of channel 3, so the selected channel is also switched on in
    // the mask: a mask of 1 becomes 9. The changed mask is sent before the whisper starts.
    v->channelMask = static_cast<uint8_t>(v->channelMask | 8);
  }
  t->SendChannelMask();
  t->StartWhisper(name);
}

MasterMenu* MasterMenu::Create() {
  auto* m = new MasterMenu(hud::FindForm("master"));
  m->lineSprite = LoadSprite("MB_TASK_LINE.spr", false);
  Form* f = m->form;
  // Without the form the menu is still returned and can take packets, so the methods have to cope
  // with a null form and scroll.
  if (!f) return m;
  m->scroll = CreateScrollBar(f, "up", "down", "bar", "area", true, 0, 0);
  for (int n = 1; n <= kRows; ++n) {
    char name[8];
    std::snprintf(name, sizeof name, "p%d", n);
    if (Component* c = f->GetComponent(name)) {
      c->SetEventCallback(OnRow, m);
      c->SetDrawCallback(DrawRow, m);
    }
  }
  const char* buttons[] = {"private1", "team1", "defection", "private2", "team2", "leave", "out", "prize",
                           "name2", "lvl2", "zy2", "relation", "close"};
  for (const char* b : buttons)
    if (Component* c = f->GetComponent(b)) c->SetEventCallback(OnButton, m);
  for (const char* b : kApprenticeButtons) MasterEnable(f, b, false);
  if (Component* c = f->GetComponent("prentice")) c->SetDrawCallback(DrawInfo, m);
  return m;
}

MasterMenu::MasterMenu(Form* f) : SwitchPage(f) {}

void MasterMenu::Destroy(MasterMenu* m) {
  if (!m) return;
  if (m->form) m->form->Close(true);
  MsgBox::Destroy(m->box);
  FreeSprite(m->lineSprite);
  if (m->scroll) m->scroll->Free();
  delete m;
}

void MasterMenu::Toggle(MasterMenu* m) {
  if (!m && g_mainMenu) m = g_mainMenu->masterMenu;
  if (!m || !m->form) return;
  if (m->form->open)
    m->Close();
  else
    m->Open(false);
}

void MasterMenu::Open(bool immediately) {
  if (!form) return;
  bool has = master.id != 0;
  for (const char* b : {"private1", "team1", "defection"}) MasterEnable(form, b, has);
  selected = -1;
  form->Open(immediately);
}

void MasterMenu::Close() {
  if (form) form->Close(true);
  Select(-1);
}

// Asks for the list once; while queried is set, further calls do nothing. The old list is emptied
// first because the records come back one at a time through 123/2.
void MasterMenu::Reset() {
  if (queried) return;
  apprentices.clear();
  hud::Send(123, 0, nullptr, 0);
  queried = 1;
}

void MasterMenu::SendQuery(uint8_t flag) { hud::Send(123, 31, &flag, 1); }

// Gives the highest scroll position: 11 apprentices fit the rows and give 0, while 15 give 4,
// where p11 shows number 4 + 11 = 15.
int MasterMenu::ScrollMax() const {
  int n = static_cast<int>(apprentices.size());
  return n > 10 ? n - kRows : 0;
}

// An index out of range turns the four buttons off, but only -1 clears selected as well.
void MasterMenu::Select(int index) {
  bool valid = index >= 1 && index <= static_cast<int>(apprentices.size());
  if (!valid) {
    if (index == -1) selected = -1;
    for (const char* b : kApprenticeButtons) MasterEnable(form, b, false);
    return;
  }
  selected = index;
  const ApprenticeRecord& a = apprentices[index - 1];
  MasterEnable(form, "private2", a.online);
  MasterEnable(form, "team2", a.online);
  MasterEnable(form, "leave", true);
  // Needs an online apprentice of level 40 or more who has not graduated; level 39 leaves the
  // button off.
  MasterEnable(form, "out", a.level >= 40 && a.online && !a.graduated);
}

void MasterMenu::SortBy(int column) {
  if (column < 0 || column > 3) return;
  bool desc = descending[column] = !descending[column];
  std::sort(apprentices.begin(), apprentices.end(), [column, desc](const ApprenticeRecord& a, const ApprenticeRecord& b) {
    int k = 0;
    switch (column) {
      case 0: k = std::strncmp(a.name, b.name, sizeof a.name); break;
      case 1: k = a.level - b.level; break;
      case 2: k = a.job - b.job; break;
      default: k = a.graduated - b.graduated; break;
    }
    // Both directions compare strictly, because std::sort needs equal elements to give false
    // either way round. Negating k < 0 for the descending case would break that. Apprentices with
    // equal keys may change places.
    return desc ? k > 0 : k < 0;
  });
}

bool MasterMenu::OnPacket(const uint8_t* frame) {
  if (FrameMain(frame) != 123) return false;
  CharacterPayload p = CharacterPayload::Of(frame, FrameSize(frame));
  uint8_t sub = FrameSub(frame);
  uint32_t own = g_character ? g_character->id : 0;
  // The pointer leads into the vector, so it holds only until a record is added or erased.
  auto findApprentice = [this](uint32_t id) -> ApprenticeRecord* {
    for (ApprenticeRecord& a : apprentices)
      if (a.id == id) return &a;
    return nullptr;
  };
  auto removeApprentice = [this](uint32_t id) {
    for (size_t i = 0; i < apprentices.size(); ++i)
      if (apprentices[i].id == id) {
        apprentices.erase(apprentices.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  };
  auto closeBox = [this] {
    MsgBox::Destroy(box);
    box = nullptr;
  };
  auto say = [](int kind, const char* text) { ChatSystem::ShowSystemMessage("%s", kind, 0, text); };
  switch (sub) {
    case 2: {
      ApprenticeRecord a = ReadApprentice(p);
      if (ApprenticeRecord* old = findApprentice(a.id))
        *old = a;
      else
        apprentices.push_back(a);
      if (scroll) scroll->SetMax(ScrollMax());
      scrollMax = ScrollMax();
      return true;
    }
    case 3: {
      master = ReadMaster(p);
      for (const char* b : {"private1", "team1", "defection"}) MasterEnable(form, b, master.id != 0);
      return true;
    }
    case 7:
      MsgBox::Destroy(box);
      box = MsgBox::Create("", "服务器处理中，请稍等", 0, 0);
      // A value of 0 marks a box that asks nothing: Update leaves it alone, and one of the results
      // 12 to 15 closes it.
      if (box) box->userValue = 0;
      return true;
    // The four results share one layout: the master's id at 0, the apprentice's at 4 and a code at
    // 8, where 0 means success. Comparing the first id with the player's own tells which side this
    // client is on and so which text and which record are meant.
    case 12:
    case 13:
    case 14:
    case 15: {
      closeBox();
      bool masterSide = p.U32(0) == own;
      uint32_t apprenticeId = p.U32(4);
      uint32_t code = p.U32(8);
      ApprenticeRecord* a = findApprentice(apprenticeId);
      // The name is copied because the record may be erased below; it stays empty when the
      // apprentice is not in the list.
      std::string an = a ? std::string(a->name) : std::string();
      char text[96] = {};
      if (sub == 12) {
        static const char* const kMaster[8] = {"收徒成功", nullptr, nullptr, "收徒失败，徒弟已经有师傅",
                                               "收徒失败，徒弟等级不符", "收徒失败，你的等级不符",
                                               "收徒失败，等级差不符", "收徒失败，你的徒弟数量已满"};
        static const char* const kApprentice[8] = {"拜师成功", nullptr, nullptr, "拜师失败，你已经有师傅",
                                                   "拜师失败，你的等级不符", "拜师失败，师傅等级不符",
                                                   "拜师失败，等级差不符", "拜师失败，该师傅的徒弟数量已满"};
        const char* const* t = masterSide ? kMaster : kApprentice;
        // Codes 1 and 2 have null texts and codes from 8 up have no entry, so these pass without a
        // message.
        if (code < 8 && t[code]) say(code == 0 ? 4 : 5, t[code]);
      } else if (sub == 13) {
        if (code == 0) {
          if (masterSide) {
            if (a) a->graduated = 1;
            std::snprintf(text, sizeof text, "你的徒弟%s出师成功", an.c_str());
            say(4, text);
          } else {
            say(4, "出师成功");
          }
        } else if (code == 4) {
          say(5, masterSide ? "出师失败，徒弟等级不够" : "出师失败，你的等级不够");
        } else if (code == 8) {
          say(5, "出师失败，CTudiMgr操作失败");
        } else if (code == 9) {
          say(5, masterSide ? "出师失败，该徒弟已经出师" : "出师失败，你已经出师");
        }
      } else if (sub == 14) {
        if (code == 0 && masterSide) {
          std::snprintf(text, sizeof text, "你的徒弟%s叛离了你", an.c_str());
          say(5, text);
          removeApprentice(apprenticeId);
        } else if (code == 0) {
          say(4, "叛离成功");
          master = MasterInfo();
        } else if (code == 8) {
          say(5, masterSide ? "被叛离失败，CTudiMgr操作失败" : "叛离失败，CTudiMgr操作失败");
        }
      } else {
        if (code == 0 && masterSide) {
          std::snprintf(text, sizeof text, "驱逐徒弟%s成功", an.c_str());
          say(4, text);
          removeApprentice(apprenticeId);
        } else if (code == 0) {
          say(3, "你被你的师傅驱逐了");
          master = MasterInfo();
        } else if (code == 8) {
          say(5, masterSide ? "驱逐失败，CTudiMgr操作失败" : "被驱逐失败，CTudiMgr操作失败");
        }
      }
      if (scroll) scroll->SetMax(ScrollMax());
      return true;
    }
    // 16 and 18 name the apprentice by id, while 17 and 19 carry just the value, as there is only
    // one master.
    case 16:
      if (ApprenticeRecord* a = findApprentice(p.U32(0))) a->level = p.U8(4);
      return true;
    case 17: master.level = p.U8(0); return true;
    case 18:
      if (ApprenticeRecord* a = findApprentice(p.U32(0))) a->job = p.U8(4);
      return true;
    case 19: master.job = p.U8(0); return true;
    case 20: {
      std::string g = p.Text(0, sizeof master.guild - 1);
      std::memcpy(master.guild, g.c_str(), g.size() + 1);
      return true;
    }
    case 21: master.nobleRank = p.U8(0); return true;
    case 22:
      if (ApprenticeRecord* a = findApprentice(p.U32(0))) {
        a->online = p.U8(4);
        if (a->online)
          ChatSystem::ShowSystemMessage("你的徒弟%s上线了，你将获得1％的经验加成", 1, 0, a->name);
        else
          ChatSystem::ShowSystemMessage("你的徒弟%s下线了", 1, 0, a->name);
      }
      return true;
    case 23:
      master.online = p.U8(0);
      if (master.online)
        ChatSystem::ShowSystemMessage("你的师傅%s上线了，你将获得15％的经验加成", 1, 0, master.name);
      else
        ChatSystem::ShowSystemMessage("你的师傅%s下线了", 1, 0, master.name);
      return true;
    case 25: {
      int32_t amount = p.I32(4);
      // Each unit exchanged costs 100 points: 1000 points less 3 units leaves 700. The sum is done
      // in 64 bits and then clamped, since amount * 100 may not fit in 32.
      points = CharacterPayload::ClampToI32(static_cast<int64_t>(points) - static_cast<int64_t>(amount) * 100);
      ChatSystem::ShowSystemMessage("你兑换了%d金元宝", 1, 0, amount);
      return true;
    }
    case 28: points = p.I32(4); return true;
    case 30: {
      Map* map = g_character ? g_character->map : nullptr;
      MapObj* o = map ? map->FindObject(1, p.U32(0)) : nullptr;
      auto* player = static_cast<MapObj_Player*>(o);
      // A player who is not on the current map is skipped, and a title already set is left alone.
      if (player && (!player->m_titleText || !player->m_titleText[0])) {
        std::string label = p.Text(4, 40) + "的徒弟";
        player->SetTitleText(label.c_str(), MakeColor(255, 255, 255), 0);
      }
      return true;
    }
    default: return false;
  }
}

void MasterMenu::Update(int mx, int my) {
  // Once the character stands on its first map: the list (123/0) and the
  // online-notice switch (123/31).
  if (!queried && g_character && g_character->map) {
    Reset();
    SendQuery(g_optionSwitches[7]);
  }
  if (scroll && form && form->open) scroll->Update(mx, my);
  // Questions are followed up even when the form is closed; a box with userValue 0 is left to
  // OnPacket.
  if (!box || box->userValue == 0) return;
  int r = box->GetResult();
  if (r == -1) return;
  if (r == 0 && box->userValue == 1) {
    // The money is checked when the answer comes, not when the question was asked, so what was
    // spent in between counts.
    if (CarriedMoney() >= kLeaveCost)
      hud::Send(123, 5, nullptr, 0);
    else
      ChatSystem::ShowSystemMessage("%s", 5, 0, "你的钱不够!");
  } else if (r == 0 && box->userValue == 2) {
    if (CarriedMoney() >= kExpelCost) {
      uint8_t body[4];
      PutU32(body, expelId);
      hud::Send(123, 6, body, 4);
    } else {
      ChatSystem::ShowSystemMessage("%s", 5, 0, "你的钱不够!");
    }
  }
  // Reached for a yes and a no alike, so an answered box is gone after this call and cannot
  // trigger a second request.
  MsgBox::Destroy(box);
  box = nullptr;
}
