#include "client/src/windows/social/DuiyousouxunMenu.h"

#include <algorithm>


namespace {
std::vector<MapObj*>& List() {
  static std::vector<MapObj*> players;
  return players;
}
}  // namespace

void DuiyousouxunMenu::AddPlayer(MapObj* player) {
  if (!player) return;
  if (std::find(List().begin(), List().end(), player) == List().end()) List().push_back(player);
}

void DuiyousouxunMenu::RemovePlayer(MapObj* player) {
  List().erase(std::remove(List().begin(), List().end(), player), List().end());
}

void DuiyousouxunMenu::Clear() { List().clear(); }

const std::vector<MapObj*>& DuiyousouxunMenu::Players() { return List(); }
