// The top-up window (form "ChongZhi"): the player picks an amount in yuan
// (1 yuan = 100 gold ingots, at least 10) and a payment method; the payment
// site named by [Main] "FillMoneyURL" of "servers.cfg" answers the order
// query with a text, a comma and a Base64 JPEG, the payment code shown in
// "ErWeiMa". The HUD makes the window and keeps it; one worker thread of its
// own fetches the pictures, of this window and of the first-charge window.
// Each request carries its own query through a locked queue; the worker
// wakes on an auto-reset event (a signal, cleared by the wake-up it
// causes), writes the picture beside the program and marks its flag done,
// and the window loads the file on a later frame.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct Form;
struct Component;
struct ComponentEvent;
struct Bitmap16;

class TopUpMenu {
 public:
  // The pictures the worker fetches, each with its request flag.
  enum Picture { kTopUp = 0, kFirstChargeAli = 1, kFirstChargeWx = 2, kPictures = 3 };
  // Request flags: none, asked, file saved.
  enum Flag : uint8_t { kNone = 0, kAsked = 1, kSaved = 2 };
  static const char* const kPictureFiles[kPictures];
  // The decoded picture and the joined reply each fit this many bytes.
  static constexpr size_t kPictureBytes = 10240;

  static TopUpMenu* Create();
  // Stops the worker (a request in flight ends first) and joins it.
  static void Destroy(TopUpMenu* m);
  static TopUpMenu* Instance();
  // Opens the window on the amount entry (the mall's and the target
  // window's top-up buttons).
  static void Reset();
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t*) { return false; }

  void SetMethod(int m);
  void ShowQrMode(int q);
  void SyncAmounts();
  void Submit();

  // The order query of a payment: style "ali" or "wx", the price in yuan,
  // the order id; the player's account name (percent-encoded) and area.
  std::string OrderQuery(const char* style, int price, const std::string& orderId) const;
  // "<prefix>u<account id>t<seconds since 1970>".
  static std::string OrderId(const char* prefix);
  // Queues a picture request with its own query: the flag becomes asked
  // and the worker wakes.
  void Request(int picture, const std::string& query);
  uint8_t FlagOf(int picture) const { return flags[picture].load(std::memory_order_acquire); }

  // The Base64 text of a reply: what follows its first comma, with every
  // carriage return and the byte after it removed. False (nothing taken)
  // for a reply without a comma or longer than the worker's text buffer.
  static bool PictureText(const char* reply, std::string* base64);
  // The picture's kPictureBytes bytes: the decoded text, then zeros; false
  // when it decodes past them.
  static bool DecodePicture(const std::string& base64, std::vector<uint8_t>* bytes);
  // Decodes the text into kPictureBytes zeroed bytes and writes them all to
  // the file; false, and no file written, when the picture does not fit.
  // A file that cannot be created raises the error box.
  static bool SavePayQrImage(const std::string& base64, const char* path);
  // Every byte but the unreserved ones as %XX (the account name in a query).
  static std::string PercentEncode(const char* text);

  Form* form = nullptr;
  Bitmap16* picture = nullptr;
  std::string address = "about:blank";
  // The payment site's two tokens, beside "FillMoneyURL".
  std::string tokenA, tokenB;
  int method = 0;  // 0 Alipay ("ali"), 1 WeChat ("wx")
  int amount = 10;
  std::atomic<uint8_t> flags[kPictures] = {};

 private:
  struct PayRequest {
    int picture = 0;
    uint64_t serial = 0;
    std::string query;
  };
  TopUpMenu() = default;
  // The worker thread: waits for the signal, serves the queue in order.
  void PayQrWorker();
  void Stop();
  static void OnButton(ComponentEvent* e, void* user);
  static void OnAmountField(ComponentEvent* e, void* user);
  static void DrawPicture(Component* c, int formX, int formY, int alpha, void* user);

  std::mutex lock_;
  std::condition_variable wake_;
  bool signalled_ = false;  // the auto-reset event
  bool quit_ = false;
  std::deque<PayRequest> queue_;
  uint64_t latest_[kPictures] = {};  // the serial of each picture's newest request
  uint64_t serial_ = 0;
  std::thread worker_;
};
