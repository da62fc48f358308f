/*
 * Receives the events of a Flash control through a reference-counted sink, checks the parameters
 * of the events it knows and hands them to the game's handler with text converted to GBK. Controls
 * come from one replaceable factory shared by the whole process, which by default reports an
 * unregistered class. Creation evens out the factory's answer, so a caller sees either success
 * with a control or a failure code without one.
 */
#include "client/src/media/FlashControl.h"

#include <cstring>
#include <utility>

#include "platform/text/codepage.h"

const InterfaceId kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const InterfaceId kIidFlashEvents = {0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

bool InterfaceId::operator==(const InterfaceId& o) const {
  return data1 == o.data1 && data2 == o.data2 && data3 == o.data3 && std::memcmp(data4, o.data4, sizeof data4) == 0;
}

FlashEventSink::~FlashEventSink() {
  if (handler_) handler_->Release();
}

int32_t FlashEventSink::QueryInterface(const InterfaceId& iid, FlashEventSink** out) {
  if (!out) return kFlashFail;
  if (iid == kIidFlashEvents || iid == kIidUnknown) {
    *out = this;
    AddRef();
    return kFlashOk;
  }
  *out = nullptr;
  return kFlashNoInterface;
}

// The count is copied to a local because the members are gone after the delete, so the return
// value must not read references_.
uint32_t FlashEventSink::Release() {
  const uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

int32_t FlashEventSink::GetTypeInfoCount(uint32_t*) { return kFlashNotImplemented; }

int32_t FlashEventSink::GetIDsOfNames(const std::u16string&, int32_t*) { return kFlashNotImplemented; }

namespace {

// The one parameter of an event with exactly one, of the given type.
int32_t OneParam(const FlashParams& params, FlashVariant::Type type, const FlashVariant** arg) {
  // The count is tested before args[0] is touched; Invoke has already ruled out a null array with
  // a nonzero count.
  if (params.count != 1) return kFlashBadParamCount;
  if (params.args[0].type != type) return kFlashTypeMismatch;
  *arg = &params.args[0];
  return kFlashOk;
}

}  // namespace

// An event without parameters or handler, or with an id not listed here, is dropped and still
// answered kFlashOk. Error codes are returned only for a known event whose parameters don't fit,
// and then the handler isn't called.
int32_t FlashEventSink::Invoke(int32_t dispatchId, const FlashParams* params) {
  if (!params || !handler_) return kFlashOk;
  if (params->count && !params->args) return kFlashOk;
  const FlashVariant* arg = nullptr;
  switch (dispatchId) {
    case kFlashDispFsCommand: {
      if (params->count != 2) return kFlashBadParamCount;
      // Last parameter first: [1] is the command, [0] its arguments.
      const FlashVariant& command = params->args[1];
      const FlashVariant& args = params->args[0];
      if (command.type != FlashVariant::kText || args.type != FlashVariant::kText) return kFlashTypeMismatch;
      // The converted strings last only until this call returns, so a handler must copy any text
      // it keeps.
      handler_->OnFSCommand(plat::text::Utf16ToGbk(command.text).c_str(), plat::text::Utf16ToGbk(args.text).c_str());
      return kFlashOk;
    }
    case kFlashDispFlashCall:
      if (int32_t r = OneParam(*params, FlashVariant::kText, &arg); r != kFlashOk) return r;
      handler_->OnFlashCall(plat::text::Utf16ToGbk(arg->text).c_str());
      return kFlashOk;
    case kFlashDispReadyStateChange:
      if (int32_t r = OneParam(*params, FlashVariant::kInt32, &arg); r != kFlashOk) return r;
      handler_->OnReadyStateChange(arg->i32);
      return kFlashOk;
    case kFlashDispProgress:
      if (int32_t r = OneParam(*params, FlashVariant::kInt32, &arg); r != kFlashOk) return r;
      handler_->OnProgress(arg->i32);
      return kFlashOk;
    default:
      return kFlashOk;
  }
}

namespace {

// This desktop has no Flash control: the host window comes up empty, so
// asking it for the control fails.
int32_t NoFlashControl(plat::Window*, int, int, const char*, std::unique_ptr<FlashControl>* control) {
  control->reset();
  return kFlashClassNotRegistered;
}

FlashControlFactory& FlashFactory() {
  // Built on first use, so the factory is ready even when called during static initialization.
  static FlashControlFactory factory = NoFlashControl;
  return factory;
}

}  // namespace

int32_t CreateFlashControl(plat::Window* parent, int width, int height, const char* progId,
                           std::unique_ptr<FlashControl>* control) {
  control->reset();
  int32_t result = FlashFactory()(parent, width, height, progId, control);
  // A factory that reports success but stores no control is turned into a failure, so callers may
  // use the control after checking the code alone.
  if (!FlashFailed(result) && !*control) result = kFlashNoInterface;
  if (FlashFailed(result)) control->reset();
  return result;
}

FlashControlFactory SetFlashControlFactory(FlashControlFactory factory) {
  // Calling an empty std::function would throw, so the default takes its place.
  if (!factory) factory = NoFlashControl;
  return std::exchange(FlashFactory(), std::move(factory));
}
