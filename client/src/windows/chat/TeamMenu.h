// The team panel's pet commands as the hot keys reach them.
#pragma once

class TeamMenu {
 public:
  static void SetPetMode(int mode);  // 0 attack, 1 passive, 2 follow
  static void PetAttackTarget();
  static void NextPet();
};
