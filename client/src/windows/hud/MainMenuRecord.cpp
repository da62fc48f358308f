// The main HUD's record: the windows it owns, made and freed in a fixed
// order, stepped every frame and offered every received message in a fixed
// order; the dialogs it asks and polls.
#include <cstring>
#include <ctime>

#include "client/src/core/DateTime.h"
#include "client/src/map/map.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ForgeTabs.h"
#include "client/src/player/TakeGoodsMenu.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/Font.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityMenus.h"
#include "client/src/windows/activities/ActivityWindows.h"
#include "client/src/windows/activities/BattleList.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatWindows.h"
#include "client/src/windows/chat/TeamLoot.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/chat/TitleListMenu.h"
#include "client/src/windows/forge/FabaoMenu.h"
#include "client/src/windows/hud/ExitMenu.h"
#include "client/src/windows/hud/AvatarView.h"
#include "client/src/windows/hud/DisplayMenu.h"
#include "client/src/windows/hud/HudWindows.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MessageLog.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/hud/TimeBar.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/npc/NpcWindows.h"
#include "client/src/windows/npc/QuestMenu.h"
#include "client/src/windows/npc/ShangchengMenu.h"
#include "client/src/windows/npc/YinluMenu.h"
#include "client/src/windows/pets/PetWindows.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/social/ClientHome.h"
#include "client/src/windows/social/DuiyousouxunMenu.h"
#include "client/src/windows/social/PrivateChatWindow.h"
#include "client/src/windows/social/SocialPages.h"
#include "client/src/windows/social/SocialWindows.h"
#include "platform/sys/clock.h"


namespace {

const char kWelcome[] =
    "欢迎进入游戏\n请首先和接引仙子对话获得新手任务\n\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "完成新手任务后将获得装备和物品,在您今后的冒险中能够提供有效的帮助!";

// The order fixes each picture's index in MainMenu::sprites, and Destroy counts on it: index 2,
// the stall button's picture, is freed later than the others.
const char* const kSpriteNames[4] = {"bt_add.spr", "MSGPROMPT_D.spr", "bt_main_baitan.spr", "bt_takegoods.spr"};

// Gives null when there is no interface manager, so callers test the result before opening or
// closing a form.
Form* MainMenuRecordFindForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui ? ui->GetForm(name) : nullptr;
}

// Takes the pointer by reference so that the field itself becomes null, not a copy. The type of
// the field picks that window's own static Destroy at compile time. Destroy can be handed null, as
// for a revive window that was never opened, so a type used here has to accept it.
template <typename T>
void Free(T*& window) {
  T::Destroy(window);
  window = nullptr;
}

// Without a connection the request is dropped silently. The payload is read only when length is
// above 0, so it may be null for an empty body. The caller must keep length within the room the
// send buffer leaves after the header.
void SendRequest(uint8_t main, uint8_t sub, const uint8_t* payload, uint16_t length) {
  if (!g_tcpClient) return;
  uint8_t frame[kSendBufferSize] = {};
  if (length) std::memcpy(FrameBody(frame), payload, length);
  WriteFrameHeader(frame, length, main, sub);
  g_tcpClient->sendPacket(frame, true, true);
}

// The daily advert mark: set to now when unset or of another day.
void MarkAdvertDay() {
  SystemConfig* cfg = SystemConfig::Instance();
  plat::LocalTime t = plat::LocalNow();
  // A stored 0 means no mark yet, so it is tested before the value is turned into a date.
  if (cfg->adTime != 0 && DateTime(cfg->adTime).Fields().day == t.day) return;
  DateFields f{};
  // DateFields counts as the C library's tm does, with months from 0 and years from 1900: 5 March
  // 2024 is stored as day 5, month 2, year 124. An isDst of -1 leaves daylight saving undecided
  // instead of claiming either state.
  f.second = t.second, f.minute = t.minute, f.hour = t.hour;
  f.day = t.day, f.month = t.month - 1, f.year = t.year - 1900, f.isDst = -1;
  cfg->adTime = static_cast<int32_t>(DateTime(f).Time());
}

}  // namespace

// Builds the record from the bottom up: windows first, then the bar's sprites, font and forms,
// then the logs that sit on those forms, then the windows that take earlier ones as arguments, and
// the button bindings near the end. It returns the record without setting g_mainMenu, so until the
// caller stores it, the static calls that go through g_mainMenu do not reach this HUD.
MainMenu* MainMenu::Create() {
  MainMenu* m = new MainMenu();
  m->casting = false;
  // The character's information, the pets.
  m->informationMenu = InformationMenu::Create();
  m->slaveTabs = SlaveTabs::Create();
  m->slaveMenu = SlaveMenu::Create("suicong", 1);
  m->cwbangdingMenu = CwbangdingMenu::Create();
  m->cwbangdingMenu->Init();
  m->cwjiebangMenu = CwjiebangMenu::Create();
  m->cwjiebangMenu->Init();
  m->cwqubangMenu = CwqubangMenu::Create();
  m->cwqubangMenu->Init();
  m->slaveCompose = SlaveCompose::Create();
  // Settings, quests, maps, rankings.
  m->systemMenu = SystemMenu::Create();
  m->newQuestListMenu = NewQuestListMenu::Create();
  // The game menu ("syetem") and the big and world maps are made by their
  // own files' calls with the game stage.
  m->rankMenu = RankMenu::Create();
  m->order2Menu = Order2Menu::Create();
  m->warjiangliMenu = WarjiangliMenu::Create();
  // Skills, bag, shortcut bar, team. (The bag and the mini-map panel are
  // made by their own files' calls.)
  m->skillsMenu = SkillsMenu::Create();
  m->paimaiMenu = PaimaiMenu::Create();
  m->chatGroupList = ChatGroupList::Create();
  m->warbagMenu = WarbagMenu::Create();
  m->warbagMenu->Init();
  m->shortCutMenu = ShortCutMenu::Create();
  m->teamMenu = TeamMenu::Create();
  // The character's help flags: kept when the map's handlers made them.
  HelpSetting::LoadFor(g_character ? static_cast<int>(g_character->id) : 0);
  m->helpMenu = HelpMenu::Create();
  m->viewEquipMenu = ViewEquipMenu::Create();
  m->xinshoujiangliMenu = XinshoujiangliMenu::Create();
  m->teamPanel = TeamPanel::Create();
  m->stallageMenu = StallageMenu::Create();
  m->activateMenu = ActivateMenu::Create();
  m->shangchengMenu = ShangchengMenu::Create();
  m->yinluMenu = YinluMenu::Create();
  m->readmeMenu = ReadmeMenu::Create();
  m->fabaoMenu = FabaoMenu::Create();
  m->sysxiaoxiMenu = SysxiaoxiMenu::Create();
  m->fangchenmiMenu = FangchenmiMenu::Create();
  m->familyMenu = FamilyMenu::Create();
  m->friendForm = FriendForm::Create();
  m->privateChatWindow = PrivateChatWindow::Create();
  m->bagMenu = BagMenu::Create("bag", nullptr);
  // BagMenu is also told which bag is the main one; the field set above is still what Destroy
  // frees.
  BagMenu::SetMain(m->bagMenu);
  m->takeGoodsMenu = TakeGoodsMenu::Create();
  m->lootRollMenu = LootRollMenu::Create();
  m->warMenu = WarMenu::Create();
  m->topUpMenu = TopUpMenu::Create();
  m->shouChongJiangLiMenu = ShouChongJiangLiMenu::Create();
  // The line change window is made by the game stage's login-family windows.
  m->playerSellBuyMenu = PlayerSellBuyMenu::Create();
  m->questHelp = QuestHelp::Create();
  m->checkNPCMenu = CheckNPCMenu::Create();
  m->checkmonsterMenu = CheckmonsterMenu::Create();
  m->cwbankMenu = CwbankMenu::Create();
  m->showMenu = ShowMenu::Create();
  m->tipPopupList = TipPopupList::Create();
  std::memset(m->npcFigure, 0, sizeof m->npcFigure);
  m->titleListMenu = TitleListMenu::Create();
  m->cwskillMenu = CwskillMenu::Create();
  m->slaveShowMenu = SlaveShowMenu::Create();
  m->slaveExtendMenu = SlaveExtendMenu::Create();
  m->slavePhaseUpMenu = SlavePhaseUpMenu::Create();
  m->slaveNewRevive = SlaveNewRevive::Create();
  m->displayMenu = DisplayMenu::Create();
  // The exit menu has no field in the record. It is made here, before the level test further down
  // may open it, and Destroy ends it with ExitMenu::Free.
  ExitMenu::Create();
  m->duiyousouxunMenu = DuiyousouxunMenu::Create();
  m->warphMenu = WarphMenu::Create();
  m->joinfamilylistMenu = FamilyJoinListMenu::Create();
  m->joinfamilyMenu = JoinfamilyMenu::Create();
  m->loveMenu = LoveMenu::Create();
  m->actionMode = ActionMode::Create();
  m->paimaihangMenu = PaimaihangMenu::Create();
  m->blChatInput = BLChatInput::Create();
  m->zhuangbeipaihangMenu = ZhuangbeipaihangMenu::Create();
  m->lixianjingyanMenu = LixianjingyanMenu::Create();
  m->bossShuaxinMenu = BOSSshuaxinMenu::Create();
  m->zhaohuiMenu = ZhaohuiMenu::Create();
  BindAllForgeTabs();
  // This box is a plain object that MsgBox2::Create fills in, so Destroy closes its form and
  // deletes it by hand instead of going through Free.
  m->msgBox2 = new MsgBox2();
  MsgBox2::Create(m->msgBox2);
  if (m->msgBox2->lampButton) m->msgBox2->lampButton->SetVisible(false);  // until a notice is minimised

  // The bar's sprites and font.
  for (int i = 0; i < 4; ++i) m->sprites[i] = LoadSprite(kSpriteNames[i], false);
  m->font = LoadFont("esmall.fnt");
  // The font may fail to load, and then the HUD goes on without these settings. Edges are drawn in
  // a dark grey, 51 in each of the three colour channels.
  if (m->font) {
    m->font->antialiased = 0;
    m->font->outline = 1;
    Font::SetEdgeColor(m->font, 51, 51, 51);
  }
  // Both lookups have to come before the logs are made, because the logs below are given these
  // forms: one sits on Main1 and three on the map form.
  m->main1 = MainMenuRecordFindForm("Main1");
  m->map = MainMenuRecordFindForm("map");
  // Borrowed from the map form, so it is not freed on its own.
  if (m->map) m->timeComponent = m->map->GetComponent("time");
  m->timeBar = TimeBar::Create("timebar", "bar", "bar1", "name");
  if (m->main1) m->main1->Open(false);
  if (Form* f = MainMenuRecordFindForm("takegoosTime")) f->Open(false);
  if (m->map) m->map->Open(false);

  // The five logs.
  m->itemLog = MessageLog::Create(MainMenuRecordFindForm("Itemlog"), "log", 0, 0, Rgb(255, 255, 0), Rgb(255, 255, 0), 5000, false);
  if (Form* f = MainMenuRecordFindForm("Itemlog")) f->Open(false);
  m->sysMsgLog = MessageLog::Create(m->main1, "sysmsg", 2, 1, Rgb(0, 255, 0), Rgb(255, 0, 0), 5000, false);
  m->questLog = MessageLog::Create(m->map, "questlog", 0, 1, Rgb(255, 255, 0), Rgb(255, 255, 0), 15000, false);
  m->systemLog = MessageLog::Create(m->map, "systemlog", 2, 1, Rgb(255, 0, 0), Rgb(255, 0, 0), 10000, true);
  m->warLog = MessageLog::Create(m->map, "warlog", 2, 1, Rgb(0, 255, 255), Rgb(0, 255, 255), 4000, false);

  m->mailMenu = MailMenu::Create();
  m->getfaceMenu = GetfaceMenu::Create();
  m->masterMenu = MasterMenu::Create();
  // The pages go in the order of their numbers: 0 family, 1 master and apprentice, 2 friends. The
  // three windows must therefore exist by now, which is why this waits for masterMenu.
  m->socialPages = SocialPages::Create(m->familyMenu, m->masterMenu, m->friendForm ? m->friendForm->AsPage() : nullptr);
  m->activityMenu = ActivityMenu::Create();
  m->autoFightMenu = AutoFightMenu::Create();
  // The warehouse password prompt and the safe-lock windows are set up by
  // the game stage's account windows.

  int level = g_character ? g_character->level : 0;
  if (level == 1) m->questLog->AddLine(kWelcome, 0, 0);
  if (g_tcpClient) g_tcpClient->sendCommand(64, 97, true, true);
  // Levels from 30 up open it, with 255 as the one exception: 29 and 255 do not, 30 and 254 do.
  if (level >= 30 && level != 255) ExitMenu::Open(3, 0);

  m->wangzhiMenu = WangzhiMenu::Create();
  m->jiaoyichakanMenu = JiaoyichakanMenu::Create();
  m->charTransferQuery = CharTransferQuery::Create();
  m->gaijianMenu = GaijianMenu::Create();
  m->gaijianMenu->Init();
  m->dengjifengdingMenu = DengjifengdingMenu::Create();
  // Built on the ranking window, so rankMenu has to be made first.
  m->renqibangMenu = RenqibangMenu::Create(m->rankMenu);
  MarkAdvertDay();
  // These are called on m directly, since g_mainMenu does not name this record yet. They run once
  // the forms, sprites and windows above are in place.
  m->BindMainBar();
  m->BindBarButtons();
  m->BindPotionBoxes();
  m->BindMapButtons();
  // The mini-map is not stored in the record; Destroy fetches it through MiniMap::Current(). It is
  // the last thing made and the first freed.
  MiniMap::Create();
  return m;
}

// Takes the HUD apart in a fixed order that is not simply the reverse of Create. Logs and bar
// buttons go before the forms Main1 and map are closed, and the page switcher goes before its
// pages. Fields become null as their windows go, while g_mainMenu still names the record until
// just before the delete. A null record is ignored.
void MainMenu::Destroy(MainMenu* m) {
  if (!m) return;
  MiniMap::Destroy(MiniMap::Current());
  if (Form* f = MainMenuRecordFindForm("shangchengguanggao")) f->Close(true);
  Free(m->timeBar);
  Free(m->teamMenu);
  Free(m->shortCutMenu);
  Free(m->paimaiMenu);
  Free(m->chatGroupList);
  Free(m->warbagMenu);
  Free(m->systemMenu);
  Free(m->teamPanel);
  Free(m->slaveMenu);
  Free(m->slaveTabs);
  Free(m->cwbangdingMenu);
  Free(m->cwjiebangMenu);
  Free(m->cwqubangMenu);
  Free(m->bossShuaxinMenu);
  Free(m->warjiangliMenu);
  Free(m->zhaohuiMenu);
  if (m->msgBox2 && m->msgBox2->form) m->msgBox2->form->Close(true);
  delete m->msgBox2;
  m->msgBox2 = nullptr;
  Free(m->slaveCompose);
  Free(m->cwskillMenu);
  Free(m->getfaceMenu);
  Free(m->helpMenu);
  Free(m->informationMenu);
  Free(m->reviveMenu);
  Free(m->viewEquipMenu);
  Free(m->stallageMenu);
  Free(m->rankMenu);
  Free(m->order2Menu);
  HelpSetting::Free();
  InputDialog::Destroy(m->renameEntry);
  m->renameEntry = nullptr;
  // Frees pictures 0, 1 and 3; number 2 follows once the bar buttons are freed and Main1 is
  // closed.
  for (int i = 0; i < 4; ++i) {
    if (i == 2) continue;  // the stall button's picture goes later
    FreeSprite(m->sprites[i]);
    m->sprites[i] = nullptr;
  }
  Free(m->skillsMenu);
  Free(m->xinshoujiangliMenu);
  // The logs were made on the Main1, map and Itemlog forms, so they are freed before Main1 and map
  // are closed below.
  Free(m->sysMsgLog);
  Free(m->questLog);
  Free(m->systemLog);
  Free(m->itemLog);
  Free(m->warLog);
  // The switcher was given the family, master and friend pages, so it goes before any of them. Its
  // release function is named Free, not Destroy, so the template above does not fit it.
  SocialPages::Free(m->socialPages);
  m->socialPages = nullptr;
  Free(m->familyMenu);
  Free(m->friendForm);
  Free(m->privateChatWindow);
  Free(m->autoFightMenu);
  Free(m->shouChongJiangLiMenu);
  Free(m->topUpMenu);
  m->FreeBarButtons();
  Free(m->lootRollMenu);
  Free(m->showMenu);
  Free(m->tipPopupList);
  Free(m->warphMenu);
  Free(m->mailMenu);
  // The record did not make this form but got it from the interface manager, so it closes the form
  // and does not delete it.
  if (m->main1) m->main1->Close(true);
  if (Form* f = MainMenuRecordFindForm("takegoosTime")) f->Close(true);
  if (m->map) m->map->Close(true);
  FreeFont(m->font);
  m->font = nullptr;
  Free(m->newQuestListMenu);
  MsgBox::Destroy(m->autoQuestion);
  m->autoQuestion = nullptr;
  Free(m->warMenu);
  Free(m->playerSellBuyMenu);
  FreeSprite(m->sprites[2]);
  m->sprites[2] = nullptr;
  Free(m->shangchengMenu);
  Free(m->yinluMenu);
  Free(m->takeGoodsMenu);
  BagMenu::Destroy(m->bagMenu);
  m->bagMenu = nullptr;
  Free(m->readmeMenu);
  Free(m->sysxiaoxiMenu);
  Free(m->fangchenmiMenu);
  Free(m->fabaoMenu);
  Free(m->masterMenu);
  Free(m->activityMenu);
  Free(m->questHelp);
  Free(m->activateMenu);
  Free(m->checkNPCMenu);
  Free(m->checkmonsterMenu);
  Free(m->cwbankMenu);
  Free(m->titleListMenu);
  Free(m->slaveShowMenu);
  Free(m->slaveExtendMenu);
  Free(m->slavePhaseUpMenu);
  Free(m->slaveNewRevive);
  // Questions still open at this point are dropped without an answer: no request is sent and the
  // number callback is cleared without being called.
  MsgBox::Destroy(m->systemTipBox);
  MsgBox::Destroy(m->rideBox);
  InputDialog::Destroy(m->titleEntry);
  InputDialog::Destroy(m->numberEntry);
  m->systemTipBox = m->rideBox = nullptr;
  m->titleEntry = m->numberEntry = nullptr;
  m->numberCallback = nullptr;
  ExitMenu::Free();
  Free(m->duiyousouxunMenu);
  Free(m->displayMenu);
  Free(m->joinfamilylistMenu);
  Free(m->joinfamilyMenu);
  Free(m->loveMenu);
  Free(m->actionMode);
  // Null unless a mount renewal window was opened, since Create does not make one.
  Free(m->zuoqiyanshiMenu);
  Free(m->paimaihangMenu);
  Free(m->zhuangbeipaihangMenu);
  Free(m->blChatInput);
  Free(m->lixianjingyanMenu);
  Free(m->wangzhiMenu);
  Free(m->jiaoyichakanMenu);
  Free(m->charTransferQuery);
  Free(m->gaijianMenu);
  Free(m->dengjifengdingMenu);
  Free(m->renqibangMenu);
  // Cleared only when it names this record, so freeing an older HUD leaves a newer one in place.
  if (g_mainMenu == m) g_mainMenu = nullptr;
  delete m;
}

// One step of the HUD: the bar first, then the answers of open dialogs, then the windows in a
// fixed order. A dialog's result stays -1 until it is answered; each dialog handled here is then
// destroyed and its field set to null, so an answer acts once. Windows called without a null test
// are expected to exist from Create to Destroy, while the revive and mount renewal windows come
// and go and are tested.
void MainMenu::Update(int mx, int my) {
  UpdateBar();
  // Answer 0 starts auto-fight and 1 turns the action window's page. Any other answer just removes
  // the box.
  if (autoQuestion && autoQuestion->GetResult() != -1) {
    int r = autoQuestion->GetResult();
    if (r == 0)
      AutoFight::Start(1);
    else if (r == 1)
      if (actionMode) actionMode->TogglePage();
    MsgBox::Destroy(autoQuestion);
    autoQuestion = nullptr;
  }
  // Answer 0 accepts the ride. The inviter is looked up again on the character's map, because they
  // may have left between the question and the answer; the 65/94 request goes out only if they are
  // found. Without a character or a map the player gets the same "out of sight" message. Any other
  // answer sends nothing to the server.
  if (rideBox && rideBox->GetResult() != -1) {
    if (rideBox->GetResult() == 0) {
      uint32_t inviter = rideBox->userValue;
      Map* current = g_character ? g_character->map : nullptr;
      if (current && current->FindObject(1, inviter)) {
        uint8_t body[4];
        PutU32(body, inviter);
        SendRequest(65, 94, body, 4);
      } else {
        // The text goes through "%s", so a percent sign in it would not be taken as a format code.
        ChatSystem::ShowSystemMessage("%s", 5, 0, "对方已不在视野范围内！");
      }
    }
    MsgBox::Destroy(rideBox);
    rideBox = nullptr;
  }
  if (numberEntry && numberEntry->GetResult() != -1) {
    // Result 1 is the confirmation. The callback runs before the entry is destroyed because its
    // text is read from that entry. Any other result, or a null callback, skips the call, and the
    // entry is removed all the same.
    if (numberEntry->GetResult() == 1 && numberCallback) numberCallback(numberEntry->GetText());
    InputDialog::Destroy(numberEntry);
    numberEntry = nullptr;
    numberCallback = nullptr;
  }
  PollSwornTitle();
  takeGoodsMenu->Update();
  BagMenu::Update(bagMenu);
  familyMenu->Update();
  friendForm->Update();
  MsgBox2::Update(msgBox2);
  warbagMenu->Update();
  chatGroupList->Update();
  teamMenu->Update();
  stallageMenu->Update();
  systemMenu->Update(mx, my);
  newQuestListMenu->Update(mx, my);
  helpMenu->Update(mx, my);
  viewEquipMenu->Update();
  duiyousouxunMenu->Update();
  if (rankMenu) rankMenu->Update();
  if (zuoqiyanshiMenu) zuoqiyanshiMenu->Update();
  warMenu->Update(mx, my);
  topUpMenu->Update();
  skillsMenu->Update();
  playerSellBuyMenu->Update();
  fabaoMenu->Update();
  // Works on the same fabaoMenu record as the call above and follows that window's own update.
  BaowuMenu::Update(fabaoMenu, mx, my);
  slaveMenu->Update(mx, my);
  cwskillMenu->Update(mx, my);
  cwbangdingMenu->Update();
  cwjiebangMenu->Update();
  cwqubangMenu->Update();
  slaveCompose->Update();
  slaveExtendMenu->Update();
  slavePhaseUpMenu->Update();
  slaveNewRevive->Update();
  titleListMenu->Update(mx, my);
  shouChongJiangLiMenu->Update();
  paimaihangMenu->Update();
  lixianjingyanMenu->Update();
  informationMenu->Update();
  zhuangbeipaihangMenu->Update();
  if (renqibangMenu) renqibangMenu->Update();
  // Exists only between OpenRevive and CloseRevive, hence the test.
  if (reviveMenu) reviveMenu->Update();
  shangchengMenu->Update();
  yinluMenu->Update();
  PollRename();
  masterMenu->Update(mx, my);
  paimaiMenu->Update();
  checkmonsterMenu->Update(mx, my);
  checkNPCMenu->Update(mx, my);
  cwbankMenu->Update(mx, my);
  showMenu->Update();
  tipPopupList->Update();
  lootRollMenu->Update();
  charTransferQuery->Update();
  gaijianMenu->Update(mx, my);
  HelpSetting::Update(g_helpSetting);
  if (bossShuaxinMenu) bossShuaxinMenu->Update();
}

// Drawn before the interface forms, so open windows cover the war and system logs. The quest, item
// and system message logs are left to Draw, which runs after the forms and so puts them on top.
void MainMenu::DrawLogs() {
  warLog->Draw();
  systemLog->Draw();
}

void MainMenu::Draw() {
  if (warMenu) warMenu->Draw();
  questLog->Draw();
  itemLog->Draw();
  sysMsgLog->Draw();
  // The big map's tips are drawn by the map windows' own call.
  tipPopupList->Draw();
}

bool MainMenu::OnPacket(const uint8_t* frame, size_t size) {
  MainMenu* m = g_mainMenu;
  if (!m) return false;
  // The chain stops at the first window that returns true, so the order decides who gets a message
  // that two windows would accept. If teamMenu, third in line, takes a frame, stallageMenu and
  // those after it never see it. The line change handler is skipped while unset. The mount renewal
  // handler gets the address of the field, not its value, so it can fill in a window that Create
  // leaves null.
  return m->shangchengMenu->OnPacket(frame, size) || m->takeGoodsMenu->OnPacket(frame, size) || m->teamMenu->OnPacket(frame) ||
         m->stallageMenu->OnPacket(frame, size) || BagMenu::OnPacket(m->bagMenu, frame, size) ||
         m->warbagMenu->OnPacket(frame) || m->warMenu->OnPacket(frame) ||
         (lineChangeOnPacket && lineChangeOnPacket(frame)) || m->slaveMenu->OnPacket(frame) ||
         m->slaveCompose->OnPacket(frame) || m->slaveExtendMenu->OnPacket(frame) ||
         m->zhuangbeipaihangMenu->OnPacket(frame, size) || m->paimaihangMenu->OnPacket(frame, size) ||
         m->slavePhaseUpMenu->OnPacket(frame) || m->slaveNewRevive->OnPacket(frame) ||
         m->playerSellBuyMenu->OnPacket(frame, size) || m->masterMenu->OnPacket(frame) || m->lootRollMenu->OnPacket(frame) ||
         CwrongxueMenu::Instance()->OnPacket(frame) || ZuoqiyanshiMenu::OnHudPacket(&m->zuoqiyanshiMenu, frame) ||
         m->jiaoyichakanMenu->OnPacket(frame, size) || m->charTransferQuery->OnPacket(frame);
}

void MainMenu::OpenRevive() {
  // A second call while the window is open changes nothing; without this test the first window
  // would be lost and never freed.
  if (reviveMenu) return;
  reviveMenu = ReviveMenu::Create();
  reviveMenu->Open();
}

void MainMenu::CloseRevive() {
  if (!reviveMenu) return;
  reviveMenu->Close();
  // Freeing also sets the field to null, which stops Update from stepping the window and lets
  // OpenRevive make a new one.
  Free(reviveMenu);
}

void MainMenu::CloseMountRenewal() {
  if (!zuoqiyanshiMenu) return;
  // The item goes back before the window closes. The window is closed but not freed here: the
  // field keeps its value, Update goes on stepping it, and Destroy can still free it.
  zuoqiyanshiMenu->ReturnItem();
  zuoqiyanshiMenu->Close();
}
