// The login screen and its windows: the line selection ("fwq"), the
// account panel ("land"), the connect wait bar ("jingdubar"), the
// character selection ("chooseCharacter") and the login queue ("waitface").
// While the login stage runs the screen is the only reader of the TCP
// client: it pops the frames itself every update.
#pragma once
#include <cstdint>

struct Form;
struct Component;
struct ComponentEvent;
struct Sprite;
struct InputEvent;
class MsgBox;
class InputDialog;
class ListBox;
class LoginMenu;
class CreateCharMenu;
class CSprCartoonStage;
class LoginLeaves;
struct ScrollBar;
struct ProgressBar;

#pragma pack(push, 1)
struct CharListEntry {
  uint32_t id;
  char name[16];
  uint8_t sex;
  uint8_t charByte;
  uint8_t level;
  uint8_t country;
  uint8_t job;
  uint32_t stored25;
  uint32_t expMax;
  uint32_t stored33[5];
  uint32_t transferPending;
};
#pragma pack(pop)
static_assert(sizeof(CharListEntry) == 57, "the wire record of 64/33");

extern CharListEntry* g_charList;
extern int g_charCount;
extern uint8_t g_freshLogin;  // 1: a fresh login; 0: back from the game over the open connection
extern int g_enteredCharIndex;
// The entered character's entry in the list takes a new level (none entered: nothing).
void SetEnteredCharacterLevel(uint8_t level);
// The entered character's entry takes the server's attack-rate class (byte 24).
void SetEnteredCharacterAttackClass(uint8_t attackClass);
// Every entry of this character takes its new sex and first look byte.
void SetCharacterLooks(uint32_t id, uint8_t sex, uint8_t look);
extern LoginMenu* g_loginMenu;
// Counts the running copies of the client (given by the application).
extern int (*g_countRunningClients)();

// The texts of the login result codes (1/2); codes past the table get a
// generic text.
const char* LoginResultText(int code);
// "负载状态" texts and colours of the account panel, by load.
const char* PanelLoadText(int load);
void PanelLoadColour(int load, int* r, int* g, int* b);

class LoginQueueMenu {
 public:
  LoginQueueMenu();
  ~LoginQueueMenu();
  void SetBackHook(void (*hook)(ComponentEvent* e, void* user));
  void SetDoneHook(void (*hook)()) { done_ = hook; }
  void Show();
  void Close();
  void Refresh();
  // True for 64/43 (taken): the place, the estimate and, with the enter
  // byte, the done hook.
  bool OnPacket(const uint8_t* frame);
  uint32_t place() const { return place_; }
  uint32_t seconds() const { return seconds_; }
  bool active() const { return active_ != 0; }
  bool entered() const { return entered_; }
  Form* form() const { return form_; }

 private:
  uint32_t place_ = 0;
  uint32_t seconds_ = 0;
  Form* form_ = nullptr;
  Component* back_ = nullptr;
  uint8_t active_ = 0;
  bool entered_ = false;
  void (*done_)() = nullptr;
};

class LoginLinePanel {
 public:
  explicit LoginLinePanel(LoginMenu* owner);
  ~LoginLinePanel();
  void Init();
  void Open();
  void Close();
  bool IsOpen() const;
  void SelectLine(int index);
  void ShowSlots(bool shown);
  bool Validate();
  void ChooseLine();
  void Connect();
  void SelectHistory(int position);
  // The history entry before or after the one shown (wheel, Up and Down).
  void PreviousHistory();
  void NextHistory();
  void Update();
  // The "key" button: the soft keyboard for the password, or off.
  void ToggleSoftKeyboard();
  Form* form() const { return form_; }

 private:
  static void OnEvent(ComponentEvent* e, void* user);
  static bool OnTip(Component* c, int x, int y, int alpha, void* user);
  void ColourSlot(Component* c, int load);
  LoginMenu* owner_;
  Form* form_ = nullptr;
  Component* slots_[10] = {};
  int cachedLoad_[10];
  int chosen_ = 0;
  bool slotsShown_ = false;
  int historyPos_ = 0;
  int preselected_ = -1;  // the line the history's account used last, or -1
  Sprite* tick_ = nullptr;  // "BT_DENGLU_GOU.spr"
  Sprite* slotFrame_ = nullptr;  // "BOX_DENGLU_KUANG.spr": the line list's top, bottom and hover frames
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
};

class LineSelectMenu {
 public:
  explicit LineSelectMenu(LoginMenu* owner);
  ~LineSelectMenu();
  void Fill();
  void Open();
  void Close();
  bool IsOpen() const;
  void Update();
  void Start();
  ListBox* areaList() const { return areas_; }
  ListBox* lineList() const { return lines_; }
  Form* form() const { return form_; }

 private:
  static void OnEvent(ComponentEvent* e, void* user);
  static bool OnKey(Form* f, void* user, InputEvent* key);
  static void OnAreaSelected(int row, void* user);
  static void OnLineDoubleClick(void* user);
  static void OnAreaLoad(void* user, int number);
  static void DrawLast(Component* c, int formX, int formY, int alpha, void* user);
  void SelectArea(int row);
  void FillLines();
  LoginMenu* owner_;
  Form* form_ = nullptr;
  ListBox* areas_ = nullptr;
  ListBox* lines_ = nullptr;
  int pendingRow_ = -1;
};

class CharInfoMenu {
 public:
  explicit CharInfoMenu(LoginMenu* owner);
  ~CharInfoMenu();
  void Show(bool on);
  bool shown() const { return shown_ != 0; }
  void Update();
  void EnterGame(bool forced);
  void OnDeleted();
  void ShowMessage(const char* title, const char* text);
  void FillRows();
  int selection() const { return selection_; }
  void SetSelection(int index) { selection_ = index; }
  MsgBox* messageBox() const { return msgBox_; }
  InputDialog* inputBox() const { return inputBox_; }
  Form* form() const { return form_; }

 private:
  static void OnEvent(ComponentEvent* e, void* user);
  static void OnDraw(Component* c, int formX, int formY, int alpha, void* user);
  void Select(int index);
  void ClickRow(int row, bool frame);
  void CheckCreation();
  void Delete();
  void SendCountryRequest(uint32_t characterId);
  LoginMenu* owner_;
  int selection_ = -1;
  int page_ = 0;
  uint8_t shown_ = 0;
  MsgBox* msgBox_ = nullptr;
  MsgBox* lostBox_ = nullptr;
  InputDialog* inputBox_ = nullptr;
  Form* form_ = nullptr;
  Sprite* portraits_[2][5] = {};
  Sprite* countryFlags_[8] = {};  // "DB_PBD_COUNTRY%d.spr" by country 1..8, loaded when first drawn
};

class LoginMenu {
 public:
  LoginMenu();
  ~LoginMenu();
  void Update();
  void Draw();
  void OnNetPackets();
  void ShowMessage(const char* title, const char* text);
  void ShowWaitBar(bool on);
  void ShowLogin(bool fromMessage);
  void ShowCharacterSelection();
  void ShowCreation();
  void ShowCharacterAnimation(int job, int sex);
  void SetBackground(const char* name);
  void RemoveCharacter(int selection);

  uint32_t accountId = 0;
  uint8_t loginState = 0;
  MsgBox* messageBox() const { return msgBox_; }
  bool waitBarShown() const { return waitBar_ != nullptr; }
  LoginLinePanel* panel() const { return panel_; }
  LineSelectMenu* lineMenu() const { return lineMenu_; }
  CharInfoMenu* charMenu() const { return charMenu_; }
  LoginQueueMenu* queue() const { return queue_; }
  CreateCharMenu* createMenu() const { return createMenu_; }
  const char* background() const { return backgroundName_; }
  // Pressing "exit" of the wait bar.
  void CancelWaitBar();
  // The wait bar's progress bar (none without a wait bar or its "bar").
  ProgressBar* waitProgress() const { return waitBar_ ? waitBar_->progress : nullptr; }
  // The art: the seven cut-scene stages (LoginStageIndex) and the leaves.
  CSprCartoonStage* artStage(int i) const { return stages_[i]; }
  LoginLeaves* leaves() const { return leaves_; }

 private:
  struct WaitBar {
    Form* form = nullptr;
    ProgressBar* progress = nullptr;  // on "bar", bound to {limit, count}
    uint32_t count = 0;
    uint32_t limit = 750;
    int state = -1;  // -1 running, 0 timed out, 1 cancelled
  };
  static void OnWaitBarEvent(ComponentEvent* e, void* user);
  void HandleFrame(uint8_t* frame, bool* stop);
  void SendLoginRequest();
  void OnLoginResult(int code, int32_t value);
  void OnCharacterList(const uint8_t* frame);

  MsgBox* msgBox_ = nullptr;
  WaitBar* waitBar_ = nullptr;
  LoginLinePanel* panel_ = nullptr;
  LineSelectMenu* lineMenu_ = nullptr;
  CharInfoMenu* charMenu_ = nullptr;
  LoginQueueMenu* queue_ = nullptr;
  CreateCharMenu* createMenu_ = nullptr;
  Sprite* background_ = nullptr;
  char backgroundName_[64] = {};
  uint8_t openAccountPage_ = 0;
  uint8_t quitAfterMessage_ = 0;
  ScrollBar* scroll_ = nullptr;  // on "land": "up", "down", "bar", "barlong"
  CSprCartoonStage* stages_[7] = {};
  LoginLeaves* leaves_ = nullptr;
};

// Enters the game with the chosen character, forced (the opening scene of a
// new character ends with it).
void EnterGameFromCharSelect();
// The window title: the program, the area group, and with the line its area and name.
void SetLoginWindowTitle(bool withLine);
