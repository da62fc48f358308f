#include "client/src/windows/pets/SlaveRecord.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/ServiceCalls.h"
#include "client/src/data/MonBase.h"
#include "client/src/net/protocol.h"

std::string SlaveRecordName(const uint8_t* record) {
  if (!record) return std::string();
  const char* name = reinterpret_cast<const char*>(record);
  return std::string(name, strnlen(name, 32));
}

uint32_t SlaveRecordTemplate(const uint8_t* record) { return record ? GetU32(record + 32) : 0; }

void BuildSlaveTooltip(const uint8_t* record, char* text, size_t size) {
  if (!text || !size) return;
  text[0] = 0;
  if (!record) return;
  RecordServiceCall("BuildSlaveTooltip");
  const MonTemplate* t = g_monBase ? g_monBase->Find(static_cast<int32_t>(SlaveRecordTemplate(record))) : nullptr;
  if (t)
    std::snprintf(text, size, "\x01(255,255,0)%s\n\x01(255,255,255)%s %d级", SlaveRecordName(record).c_str(),
                  t->name ? t->name : "", t->level);
  else
    std::snprintf(text, size, "\x01(255,255,0)%s", SlaveRecordName(record).c_str());
}
