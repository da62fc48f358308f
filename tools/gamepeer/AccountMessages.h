// The account windows' messages as the server speaks them: creation (64/2,
// 64/3, 64/5, 64/162), the country choice (64/158, 64/159), the matrix card
// (1/7) and the safe lock (145/x, 1/9), named with named fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 64/2 create request.
struct CreateRequest {
  uint32_t accountId = 0;
  std::string name;
  uint8_t sex = 0, country = 0, portrait = 0, job = 0;
};
bool ReadCreateRequest(const Frame& f, CreateRequest* out);

// 64/158 from the client: a request (choice 0, length 10) or a choice (choice 1, length 20).
struct CountryChoice {
  uint32_t characterId = 0;
  uint8_t country = 0, choice = 0;
  size_t length = 0;
};
bool ReadCountryChoice(const Frame& f, CountryChoice* out);
// 64/159 the country set.
std::vector<uint8_t> CountrySet(uint8_t country);

// The cells of a matrix card challenge: three draws of the shared generator
// seeded with the connection key (cell = column + 7 * row).
struct MatrixCell {
  int column = 0, row = 0;
};
std::vector<MatrixCell> MatrixCells(uint16_t key);
// The sample card: the two-digit number printed at a cell.
int SampleCardNumber(const MatrixCell& cell);
// 1/7 the three numbers typed.
struct MatrixAnswer {
  uint16_t first = 0, second = 0, third = 0;
};
bool ReadMatrixAnswer(const Frame& f, MatrixAnswer* out);

// 1/9 the login password change after a refusal.
struct LoginPasswordChange {
  std::string account, oldPassword, newPassword;
};
bool ReadLoginPasswordChange(const Frame& f, LoginPasswordChange* out);
// 145/0 the warehouse password (empty when the prompt was cancelled).
struct WarehousePassword {
  std::string password;
  size_t length = 0;
};
bool ReadWarehousePassword(const Frame& f, WarehousePassword* out);
// 145/1 the in-game password change.
struct SafeLockPasswordChange {
  std::string oldPassword, newPassword;
};
bool ReadSafeLockPasswordChange(const Frame& f, SafeLockPasswordChange* out);
// 145/4 an automatic lock wanted or not for a kind.
struct SafeLockWanted {
  uint32_t kind = 0;
  uint8_t wanted = 0;
};
bool ReadSafeLockWanted(const Frame& f, SafeLockWanted* out);
// 145/2 the lock state, one byte per kind 0..3.
std::vector<uint8_t> SafeLockState(uint8_t bag, uint8_t warehouse, uint8_t pets, uint8_t ingots);

}  // namespace gamepeer
