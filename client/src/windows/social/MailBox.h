// The player's mail (main 106): the mails the server announced, their
// contents and attachments as far as they were fetched, the unread count,
// and the mail being written. One box lives with the in-game stage
// (g_mailBox); the mail windows show and edit it. The received-notes list
// (64/94) lives here too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Item;

struct MailSlot {
  uint32_t serial = 0;
  Item* item = nullptr;  // owned; null until its record arrived
};

struct Mail {
  uint32_t recipientId = 0, senderId = 0, mailId = 0;
  uint8_t kind = 0;
  uint32_t money = 0;
  uint32_t itemCount = 0;
  uint8_t paid = 0;
  std::string senderName, recipientName, title;
  std::string body;
  bool hasBody = false;  // the content arrived
  uint32_t sendTime = 0;
  int32_t remainingSeconds = 0;
  uint8_t loaded = 0;
  uint8_t read = 0;
  MailSlot slots[6];
};

// The 13-byte key the requests carry and the replies echo.
inline constexpr size_t kMailKeySize = 13;
// The send-mail request is built in this buffer (payload included).
inline constexpr size_t kMailBuffer = 1024;

class MailBox {
 public:
  // Makes the box when there is none (and asks for the mail list, 106/9),
  // then resets the mail being written for this sender.
  static MailBox* Instance(uint32_t ownId, const char* ownName);
  static MailBox* Instance();  // none outside the in-game stage
  static void Free();
  ~MailBox();

  bool OnPacket(const uint8_t* frame, size_t size);
  // 106/0; false when the sender, title or body is empty or the texts do
  // not fit the request.
  bool SendOutgoing(uint32_t carrierSerial);
  void RequestContent(const Mail* mail);
  void RequestDelete(Mail* mail);
  void RequestReturn(Mail* mail);
  void RequestTakeItems(const Mail* mail);
  void RequestTakeMoney(const Mail* mail);
  void RequestTakeItem(const Mail* mail, uint32_t value);
  void ResetOutgoing();
  void SetOutgoingSender(uint32_t id, const char* name);
  bool Attach(uint32_t serial, int slot = -1);
  void Detach(int slot);
  void MarkRead(Mail* mail);
  void Tick();
  // Whether the item is the carrier or an attachment of the mail being written.
  static bool IsItemAttached(uint32_t serial);

  std::vector<Mail*> list;  // in arrival order
  int32_t unread = 0;
  Mail outgoing;

 private:
  Mail* FindMail(uint32_t outerKey, uint32_t mailId) const;
  Mail* FindByKey(const uint8_t* key, size_t size) const;
  void RemoveMail(Mail* mail);
  void Unlist(Mail* mail);
  void Relist(Mail* mail);
  void SendKeyed(uint8_t sub, const Mail* mail, const uint32_t* value = nullptr);
  static void FreeSlots(Mail* mail);

  std::map<uint32_t, std::map<uint32_t, Mail*>> mails_;
  uint32_t lastTick_ = 0;
  bool ticked_ = false;
};

class NoteList {
 public:
  struct Note {
    uint32_t id = 0, templateId = 0, value = 0;
    uint8_t flag = 0;
    uint32_t time = 0;
    char text[512] = {};
  };
  static NoteList* Create();
  static NoteList* Instance();  // none until the in-game stage makes it
  static void Destroy();
  static bool rewardIdle;  // the reward window takes no note while busy
  // 64/94: a note is kept, a sound plays and the task bar flashes.
  void TakeNote(const uint8_t* payload, size_t size);
  int GetCount() const { return static_cast<int>(notes.size()); }
  void Remove(uint32_t id);
  // 64/95 {id, answer}, then the note goes.
  void Answer(uint32_t id, uint8_t answer);
  // Every in-game frame: the notes window follows the list.
  static void RefreshWindow();
  std::vector<Note> notes;
  // The notes button's tip texts.
  int Count() const { return GetCount(); }
  const char* Text(int index) const {  // "" past the end
    return index >= 0 && index < GetCount() ? notes[index].text : "";
  }
};
