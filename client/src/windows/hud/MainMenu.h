// The main HUD's windows as the hot keys and the scripts reach them. Until
// the HUD itself is built they record what they were asked and answer
// neutrally.
#pragma once
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/src/windows/hud/MessageLog.h"
#include "client/src/windows/hud/MiniMap.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "client/src/windows/hud/ShortCutMenu.h"
#include "client/src/windows/social/ContextMenu.h"
#include "client/src/windows/hud/SysxiaoxiMenu.h"
#include "client/src/windows/hud/SkillsMenu.h"
#include "client/src/windows/hud/InformationMenu.h"
#include "client/src/windows/hud/DengjifengdingMenu.h"

struct Form;
struct Component;
struct ComponentEvent;
namespace plat {
class Window;
}
struct Font;
struct Sprite;
class MsgBox;
class InputDialog;
class MessageLog;
class TimeBar;
class HelpMenu;
class InformationMenu;
class SystemMenu;
class SkillsMenu;
class ZuoqiyanshiMenu;
class TeamMenu;
class ReviveMenu;
class PaimaiMenu;
class ChatGroupList;
class TeamPanel;
class SlaveMenu;
class SlaveTabs;
class CwbangdingMenu;
class CwjiebangMenu;
class CwqubangMenu;
class CwskillMenu;
class SlaveCompose;
class WarbagMenu;
class WarMenu;
class ViewEquipMenu;
class XinshoujiangliMenu;
class TopUpMenu;
class ShouChongJiangLiMenu;
class ShangchengMenu;
class YinluMenu;
class NewQuestListMenu;
class ReadmeMenu;
class SysxiaoxiMenu;
class FangchenmiMenu;
class FabaoMenu;
class AutoFightMenu;
class ActivateMenu;
class GetfaceMenu;
class MailMenu;
class RankMenu;
class Order2Menu;
class StallageMenu;
class PlayerSellBuyMenu;
class TakeGoodsMenu;
class BagMenu;
class MasterMenu;
class ActivityMenu;
class TitleListMenu;
class DuiyousouxunMenu;
class FamilyJoinListMenu;
class JoinfamilyMenu;
class LoveMenu;
class FamilyMenu;
class FriendForm;
class PageSwitcher;
class PrivateChatWindow;
class QuestHelp;
class CheckNPCMenu;
class CheckmonsterMenu;
class CwbankMenu;
class ShowMenu;
class TipPopupList;
class LootRollMenu;
class SlaveShowMenu;
class SlaveExtendMenu;
class SlavePhaseUpMenu;
class SlaveNewRevive;
class DisplayMenu;
class ActionMode;
class PaimaihangMenu;
class ZhuangbeipaihangMenu;
class LixianjingyanMenu;
class BLChatInput;
class BOSSshuaxinMenu;
class ZhaohuiMenu;
class WarjiangliMenu;
class GaijianMenu;
class WangzhiMenu;
class JiaoyichakanMenu;
class CharTransferQuery;
class DengjifengdingMenu;
class RenqibangMenu;
class WarphMenu;
class HudTipButton;
class MsgBox2;


class MainMenu {
 public:
  static void SetCurrentSkill(int slot, int slot2);
  // The skill slot attacks use: -1 hides the current-skill box.
  static void SetCurrentSkill(int slot);
  static int GetCurrentSkill();  // -1 without a HUD
  int currentSkill = -1;
  // The relations page switcher: page 2 friends, -1 the current page.
  static void ShowRelationPage(int page);
  // Asks the server for the making window of a category (65/77 {byte}).
  static void RequestMakeWindow(int category);
  // The two auto-play skills that scripts set through slots 12 and 11.
  static int autoSkill1;
  static int autoSkill2;

  // The HUD's message chain (the game stage's third step): true when one
  // of its windows took the frame; false without a HUD.
  static bool OnPacket(const uint8_t* frame, size_t size);
  // The line change window's handler, eighth in the chain; it lives with
  // the login windows, which set it.
  static bool (*lineChangeOnPacket)(const uint8_t* frame);
  // A number entry ("数量"-style question, numbers only) whose confirmed
  // text goes to the callback; a cancel calls nothing.
  static void AskNumber(const char* title, void (*callback)(const char* text));
  // The casting bar: a cast of a kind (0 skill, 1 item, 2..6 fixed times)
  // starts, is cancelled (targets cleared) or ends.
  static void BeginCast(int id, int kind);
  static void CancelCast();
  static void EndCast();
  // The HUD's single box titled "系统提示" with a new text.
  static void ShowSystemTip(const char* text);
  static const char* SystemTip();
  // A timed notice whose click sends 64/161 with the character's map index.
  static void ShowTimedNotice(const char* text, int value);
  // The timed notice box itself: title (null or "" keeps the last one),
  // text, seconds until it expires, and the answer's callback.
  static void ShowTimedNotice(const char* title, const char* text, int seconds, void (*callback)(int32_t, int32_t),
                              int32_t user);
  // How long the character's timed notice (64/160) stays.
  static constexpr int kTimedNoticeSeconds = 60;
  // The HUD's components by name ("wangzhi", "bp", "jin", ...): shown or
  // hidden, and their captions. An unknown name reads hidden and empty.
  static void ShowComponent(const char* name, bool shown);
  static bool IsComponentShown(const char* name);
  static void SetCaption(const char* name, const char* text);
  static std::string Caption(const char* name);
  // The double-mount invitation box and the rename dialog the HUD answers itself.
  static void OpenDoubleMountBox(const char* title, const char* text, uint32_t userValue);
  static void OpenRenameDialog(const char* prompt);
  // The sworn title entry the map's 65/101 opens; answered with 65/101.
  static void OpenSwornTitleEntry();
  // Why a new character name is refused (null: accepted), checked in the
  // rename entry's order.
  static const char* RenameRefusal(const char* name);
  void PollRename();
  void PollSwornTitle();
  // The level-goal flags (64/153, 64/154) and the reminder list.
  static uint8_t levelGoals[76];
  static std::vector<int>& Reminders();
  // The map frame's buttons, the tray and the GM-chat launcher.
  void BindMapButtons();
  static void InstallTrayHook();
  static intptr_t TrayWndProc(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  static void HideToTray(ComponentEvent* e, void* user);
  static void BossKey();
  static bool InTray();
  static void LaunchOstrel(ComponentEvent* e, void* user);
  // The line change window lives with the login windows, which set this.
  static void (*toggleLineChange)();
  // The main bar "Main1".
  void BindMainBar();
  static void UpdateExpText(uint32_t current, uint32_t next);
  static std::string ExpText(uint32_t current, uint32_t next, int level, uint32_t offline, int balls, int ballsNeeded);
  static double OfflineFraction(uint32_t current, uint32_t next, uint32_t offline, int balls, int ballsNeeded);
  void LayOutNoticeIcons();
  void UpdateBar();
  // The bar's buttons, indicators and notice icons.
  static constexpr int kTipButtons = 11;
  void BindBarButtons();
  void FreeBarButtons();
  void UpdateIndicators();
  // Shows or hides the friend icon; showing a hidden one plays the friend sound.
  static void BlinkFriendIcon(bool show);
  // The quest button's hint about a main quest the hero can accept: while it
  // shows, the button blinks and its tip reads "有未接的主线任务"; hidden, the
  // button keeps its own tip.
  void ShowQuestHint(bool show);
  bool QuestHintShown() const;
  // 65/73 at most once a minute; sooner only says so.
  static void SendApplication();
  static void ShowSocialButtons();
  static void HideSocialButtons();
  void SetSocialButtons(bool shown);
  static void ToggleMakeButtons();
  // The vital bars' hints ("血量:%03d/%03d", ...) and fill widths.
  static void SetHpText(uint16_t current, uint16_t maximum);
  static void SetStaminaText(uint16_t current, uint16_t maximum);
  static void SetMpText(uint16_t current, uint16_t maximum);
  // The unspent skill and pet points the indicator reads: the skill
  // window's and the shown pet's (set by the HUD's owner; 0 without).
  static int (*skillPointsHook)();
  static int (*petPointsHook)();
  // The quick-potion boxes "boxautoblue" (0) and "boxautored" (1).
  void BindPotionBoxes();
  // A quick potion dragged off its box and let go over the world leaves the
  // box (and the character's settings); false when the drag is no such
  // potion. The caller ends the drag.
  static bool DropPotionOnWorld();

  // Forgets what the HUD was given (a new game stage).
  static void ResetState();

  // The record: made once by the game stage (right after the chat), freed
  // when the stage ends; g_mainMenu holds it in between.
  static MainMenu* Create();
  static void Destroy(MainMenu* hud);
  void Update(int mouseX, int mouseY);
  void DrawLogs();  // before the interface forms
  void Draw();      // after them
  void OpenRevive();
  void CloseRevive();
  void CloseMountRenewal();

  // The HUD's windows and dialogs; each exists while the HUD lives except
  // the revive window and the mount renewal window, which come and go.
  Form* main1 = nullptr;
  Form* map = nullptr;
  Font* font = nullptr;  // "esmall.fnt"
  Component* timeComponent = nullptr;
  MsgBox* autoQuestion = nullptr;
  MessageLog* questLog = nullptr;
  MessageLog* systemLog = nullptr;
  MessageLog* itemLog = nullptr;
  MessageLog* warLog = nullptr;
  MessageLog* sysMsgLog = nullptr;
  Sprite* sprites[4] = {};  // "bt_add.spr", "MSGPROMPT_D.spr", "bt_main_baitan.spr", "bt_takegoods.spr"
  HelpMenu* helpMenu = nullptr;
  InformationMenu* informationMenu = nullptr;
  SystemMenu* systemMenu = nullptr;
  SkillsMenu* skillsMenu = nullptr;
  ShortCutMenu* shortCutMenu = nullptr;
  ZuoqiyanshiMenu* zuoqiyanshiMenu = nullptr;
  // The mini-map panel is made, stepped and freed by its own file's calls.
  TeamMenu* teamMenu = nullptr;
  ReviveMenu* reviveMenu = nullptr;
  PaimaiMenu* paimaiMenu = nullptr;
  ChatGroupList* chatGroupList = nullptr;
  TeamPanel* teamPanel = nullptr;
  SlaveMenu* slaveMenu = nullptr;
  SlaveTabs* slaveTabs = nullptr;
  CwbangdingMenu* cwbangdingMenu = nullptr;
  CwjiebangMenu* cwjiebangMenu = nullptr;
  CwqubangMenu* cwqubangMenu = nullptr;
  CwskillMenu* cwskillMenu = nullptr;
  SlaveCompose* slaveCompose = nullptr;
  int64_t serverTime = 0;
  WarbagMenu* warbagMenu = nullptr;
  WarMenu* warMenu = nullptr;
  ViewEquipMenu* viewEquipMenu = nullptr;
  XinshoujiangliMenu* xinshoujiangliMenu = nullptr;
  TopUpMenu* topUpMenu = nullptr;
  ShouChongJiangLiMenu* shouChongJiangLiMenu = nullptr;
  ShangchengMenu* shangchengMenu = nullptr;
  YinluMenu* yinluMenu = nullptr;
  NewQuestListMenu* newQuestListMenu = nullptr;
  ReadmeMenu* readmeMenu = nullptr;
  SysxiaoxiMenu* sysxiaoxiMenu = nullptr;
  FangchenmiMenu* fangchenmiMenu = nullptr;
  FabaoMenu* fabaoMenu = nullptr;
  AutoFightMenu* autoFightMenu = nullptr;
  ActivateMenu* activateMenu = nullptr;
  GetfaceMenu* getfaceMenu = nullptr;
  MailMenu* mailMenu = nullptr;
  RankMenu* rankMenu = nullptr;
  Order2Menu* order2Menu = nullptr;
  TimeBar* timeBar = nullptr;
  StallageMenu* stallageMenu = nullptr;
  PlayerSellBuyMenu* playerSellBuyMenu = nullptr;
  TakeGoodsMenu* takeGoodsMenu = nullptr;
  BagMenu* bagMenu = nullptr;  // the main bag on "bag"
  MasterMenu* masterMenu = nullptr;
  ActivityMenu* activityMenu = nullptr;
  TitleListMenu* titleListMenu = nullptr;
  DuiyousouxunMenu* duiyousouxunMenu = nullptr;
  FamilyJoinListMenu* joinfamilylistMenu = nullptr;
  JoinfamilyMenu* joinfamilyMenu = nullptr;
  LoveMenu* loveMenu = nullptr;
  FamilyMenu* familyMenu = nullptr;
  FriendForm* friendForm = nullptr;
  // The social window's page switcher: 0 family, 1 master and apprentice,
  // 2 friends (SocialPages.h).
  PageSwitcher* socialPages = nullptr;
  PrivateChatWindow* privateChatWindow = nullptr;
  QuestHelp* questHelp = nullptr;
  CheckNPCMenu* checkNPCMenu = nullptr;
  CheckmonsterMenu* checkmonsterMenu = nullptr;
  CwbankMenu* cwbankMenu = nullptr;
  ShowMenu* showMenu = nullptr;
  TipPopupList* tipPopupList = nullptr;
  uint8_t npcFigure[20] = {};
  LootRollMenu* lootRollMenu = nullptr;
  SlaveShowMenu* slaveShowMenu = nullptr;
  SlaveExtendMenu* slaveExtendMenu = nullptr;
  SlavePhaseUpMenu* slavePhaseUpMenu = nullptr;
  SlaveNewRevive* slaveNewRevive = nullptr;
  DisplayMenu* displayMenu = nullptr;
  ActionMode* actionMode = nullptr;
  PaimaihangMenu* paimaihangMenu = nullptr;
  ZhuangbeipaihangMenu* zhuangbeipaihangMenu = nullptr;
  LixianjingyanMenu* lixianjingyanMenu = nullptr;
  BLChatInput* blChatInput = nullptr;
  BOSSshuaxinMenu* bossShuaxinMenu = nullptr;
  ZhaohuiMenu* zhaohuiMenu = nullptr;
  WarjiangliMenu* warjiangliMenu = nullptr;
  MsgBox* systemTipBox = nullptr;
  MsgBox* rideBox = nullptr;  // "邀请同乘": the inviter is its user value
  InputDialog* titleEntry = nullptr;
  InputDialog* numberEntry = nullptr;
  InputDialog* renameEntry = nullptr;
  uint32_t lastApplicationTime = 0;
  bool socialButtons = false;
  HudTipButton* tipButtons[kTipButtons] = {};
  std::string questButtonTip;  // the quest button's own tip
  int32_t hpFill = 0, staminaFill = 0, mpFill = 0;
  GaijianMenu* gaijianMenu = nullptr;
  WangzhiMenu* wangzhiMenu = nullptr;
  JiaoyichakanMenu* jiaoyichakanMenu = nullptr;
  CharTransferQuery* charTransferQuery = nullptr;
  void (*numberCallback)(const char* text) = nullptr;
  DengjifengdingMenu* dengjifengdingMenu = nullptr;
  RenqibangMenu* renqibangMenu = nullptr;
  bool casting = false;
  // The windows made and freed with the HUD though kept elsewhere.
  WarphMenu* warphMenu = nullptr;
  MsgBox2* msgBox2 = nullptr;  // the timed notice box
};
extern MainMenu* g_mainMenu;

#include "client/src/windows/hud/helpsetting.h"




// The HUD's windows that take a message's values (64/134).
class HudFeeds {
 public:
  static void TargetRecord(const uint8_t* payload, size_t size);
};





