/*
 * Picks account requests out of incoming frames and answers them from the accounts the peer holds.
 * Each reader accepts a frame only when main, sub and body size fit, and fills its struct just in
 * that case, so HandleAccountFrame can try them in turn as tests. The handler replies through
 * peer_ and returns false for a frame it did not take. A right matrix card answer sets the
 * caller's account, which the create, country and safe-lock branches need.
 */
#include "tools/gamepeer/AccountMessages.h"

#include <algorithm>
#include <cstdio>

#include "client/src/core/checksum.h"
#include "client/src/net/protocol.h"
#include "tools/gamepeer/LoginMessages.h"

namespace gamepeer {
namespace {
// Reads a field up to its first zero, its size or the end of the body, whichever comes first, so a
// full field needs no ending zero. at must not lie past the end of body; the callers check the
// size beforehand.
std::string Text(const std::vector<uint8_t>& body, size_t at, size_t size) {
  size_t n = 0;
  while (n < size && at + n < body.size() && body[at + n]) ++n;
  return std::string(body.begin() + static_cast<long>(at), body.begin() + static_cast<long>(at + n));
}
}  // namespace

bool ReadCreateRequest(const Frame& f, CreateRequest* out) {
  if (f.main != 64 || f.sub != 2 || f.body.size() != 24) return false;
  out->accountId = GetU32(f.body.data());
  out->name = Text(f.body, 4, 16);
  out->sex = f.body[20], out->country = f.body[21], out->portrait = f.body[22], out->job = f.body[23];
  return true;
}

bool ReadCountryChoice(const Frame& f, CountryChoice* out) {
  if (f.main != 64 || f.sub != 158 || f.body.size() < 10) return false;
  out->characterId = GetU32(f.body.data() + 4);
  out->country = f.body[8];
  out->choice = f.body[9];
  out->length = f.body.size();
  return true;
}

std::vector<uint8_t> CountrySet(uint8_t country) { return {country}; }

// The generator is seeded with key, which lets the handler work out the cells again instead of
// storing them. A draw of 10 splits into 3 (c % 7) and 1 (c / 7).
std::vector<MatrixCell> MatrixCells(uint16_t key) {
  Rng rng;
  rng.Seed(key);
  std::vector<MatrixCell> cells;
  for (int i = 0; i < 3; ++i) {
    int c = rng.RandRange(0, 48);
    cells.push_back({c % 7, c / 7});
  }
  return cells;
}

// Gives two-digit numbers: row 1, column 3 is 10 * 37 % 90 + 10 = 20. As 37 and 90 share no
// factor, the 49 cells of a 7 by 7 card all get different numbers.
int SampleCardNumber(const MatrixCell& cell) { return (cell.row * 7 + cell.column) * 37 % 90 + 10; }

bool ReadMatrixAnswer(const Frame& f, MatrixAnswer* out) {
  if (f.main != 1 || f.sub != 7 || f.body.size() != 6) return false;
  out->first = GetU16(f.body.data());
  out->second = GetU16(f.body.data() + 2);
  out->third = GetU16(f.body.data() + 4);
  return true;
}

bool ReadLoginPasswordChange(const Frame& f, LoginPasswordChange* out) {
  if (f.main != 1 || f.sub != 9 || f.body.size() != 60) return false;
  out->account = Text(f.body, 0, 20);
  out->oldPassword = Text(f.body, 20, 20);
  out->newPassword = Text(f.body, 40, 20);
  return true;
}

bool ReadWarehousePassword(const Frame& f, WarehousePassword* out) {
  if (f.main != 145 || f.sub != 0 || f.body.size() < 20) return false;
  out->password = Text(f.body, 0, f.body.size());
  out->length = f.body.size();
  return true;
}

bool ReadSafeLockPasswordChange(const Frame& f, SafeLockPasswordChange* out) {
  if (f.main != 145 || f.sub != 1 || f.body.size() != 40) return false;
  out->oldPassword = Text(f.body, 0, 20);
  out->newPassword = Text(f.body, 20, 20);
  return true;
}

bool ReadSafeLockWanted(const Frame& f, SafeLockWanted* out) {
  if (f.main != 145 || f.sub != 4 || f.body.size() != 8) return false;
  out->kind = GetU32(f.body.data());
  out->wanted = f.body[4];
  return true;
}

// The order matches the indexes of locks_, so kind 2 in a request is the pets lock.
std::vector<uint8_t> SafeLockState(uint8_t bag, uint8_t warehouse, uint8_t pets, uint8_t ingots) {
  return {bag, warehouse, pets, ingots};
}

}  // namespace gamepeer

// ---------------------------------------------------------------- the world's answers


namespace gamepeer {

bool WorldPeer::HandleAccountFrame(const Frame& f, Account*& account, uint16_t key) {
  MatrixAnswer answer;
  CreateRequest create;
  CountryChoice country;
  LoginPasswordChange change;
  WarehousePassword warehouse;
  SafeLockWanted wanted;
  if (ReadMatrixAnswer(f, &answer)) {
    std::vector<MatrixCell> cells = MatrixCells(key);
    // Without a pending account the answer counts as wrong.
    bool right = cardPending_ && answer.first == SampleCardNumber(cells[0]) &&
                 answer.second == SampleCardNumber(cells[1]) && answer.third == SampleCardNumber(cells[2]);
    peer_->Send(1, 2, LoginResult(right ? 9 : 19, 0));
    if (right) account = cardPending_;
    // Cleared after a wrong answer too, so each pending login gets one try.
    cardPending_ = nullptr;
    std::printf("matrix card: %s\n", right ? "right" : "wrong");
  } else if (ReadCreateRequest(f, &create) && account) {
    // The name is compared with the characters of all accounts, and this test comes before the
    // limit of four characters.
    bool taken = false;
    for (const Account& a : accounts_)
      for (const CharacterRecord& c : a.characters) taken = taken || c.name == create.name;
    if (taken) {
      peer_->Send(64, 3, {});
    } else if (account->characters.size() >= 4) {
      peer_->Send(64, 162, {});
    } else {
      CharacterRecord c;
      c.id = nextCharacterId_++;
      c.name = create.name;
      c.sex = create.sex, c.country = create.country, c.job = create.job, c.level = 1, c.expMax = 1000;
      account->characters.push_back(c);
      peer_->Send(64, 33, CharacterList(account->id, account->characters));
    }
    std::printf("create %s: %s\n", create.name.c_str(), taken ? "name taken" : "made");
  } else if (ReadCountryChoice(f, &country) && account) {
    // Choice 0 changes nothing and is answered with an empty 158.
    if (country.choice == 0) {
      peer_->Send(64, 158, {});
    } else {
      for (CharacterRecord& c : account->characters)
        if (c.id == country.characterId) c.country = country.country;
      peer_->Send(64, 159, CountrySet(country.country));
    }
    std::printf("country %u: %u\n", country.characterId, country.country);
  } else if (ReadLoginPasswordChange(f, &change)) {
    // The account is found by name and old password, not through account, which may still be null
    // here.
    bool done = false;
    for (Account& a : accounts_)
      if (a.name == change.account && a.password == change.oldPassword) a.password = change.newPassword, done = true;
    peer_->Send(1, 2, LoginResult(done ? 23 : 24, 0));
    std::printf("password change: %s\n", done ? "made" : "refused");
  } else if (ReadWarehousePassword(f, &warehouse) && account) {
    // An empty text never matches, so an account with no warehouse password isn't unlocked by a
    // body of zeros.
    bool right = !warehouse.password.empty() && warehouse.password == account->warehousePassword;
    if (right) std::fill(locks_, locks_ + 4, 0);
    peer_->Send(145, 2, SafeLockState(locks_[0], locks_[1], locks_[2], locks_[3]));
    std::printf("safe lock: %s\n", right ? "unlocked" : "refused");
  } else if (ReadSafeLockWanted(f, &wanted) && account) {
    // The four locks have indexes 0 to 3; a higher kind is passed over and the unchanged state
    // goes back.
    if (wanted.kind < 4) locks_[wanted.kind] = wanted.wanted;
    peer_->Send(145, 2, SafeLockState(locks_[0], locks_[1], locks_[2], locks_[3]));
    std::printf("safe lock kind %u: %u\n", wanted.kind, wanted.wanted);
  } else {
    // Also reached when a create, country or lock request arrives while account is null.
    return false;
  }
  // Brings the line out at once even when stdout is a pipe or a file.
  std::fflush(stdout);
  return true;
}

}  // namespace gamepeer
