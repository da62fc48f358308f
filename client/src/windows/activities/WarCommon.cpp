/*
 * Backs the battlefield windows with null-tolerant helpers: they look up a battle and one of its
 * forces in the shared table, answer null for a missing id or index, and raise the table's error
 * box.
 */
#include "client/src/windows/activities/WarCommon.h"


#include "client/src/core/PtrArray.h"
#include "client/src/data/BaseColor.h"
#include "client/src/ui/interface.h"
#include "platform/window/window.h"

namespace war {

void Show(Component* c, bool visible) {
  if (c) c->SetVisible(visible);
}

const BattleRecord* FindBattle(uint16_t id) { return g_battleInfo ? g_battleInfo->Find(id) : nullptr; }

const BattleForce* Force(const BattleRecord* r, int f) {
  if (!r || !r->forces || f < 0 || f >= r->forces->count) return nullptr;
  return static_cast<const BattleForce*>(r->forces->items[f]);
}

void ShowTableError() {
  plat::MessageBox(nullptr, "BattleInfo 读取资料时出现错误!", "waring", plat::MsgBoxButtons::kOk);
}

}  // namespace war
