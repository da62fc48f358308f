// The Flash movie control that FlashHost places in a child window of the
// game window, and the event sink through which the control calls back.
//
// No such control exists on this desktop: the stand-in that
// CreateFlashControl uses by default builds none (kFlashClassNotRegistered),
// so opening a movie fails the way a missing control fails. Tests put a fake
// of their own in with SetFlashControlFactory.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat { class Window; }

// Result codes: negative is a failure.
enum : int32_t {
  kFlashOk = 0,
  kFlashNotImplemented = static_cast<int32_t>(0x80004001u),
  kFlashNoInterface = static_cast<int32_t>(0x80004002u),
  kFlashFail = static_cast<int32_t>(0x80004005u),
  kFlashClassNotRegistered = static_cast<int32_t>(0x80040154u),
  kFlashTypeMismatch = static_cast<int32_t>(0x80020005u),   // an event parameter of the wrong type
  kFlashBadParamCount = static_cast<int32_t>(0x8002000Eu),  // an event with the wrong number of parameters
};
inline bool FlashFailed(int32_t result) { return result < 0; }

// The name by which the host asks for the control.
constexpr const char* kFlashProgId = "ShockwaveFlash.ShockwaveFlash";

// Interface identifiers the sink answers to.
struct InterfaceId {
  uint32_t data1;
  uint16_t data2, data3;
  uint8_t data4[8];
  bool operator==(const InterfaceId& o) const;
};
extern const InterfaceId kIidUnknown;      // {00000000-0000-0000-C000-000000000046}
extern const InterfaceId kIidFlashEvents;  // {D27CDB6D-AE6D-11CF-96B8-444553540000}

// Dispatch ids of the control's events.
enum : int32_t {
  kFlashDispReadyStateChange = -609,
  kFlashDispFsCommand = 150,
  kFlashDispFlashCall = 197,
  kFlashDispProgress = 1958,
};

// One event parameter: a small variant record of the two kinds the events
// carry (wide text as UTF-16).
struct FlashVariant {
  enum Type : uint16_t { kEmpty = 0, kInt32 = 3, kText = 8 };
  Type type = kEmpty;
  int32_t i32 = 0;
  std::u16string text;
  static FlashVariant Int(int32_t v) { return {kInt32, v, {}}; }
  static FlashVariant Text(std::u16string v) { return {kText, 0, std::move(v)}; }
};

// The parameters of one event call, the last parameter first.
struct FlashParams {
  const FlashVariant* args = nullptr;
  uint32_t count = 0;
};

// What the game does with a movie's events (texts are GBK).
class FlashEventHandler {
 public:
  virtual void OnReadyStateChange(int32_t state) = 0;
  virtual void OnProgress(int32_t percent) = 0;
  virtual void OnFSCommand(const char* command, const char* args) = 0;
  virtual void OnFlashCall(const char* request) = 0;
  // The sink is gone, or connecting the events failed: the handler is no
  // longer called.
  virtual void Release() = 0;

 protected:
  ~FlashEventHandler() = default;
};

// Receives the control's events and hands them to a handler. Counted: made
// with one reference; the last Release deletes it and releases the handler.
class FlashEventSink {
 public:
  explicit FlashEventSink(FlashEventHandler* handler) : handler_(handler) {}
  FlashEventSink(const FlashEventSink&) = delete;
  FlashEventSink& operator=(const FlashEventSink&) = delete;

  // Answers the event interface and the unknown interface (one more reference).
  int32_t QueryInterface(const InterfaceId& iid, FlashEventSink** out);
  uint32_t AddRef() { return ++references_; }
  uint32_t Release();
  int32_t GetTypeInfoCount(uint32_t* count);
  int32_t GetIDsOfNames(const std::u16string& name, int32_t* id);
  int32_t Invoke(int32_t dispatchId, const FlashParams* params);

 private:
  ~FlashEventSink();
  uint32_t references_ = 1;
  FlashEventHandler* handler_;
};

// The control, alive while its host window lives.
class FlashControl {
 public:
  virtual ~FlashControl() = default;
  virtual int32_t PutMovie(const std::u16string& movie) = 0;
  virtual int32_t Play() = 0;
  virtual int32_t SetVariable(const std::u16string& name, const std::u16string& value) = 0;
  virtual int32_t GetVariable(const std::u16string& name, std::u16string* value) = 0;
  virtual int32_t CallFunction(const std::u16string& request, std::u16string* result) = 0;
  // The control's event connection: Advise keeps a reference on the sink
  // until Unadvise with the cookie it gave.
  virtual int32_t Advise(FlashEventSink* sink, uint32_t* cookie) = 0;
  virtual int32_t Unadvise(uint32_t cookie) = 0;
};

// A host window as a visible child of the parent covering the given client
// rectangle, with the control named by progId in it. A failure leaves
// *control empty and is returned.
int32_t CreateFlashControl(plat::Window* parent, int width, int height, const char* progId,
                           std::unique_ptr<FlashControl>* control);

// Replaces what builds controls (tests); an empty factory puts the desktop's
// stand-in back. Returns the previous one.
using FlashControlFactory = std::function<int32_t(plat::Window* parent, int width, int height, const char* progId,
                                                  std::unique_ptr<FlashControl>* control)>;
FlashControlFactory SetFlashControlFactory(FlashControlFactory factory);

// A failing call of the control raised to the caller.
struct FlashError {
  int32_t code;
};
