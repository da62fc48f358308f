// The player object's parts that the character's messages call. Kept minimal
// until the player objects are built: the position report is recorded.
#include "client/src/core/ServiceCalls.h"
#include "client/src/map/mapPlayer.h"

void MapObj_Player::SendPosition() { RecordServiceCall("MapObj_Player::SendPosition %u", m_id); }
