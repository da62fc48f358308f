/*
 * Runs the top-up form: it keeps the amount fields in step and fetches a payment picture over the
 * web. Submit builds an order query and Request queues it for a worker thread, which downloads the
 * reply, decodes it and writes a picture file. The worker never touches the form; it raises an
 * atomic flag, and Update loads the file when it sees that flag. The queue, the serials and the
 * quit and wake marks are shared under lock_. The worker must be joined before the object is
 * deleted, which Destroy takes care of.
 */
#include "client/src/windows/npc/TopUpMenu.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/DateTime.h"
#include "client/src/core/IniFile.h"
#include "client/src/core/checksum.h"
#include "client/src/net/HttpQuery.h"
#include "client/src/net/ServerList.h"
#include "client/src/player/Character.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/JpegPicture.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "platform/fs/path.h"
#include "platform/window/window.h"

namespace {
TopUpMenu* g_topUp = nullptr;

Component* TopUpPart(Form* f, const char* name) { return f ? f->GetComponent(name) : nullptr; }
void TopUpShow(Form* f, const char* name, bool on) {
  if (Component* c = TopUpPart(f, name)) c->SetVisible(on);
}
long long NumberOf(Form* f, const char* name) {
  Component* c = TopUpPart(f, name);
  return c ? std::atoll(c->Caption()) : 0;
}
// Ingots of a nine-digit yuan amount pass the int range: written as 64-bit.
void SetNumber(Form* f, const char* name, long long value) {
  if (Component* c = TopUpPart(f, name)) c->SetCaptionF(c->alignment, "%lld", value);
}
void TopUpFreePicture(Bitmap16*& b) {
  if (b) FreeBitmap16(b);
  b = nullptr;
}
}  // namespace

// Indexed by the picture number of a request; the worker writes a file here and Update reads it
// back under the same index.
const char* const TopUpMenu::kPictureFiles[kPictures] = {"tmp_pay.jpg", "tmp_pay1.jpg", "tmp_pay2.jpg"};

TopUpMenu* TopUpMenu::Instance() { return g_topUp; }

TopUpMenu* TopUpMenu::Create() {
  auto* m = new TopUpMenu();
  g_topUp = m;
  if (IniFile* ini = IniFile::Open("servers.cfg")) {
    if (IniFile::SelectSection(ini, 0)) {
      m->address = IniFile::GetValue(ini, "FillMoneyURL", "about:blank");
      m->tokenA = IniFile::GetValue(ini, "FillMoneyStr1", "");
      m->tokenB = IniFile::GetValue(ini, "FillMoneyStr2", "");
    }
    IniFile::Close(ini);
  }
  InterfaceManager* ui = InterfaceManager::Instance();
  if (Form* f = m->form = ui ? ui->GetForm("ChongZhi") : nullptr) {
    for (const char* b : {"Close", "ZhiFuBao", "WeiXin", "TiJiao", "ShuaXin", "GengGai", "Gou50", "Gou100", "Gou200",
                          "Gou500"})
      if (Component* c = TopUpPart(f, b)) c->SetEventCallback(OnButton, m);
    for (const char* n : {"CZYuanBao", "CZRMBGai", "CZRMB"})
      if (Component* c = TopUpPart(f, n)) {
        c->EditType = 5;
        // Nine digits reach at most 999,999,999, which fits an int; a hundred times that does not,
        // hence the 64-bit products in SyncAmounts.
        c->CaptionMaxLength = 9;
        c->SetEventCallback(OnAmountField, m);
      }
    if (Component* c = TopUpPart(f, "ErWeiMa")) c->SetDrawCallback(DrawPicture, m);
  }
  // Started last because the worker reads address without the lock, so the address has to be final
  // by then.
  m->worker_ = std::thread([m] { m->PayQrWorker(); });
  return m;
}

void TopUpMenu::Stop() {
  {
    std::lock_guard<std::mutex> g(lock_);
    quit_ = true;
    // The worker's wait tests signalled_ alone. With only quit_ set it would go back to sleep and
    // the join below would never return.
    signalled_ = true;
  }
  wake_.notify_all();
  // The lock is already released, since the worker needs it to see quit_. The join lasts as long
  // as a download or error box in progress, and a second call finds nothing to join.
  if (worker_.joinable()) worker_.join();
}

void TopUpMenu::Destroy(TopUpMenu* m) {
  if (!m) return;
  // The worker uses this object's members, so it has to end before anything is freed.
  m->Stop();
  TopUpFreePicture(m->picture);
  if (g_topUp == m) g_topUp = nullptr;
  delete m;
}

void TopUpMenu::Reset() {
  TopUpMenu* m = g_topUp;
  if (!m || !m->form) return;
  m->form->Open(false);
  m->SetMethod(0);
  m->ShowQrMode(0);
  // The amount and the three captions agree (1000 / 100 = 10), so the next SyncAmounts sees no
  // edit.
  m->amount = 10;
  if (Component* c = TopUpPart(m->form, "CZYuanBao")) c->SetCaption("1000", 1);
  if (Component* c = TopUpPart(m->form, "CZRMBGai")) c->SetCaption("10", 1);
  if (Component* c = TopUpPart(m->form, "CZRMB")) c->SetCaption("10", 1);
  m->flags[kTopUp].store(kNone, std::memory_order_release);
}

void TopUpMenu::SetMethod(int m) {
  method = m;
  // The button on show is the one for the other method, so a click on it switches over.
  TopUpShow(form, "WeiXin", m != 1);
  TopUpShow(form, "ZhiFuBao", m == 1);
  // The method's hint of the code view follows the method.
  bool code = TopUpPart(form, "ErWeiMa") && TopUpPart(form, "ErWeiMa")->visible;
  TopUpShow(form, "TXTZhiFuBao", code && m == 0);
  TopUpShow(form, "TXTWeiXin", code && m == 1);
}

void TopUpMenu::ShowQrMode(int q) {
  for (const char* n : {"JinEDB", "Gou50", "Gou100", "Gou200", "Gou500", "CZYuanBao", "CZRMB", "TiJiao"})
    TopUpShow(form, n, q == 0);
  for (const char* n : {"SaoMaDB", "CZRMBGai", "GengGai", "ShuaXin", "ErWeiMa"}) TopUpShow(form, n, q == 1);
  // The hints depend on method, so a caller changing both sets the method first, as Reset does.
  TopUpShow(form, "TXTZhiFuBao", q == 1 && method == 0);
  TopUpShow(form, "TXTWeiXin", q == 1 && method == 1);
}

// The field that disagrees with amount is taken as the edited one and the others are rewritten
// from it. With amount 10, setting CZRMB to 50 makes amount 50, CZYuanBao 5000 and CZRMBGai 50. If
// CZYuanBao differs it wins over the other two.
void TopUpMenu::SyncAmounts() {
  if (!form) return;
  // The division comes before the narrowing, so 99,999,999,900 becomes 999,999,999 and fits. It
  // also rounds down: 2550 counts as 25.
  const int y = static_cast<int>(NumberOf(form, "CZYuanBao") / 100);
  const int g = static_cast<int>(NumberOf(form, "CZRMBGai")), r = static_cast<int>(NumberOf(form, "CZRMB"));
  const int a = amount;
  if (g != a && r == a && y == a) {
    amount = g;
    SetNumber(form, "CZYuanBao", g * 100LL);
    SetNumber(form, "CZRMB", g);
  } else if (r != a && y == a && g == a) {
    amount = r;
    SetNumber(form, "CZYuanBao", r * 100LL);
    SetNumber(form, "CZRMBGai", r);
  } else if (y != a) {
    amount = y;
    SetNumber(form, "CZRMBGai", y);
    SetNumber(form, "CZRMB", y);
  }
}

std::string TopUpMenu::PercentEncode(const char* text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned bytes are needed: isalnum is undefined for negative values, and the shift below must
  // give an index from 0 to 15.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
    // The range test keeps a locale from passing high bytes as letters. A byte 0xD6 is written as
    // "%D6" and a space as "%20".
    if (std::isalnum(*p) && *p < 0x80) {
      out += static_cast<char>(*p);
    } else if (*p == '-' || *p == '.' || *p == '_' || *p == '~') {
      out += static_cast<char>(*p);
    } else {
      out += '%';
      out += kHex[*p >> 4];
      out += kHex[*p & 15];
    }
  }
  return out;
}

std::string TopUpMenu::OrderId(const char* prefix) {
  // Account 42 at time 1000 with prefix "a" gives "au42t1000". Without a character the account
  // part is 0.
  char id[96];
  std::snprintf(id, sizeof id, "%su%ut%lld", prefix ? prefix : "", g_character ? g_character->accountId : 0u,
                static_cast<long long>(GetTimeNow()));
  return id;
}

std::string TopUpMenu::OrderQuery(const char* style, int price, const std::string& orderId) const {
  const int area = g_serverList && g_serverList->currentArea() ? g_serverList->currentArea()->GetAreaNumber() : 0;
  char head[160];
  std::snprintf(head, sizeof head, "style=%s&price=%d&orderid=", style, price);
  char tail[32];
  std::snprintf(tail, sizeof tail, "&gtid=5&zid=%d", area);
  // Texts of open length are joined as strings and percent-encoded, so an '&' inside a value
  // cannot start a new field; only the short numeric parts use fixed buffers.
  return head + PercentEncode(orderId.c_str()) + "&str1=" + PercentEncode(tokenA.c_str()) +
         "&str2=" + PercentEncode(tokenB.c_str()) + "&userid=" +
         PercentEncode(g_character ? g_character->accountName : "") + tail;
}

void TopUpMenu::Request(int picture, const std::string& query) {
  if (picture < 0 || picture >= kPictures) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    flags[picture].store(kAsked, std::memory_order_release);
    PayRequest r;
    r.picture = picture;
    // The newest serial for each picture decides who may publish. If request 8 arrives while 7 is
    // downloading, 7 no longer matches and its result is dropped.
    r.serial = latest_[picture] = ++serial_;
    r.query = query;
    queue_.push_back(std::move(r));
    signalled_ = true;
  }
  wake_.notify_one();
}

void TopUpMenu::Submit() {
  if (amount < 10) {
    ChatSystem::ShowSystemMessage("金额不能低于10元", 5, 0);
    return;
  }
  // Update loads a file only while picture is null, so the old one must go or the new one would
  // never appear.
  TopUpFreePicture(picture);
  ShowQrMode(1);
  Request(kTopUp, OrderQuery(method == 1 ? "wx" : "ali", amount, OrderId("")));
}

bool TopUpMenu::PictureText(const char* reply, std::string* base64) {
  if (!reply) return false;
  // The reply joined: every carriage return goes with the byte after it.
  std::string joined;
  for (const char* p = reply; *p; ++p) {
    // "ab\r\ncd" becomes "abcd"; a carriage return at the very end simply stops the copy.
    if (*p == '\r') {
      if (!p[1]) break;
      ++p;
      continue;
    }
    joined += *p;
    if (joined.size() > kPictureBytes) return false;
  }
  // The picture is what follows the first comma, so "x,AAAA" yields "AAAA"; a reply without a
  // comma is refused.
  size_t comma = joined.find(',');
  if (comma == std::string::npos) return false;
  *base64 = joined.substr(comma + 1);
  return true;
}

bool TopUpMenu::DecodePicture(const std::string& base64, std::vector<uint8_t>* bytes) {
  // One byte more than the picture for the decoder's closing zero.
  bytes->assign(kPictureBytes + 1, 0);
  long n = Base64Decode(bytes->data(), bytes->size(), base64.data(), base64.size());
  if (n < 0 || static_cast<size_t>(n) > kPictureBytes) return false;
  // Drops the extra byte. A shorter picture stays padded with zeros, so the result has a fixed
  // size.
  bytes->resize(kPictureBytes);
  return true;
}

bool TopUpMenu::SavePayQrImage(const std::string& base64, const char* path) {
  std::vector<uint8_t> bytes;
  if (!DecodePicture(base64, &bytes)) return false;
  FILE* f = plat::fs::OpenFile(path, "wb");
  if (!f) {
    char text[600];
    std::snprintf(text, sizeof text, "创建文件%s失败", path);
    plat::MessageBox(nullptr, text, "错误", plat::MsgBoxButtons::kOk);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, kPictureBytes, f) == kPictureBytes;
  // fclose stands first so the file is closed even after a short write, and a failure while
  // flushing also counts.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

void TopUpMenu::PayQrWorker() {
  for (;;) {
    PayRequest r;
    {
      std::unique_lock<std::mutex> g(lock_);
      wake_.wait(g, [this] { return signalled_; });
      // Checked before the queue, so requests still waiting at shutdown are discarded.
      if (quit_) return;
      if (queue_.empty()) {
        signalled_ = false;
        continue;
      }
      r = std::move(queue_.front());
      queue_.pop_front();
      // Stays set while requests remain, so the next wait passes without another notify.
      signalled_ = !queue_.empty();
    }
    // The download runs without the lock, so Request can queue from the window meanwhile.
    char* reply = WebGetAsync(address.c_str(), r.query.c_str());
    std::string text;
    bool got = PictureText(reply, &text);
    if (reply) std::free(reply);
    // A reply that cannot be used leaves the flag at kAsked, and the worker moves on to the next
    // request.
    if (!got) continue;
    // A newer request for the same picture owns its file and its flag. The
    // file is written outside the lock (its error box waits for the player);
    // the window reads it only once the flag says saved.
    auto current = [&] {
      std::lock_guard<std::mutex> g(lock_);
      return r.serial == latest_[r.picture] && !quit_;
    };
    if (!current() || !SavePayQrImage(text, kPictureFiles[r.picture])) continue;
    std::lock_guard<std::mutex> g(lock_);
    // The serial is compared again because a newer request may have come in while the file was
    // being written.
    if (r.serial == latest_[r.picture]) flags[r.picture].store(kSaved, std::memory_order_release);
  }
}

void TopUpMenu::Update(int, int) {
  if (!form || !form->open) return;
  SyncAmounts();
  // Seeing kSaved through the atomic flag means the file is completely written and closed. A
  // picture already loaded is not read again.
  if (FlagOf(kTopUp) == kSaved && !picture) picture = LoadJpegPicture(kPictureFiles[kTopUp]);
}

void TopUpMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component) return;
  auto* m = static_cast<TopUpMenu*>(user);
  const char* n = e->component->name;
  if (!std::strcmp(n, "Close")) {
    m->form->Close(true);
  } else if (!std::strcmp(n, "ZhiFuBao")) {
    m->SetMethod(0);
  } else if (!std::strcmp(n, "WeiXin")) {
    m->SetMethod(1);
  } else if (!std::strcmp(n, "TiJiao") || !std::strcmp(n, "ShuaXin") || !std::strcmp(n, "GengGai")) {
    // Submitting, refreshing and changing the amount all place a new order, with a fresh id, for
    // the current amount.
    m->Submit();
  } else if (!std::strncmp(n, "Gou", 3)) {
    // "Gou100" puts 100 into CZRMB only; the next SyncAmounts carries it to the other fields and
    // to amount.
    if (Component* c = TopUpPart(m->form, "CZRMB")) c->SetCaptionF(1, "%d", std::atoi(n + 3));
  }
}

void TopUpMenu::OnAmountField(ComponentEvent* e, void* user) {
  // Enter applies the edit at once; otherwise Update picks it up while the form is open.
  if (e->type == COMPONENT_EVENT_TYPE_ENTER) static_cast<TopUpMenu*>(user)->SyncAmounts();
}

void TopUpMenu::DrawPicture(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<TopUpMenu*>(user);
  if (m->picture) m->picture->DrawScaled(formX + c->x, formY + c->y, 156, 156, 256, 0);
}
