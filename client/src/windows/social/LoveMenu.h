// The partner window's candidates (65/86). Kept to what it is given until
// the friends and family windows are built.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LoveMenu {
 public:
  struct Candidate {
    uint8_t level, profession, sex;
    std::string name;
  };
  // {int32 count, count x {level, profession, sex, 20-byte name}}: only the
  // records the payload holds are read.
  static void SetCandidates(const uint8_t* payload, size_t size);
  static void Open();
  static std::vector<Candidate>& Candidates();
};
