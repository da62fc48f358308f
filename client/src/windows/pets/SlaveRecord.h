// The pet record as the other windows read it until the pet windows own it:
// 376 bytes, the pet's name in its first 32 bytes and its monster template
// id at 32; the description the pet tooltips show.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kSlaveRecordSize = 376;

std::string SlaveRecordName(const uint8_t* record);
uint32_t SlaveRecordTemplate(const uint8_t* record);
// The pet's colour-coded description into `text` (`size` bytes, always
// terminated): for now its name and its monster's name and level.
void BuildSlaveTooltip(const uint8_t* record, char* text, size_t size);
