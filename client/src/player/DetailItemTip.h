// The full tooltip of an item that is not the player's own (an auction
// listing, a ranked piece of equipment): a temporary item is built from the
// packed detail the server sent, its tooltip drawn, and the item freed.
#pragma once
#include <cstdint>

struct ItemDetail;
struct ItemTemplate;

// Durability, count, demonize level, attributes, inlay sockets, aura, the
// 69- and 33-byte blocks and the time limit; with withBind also the bind
// block. Draws at x, y.
void DrawDetailItemTip(const ItemTemplate* t, uint32_t templateId, const ItemDetail& d, int x, int y, bool withBind);
