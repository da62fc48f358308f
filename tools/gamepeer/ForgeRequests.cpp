#include "tools/gamepeer/ForgeRequests.h"

#include <cstdio>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/ItemMessages.h"

namespace gamepeer {

namespace {
struct OpenCommand {
  uint8_t main, sub;
  const char* window;
};
constexpr OpenCommand kOpenCommands[15] = {
    {107, 0, "upgrade"},          {127, 0, "demon power"},   {128, 0, "smelting"},     {116, 0, "unbinding"},
    {117, 0, "binding"},          {118, 0, "cancel-unbinding"}, {138, 0, "identification"}, {141, 83, "sockets"},
    {142, 83, "inlay"},           {143, 83, "gem removal"},  {115, 0, "attribute transfer"}, {151, 0, "level-up"},
    {154, 106, "gem change"},     {155, 2, "growth"},        {155, 6, "refining"},
};
// What the server sends to open each tab's window.
constexpr uint8_t kOpenMessages[15][2] = {{107, 0}, {127, 6},  {128, 7},   {116, 0},   {117, 0},
                                           {118, 0}, {138, 0},  {141, 83},  {142, 83},  {143, 83},
                                           {115, 0}, {151, 0},  {154, 106}, {155, 2},   {155, 6}};
}  // namespace

bool ForgeOpenMessage(int tab, uint8_t* main, uint8_t* sub) {
  if (tab < 0 || tab >= 15) return false;
  *main = kOpenMessages[tab][0];
  *sub = kOpenMessages[tab][1];
  return true;
}

bool ForgeOpenGoesThroughOpener(int tab) { return tab >= 7 && tab <= 9; }

bool ReadRenewalRequest(const Frame& f, RenewalRequest* out) {
  if (f.main != 146 || (f.sub != 0 && f.sub != 1) || f.body.size() > 10) return false;
  for (uint8_t b : f.body)
    if (b != 0) return false;
  out->sub = f.sub;
  return true;
}

bool AnswerForgeOpenRequest(GamePeer* peer, const Frame& f) {
  ForgeOpenRequest open;
  uint8_t main = 0, sub = 0;
  if (RenewalRequest renewal; ReadRenewalRequest(f, &renewal)) {
    // The renewal window: opened or closed as the client asks.
    peer->Send(146, static_cast<uint8_t>(renewal.sub), {});
    return true;
  }
  if (!ReadForgeOpenRequest(f, &open) || ForgeOpenGoesThroughOpener(open.tab)) return false;
  if (!ForgeOpenMessage(open.tab, &main, &sub)) return false;
  peer->Send(main, sub, {});
  std::printf("the %s window opened\n", open.window);
  return true;
}

bool ReadEngraveRequest(const Frame& f, EngraveRequest* out) {
  if (f.main != 73 || f.sub != 99 || f.body.size() != 8) return false;
  out->item = GetU32(f.body.data());
  out->tool = GetU32(f.body.data() + 4);
  return true;
}

bool ReadForgeOpenRequest(const Frame& f, ForgeOpenRequest* out) {
  // A command: the client's padding of at most ten zero bytes is all it carries.
  if (f.body.size() > 10) return false;
  for (uint8_t b : f.body)
    if (b != 0) return false;
  for (int tab = 0; tab < 15; ++tab)
    if (kOpenCommands[tab].main == f.main && kOpenCommands[tab].sub == f.sub) {
      out->tab = tab;
      out->window = kOpenCommands[tab].window;
      return true;
    }
  return false;
}

bool ForgeOpenCommand(int tab, uint8_t* main, uint8_t* sub) {
  if (tab < 0 || tab >= 15) return false;
  *main = kOpenCommands[tab].main;
  *sub = kOpenCommands[tab].sub;
  return true;
}

void SendForgeItems(GamePeer* peer) {
  WireItem tool, token;
  tool.serial = kWorldEngravingToolSerial, tool.templateId = 1, tool.cell = 60;
  token.serial = kWorldSupportTokenSerial, token.templateId = 35415, token.cell = 61;
  peer->Send(73, 1, ItemRecords({tool, token}));
  std::printf("engraving tool and support token sent\n");
}

bool DescribeForgeRequest(const Frame& f) {
  EngraveRequest engrave;
  ForgeOpenRequest open;
  if (ReadEngraveRequest(f, &engrave))
    std::printf("engrave item %u with tool %u\n", engrave.item, engrave.tool);
  else if (ReadForgeOpenRequest(f, &open))
    std::printf("open the %s window (tab %d)\n", open.window, open.tab);
  else if (RenewalRequest renewal; ReadRenewalRequest(f, &renewal))
    std::printf("the item renewal window asked for (%d)\n", renewal.sub);
  else
    return false;
  return true;
}

}  // namespace gamepeer
