#include "tools/gamepeer/ShopMessages.h"

#include "tools/gamepeer/BodyWriter.h"

namespace gamepeer {

using namespace body;

Body ShopOpenBody(uint8_t kind, const std::string& name) {
  Body b;
  U8(&b, kind);
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  return b;
}

Body ShopGoodsBody(const std::vector<ShopGoodsEntry>& goods, int claimedCount) {
  Body b;
  U8(&b, static_cast<uint8_t>(claimedCount >= 0 ? claimedCount : static_cast<int>(goods.size())));
  for (const ShopGoodsEntry& g : goods) {
    U16(&b, g.templateId);
    I32(&b, g.stock);
    U8(&b, g.category);
  }
  return b;
}

Body ShopStockBody(uint16_t templateId, int32_t stock) {
  Body b;
  U16(&b, templateId);
  I32(&b, stock);
  return b;
}

bool ReadShopBuy(const Frame& f, ShopBuy* out) {
  if (f.body.size() < 4) return false;
  out->goodsId = GetU16(f.body.data());
  out->count = GetU16(f.body.data() + 2);
  return true;
}

bool ReadSerialRequest(const Frame& f, uint32_t* serial) {
  if (f.body.size() < 4) return false;
  *serial = GetU32(f.body.data());
  return true;
}

Body RepairOpenBody(uint8_t mode) { return {mode}; }
Body RepairResultBody(uint8_t code) { return {code}; }

Body MallVerdictBody(uint8_t verdict) { return {0, 0, 0, 0, verdict}; }
Body MallResultBody(uint8_t code) { return {0, 0, 0, 0, code}; }

Body MallGoodsBody(uint32_t stamp, const std::vector<MallEntry>& goods, int claimedCount) {
  Body b;
  U32(&b, stamp);
  I32(&b, claimedCount >= 0 ? claimedCount : static_cast<int32_t>(goods.size()));
  for (const MallEntry& g : goods) {
    U32(&b, g.itemId);
    U8(&b, g.category);
    U32(&b, g.price);
    U8(&b, g.goldType);
    U8(&b, g.canSell);
    U8(&b, g.canGive);
    U16(&b, g.limit);
  }
  return b;
}

bool ReadMallOpen(const Frame& f, MallOpen* out) {
  if (f.body.size() < 8) return false;
  out->characterId = GetU32(f.body.data());
  out->stamp = GetU32(f.body.data() + 4);
  return true;
}

bool ReadMallPurchase(const Frame& f, MallPurchase* out) {
  if (f.body.size() < 19) return false;
  const uint8_t* p = f.body.data();
  out->characterId = GetU32(p);
  out->itemId = GetU32(p + 4);
  out->goldType = p[8];
  out->count = GetU32(p + 9);
  out->stamp = GetU32(p + 13);
  out->text.clear();
  for (size_t i = 17; i < f.body.size() && p[i]; ++i) out->text.push_back(static_cast<char>(p[i]));
  out->bodySize = f.body.size();
  return true;
}

Body TeleportRecordBytes(const TeleportRecordEntry& r) {
  Body b(33, 0);
  for (size_t i = 0; i < r.description.size() && i < 32; ++i) b[i] = static_cast<uint8_t>(r.description[i]);
  I32(&b, r.mapId);
  I32(&b, r.x);
  I32(&b, r.y);
  return b;
}

Body TeleportRecordsBody(const std::vector<TeleportRecordEntry>& records, int claimedCount) {
  Body b;
  I32(&b, claimedCount >= 0 ? claimedCount : static_cast<int32_t>(records.size()));
  for (const TeleportRecordEntry& r : records) {
    Body one = TeleportRecordBytes(r);
    b.insert(b.end(), one.begin(), one.end());
  }
  return b;
}

Body TeleportRowBody(int32_t row, const TeleportRecordEntry& r) {
  Body b;
  I32(&b, row);
  Body one = TeleportRecordBytes(r);
  b.insert(b.end(), one.begin(), one.end());
  return b;
}

bool ReadTeleportDescribe(const Frame& f, TeleportDescribe* out) {
  if (f.body.size() < 41) return false;
  out->flag = GetU32(f.body.data());
  out->text.clear();
  for (size_t i = 4; i < 37 && f.body[i]; ++i) out->text.push_back(static_cast<char>(f.body[i]));
  out->row = GetU32(f.body.data() + 37);
  return true;
}

}  // namespace gamepeer
