// The country-war support request: the last kill notice of a fellow
// countryman the server sent (64/128), offered to a player with a military
// rank when a support token is used, and sent as the request to support the
// victim (64/129) once the player agrees. One record for the whole process.
#pragma once
#include <cstddef>
#include <cstdint>

class MsgBox;

class SupportRequest {
 public:
  static constexpr uint32_t kToken = 35415;
  static constexpr size_t kTextSize = 1024;

  static SupportRequest& Instance();
  // Empties the notice; called whenever the character record is reset.
  static void Clear();
  // The kill notice's payload: {map, x, y, killer's country, target,
  // victim name[20], killer name...}. A notice for an unknown map is ignored.
  static void SetNotice(const uint8_t* payload, size_t size);
  // A support token was used: the stored notice is offered to a ranked player.
  static void SendRequest();
  // 64/129 with the target, unless there is none.
  static void SendSupport();

  static const char* Text() { return Instance().text_; }
  static int32_t Target() { return Instance().target_; }
  static MsgBox* Box() { return Instance().box_; }

  ~SupportRequest();

 private:
  SupportRequest() = default;
  static void OnAnswer(int32_t result, int32_t user);

  MsgBox* box_ = nullptr;
  char text_[kTextSize] = {};
  int32_t target_ = -1;
};
