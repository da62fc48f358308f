// The mail windows over the mail box: the list "mailface" (six mails a
// page), the read-and-write window "readsend" that shows a received mail
// or composes one, and the two mail notices of the HUD ("mail" on "map",
// "youjiantishi" on "main1").
#pragma once
#include <cstdint>

struct Form;
struct Component;
struct ComponentEvent;
class MsgBox;
struct Mail;
class Item;

class MailMenu;

class MailWriteWindow {
 public:
  void Bind();
  void Fill();
  void Close();
  void Update();
  void OnSend();
  void OnDelete();
  void OnGoods();
  // A bag item dropped on slot 1..6 while writing.
  void OnSlotDrop(int slot, uint32_t serial);
  // The item shown in slot 0..5: the mail's own when reading, the bag's when writing.
  const Item* SlotItem(int slot) const;

  MailMenu* owner = nullptr;
  uint32_t carrier = 0;
  uint8_t mode = 0;  // 1 reading, 0 writing
  Mail* mail = nullptr;
  MsgBox* deleteBox = nullptr;
  MsgBox* returnBox = nullptr;
  MsgBox* payBox = nullptr;
  MsgBox* sendBox = nullptr;
  Form* form = nullptr;
  uint8_t paidOption = 0;
};

class MailMenu {
 public:
  static constexpr int kRows = 6;
  static MailMenu* Create();
  static void Destroy(MailMenu* m);
  void Init() {}
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }

  static MailMenu* Instance();
  static void Toggle();
  static void OpenList();
  static void RefreshList();
  // 0 writing (the box's outgoing mail, the carrier item), 1 reading.
  static void Show(int mode, Mail* mail, uint32_t carrier);
  // A carrier item double-clicked in the bag: a new mail.
  static void TakeItem(uint32_t serial) { Show(0, nullptr, serial); }
  static void CloseWriteWindow();
  static bool IsWriting();
  static uint32_t CarrierSerial();
  static bool HasMapIcon();

  Component* notice = nullptr;  // "youjiantishi"
  MailWriteWindow writer;
  Form* list = nullptr;
  uint8_t page = 0;
  int blinkFrames = 0;
  int noticeFrames = 0, noticeFrame = 0;

 private:
  friend class MailWriteWindow;
  static void OnListEvent(ComponentEvent* e, void* user);
  static void OnWriterEvent(ComponentEvent* e, void* user);
  static void DrawRow(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawMailIcon(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawNotice(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool TipSlot(Component* c, int rightX, int topY, int alpha, void* user);
  Mail* RowMail(int row) const;
};
