/*
 * Drives the map corner of the HUD by attaching handlers to the named components of one form and
 * keeping the current region for them. Region changes enter through SetRegion, go on to
 * ChangeRegion, and from there to the caption, the music player and the script engine.
 * DrawRegionText then rewrites the caption with the hero's position whenever the text is drawn. A
 * single panel is held in g_panel. Collapsing moves buttons by relative offsets, so SetExpanded
 * has to stay the one place that switches the state.
 */
#include "client/src/windows/hud/MiniMap.h"

#include <cstdio>
#include <cstring>
#include "platform/fs/path.h"

#include "client/src/core/IniFile.h"
#include "client/src/map/GuideMapWindow.h"
#include "client/src/map/MapList.h"
#include "client/src/map/MapWindows.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/media/MusicPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/render/Sprite.h"
#include "client/src/windows/activities/PaimaiMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "platform/sys/shell.h"

namespace {

MiniMap* g_panel = nullptr;

// The buttons under the map that follow its height when it collapses.
const char* const kMovedButtons[] = {"bthuanxian", "talk", "opensc", "order", "friend", "flower2", "searchNPC",
                                     "activity",   "gm",   "ride",   "auto",  "monster", "npc"};

// Gives null for a null map as well as for an unknown id, so callers test only the result.
RegionEntry* FindRegion(Map* map, int id) { return map ? RegionList::Find(&map->m_regions, id) : nullptr; }

}  // namespace

MiniMap* MiniMap::Current() { return g_panel; }

MiniMap* MiniMap::Create() {
  // The old panel goes first: Destroy expands it, which puts the moved buttons back before the new
  // panel starts out with expanded set to true.
  Destroy(g_panel);
  auto* p = new MiniMap();
  g_panel = p;
  p->form = hud::FindForm("map");
  Form* f = p->form;
  p->regionText = hud::FindComponent(f, "RgnName");
  if (p->regionText) p->regionText->SetDrawCallback(&DrawRegionText, p);
  // The forum address: only from a file whose first section is "Main".
  if (IniFile* ini = IniFile::Open("servers.cfg")) {
    // Section 0 has to exist and also be called "Main"; otherwise forumRead stays false and the
    // "talk" button gets no handler. A "Main" section without a BBSURL entry still counts as read,
    // with "about:blank" as the address.
    if (IniFile::SelectSection(ini, 0) && ini->sectionName && std::strcmp(ini->sectionName, "Main") == 0) {
      p->forumAddress = IniFile::GetValue(ini, "BBSURL", "about:blank");
      p->forumRead = true;
    }
    IniFile::Close(ini);
  }
  if (p->forumRead)
    if (Component* c = hud::FindComponent(f, "talk")) c->SetEventCallback(&OpenBbs, p);
  if (Component* c = hud::FindComponent(f, "hide1")) c->SetEventCallback(&OnCollapse, p);
  if (Component* c = hud::FindComponent(f, "hide2")) {
    c->SetEventCallback(&OnExpand, p);
    // The panel starts expanded, so the expand button is hidden until SetExpanded(false) shows it.
    c->SetVisible(false);
  }
  for (const char* hidden : {"flower2", "shili", "meili", "zhuangbei"}) hud::SetVisible(f, hidden, false);
  if (Component* c = hud::FindComponent(f, "M")) c->SetEventCallback(&OnBigMapClick, p);
  if (Component* c = hud::FindComponent(f, "pai")) {
    c->SetEventCallback(&OnAuctionPress, p);
    c->SetDrawCallback(&DrawAuctionBlink, p);
  }
  if (Component* c = hud::FindComponent(f, "paimaihang")) c->SetEventCallback(&OnAuctionHousePress, p);
  return p;
}

void MiniMap::OnAuctionPress(ComponentEvent* e, void*) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_LEFT_DOWN) return;
  hud::PlaySound(hud::kClickSound);
  PaimaiMenu* auction = g_mainMenu ? g_mainMenu->paimaiMenu : nullptr;
  if (!auction) return;
  auction->ShowPage(0, false);
  // Clearing the flag ends the blinking, since DrawAuctionBlink reads it on every draw. The
  // auction-house button leaves it alone.
  auction->serverFlag = 0;
}

void MiniMap::OnAuctionHousePress(ComponentEvent* e, void*) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_LEFT_DOWN) return;
  hud::PlaySound(hud::kClickSound);
  if (PaimaiMenu* auction = g_mainMenu ? g_mainMenu->paimaiMenu : nullptr) auction->ShowPage(0, true);
}

// Frames 0 and 1 of the button's own sprite, sixteen draws each, while the auction has news.
void MiniMap::DrawAuctionBlink(Component* c, int formX, int formY, int, void*) {
  static int counter = 0;
  const PaimaiMenu* auction = g_mainMenu ? g_mainMenu->paimaiMenu : nullptr;
  int frame = 0;
  if (auction && auction->serverFlag) {
    // The counter runs from 0 to 31: 15 / 16 gives frame 0, 16 / 16 gives frame 1, and at 32 it
    // wraps to 0. Without news it stands still and frame 0 is drawn.
    if (++counter / 16 >= 2) counter = 0;
    frame = counter / 16;
  }
  if (c->sprite && frame < c->sprite->frameCount) DrawSpriteFrame(c->sprite, frame, formX + c->x, formY + c->y, 256, 0);
}

void MiniMap::Destroy(MiniMap* p) {
  if (!p) return;
  // The form can outlive the panel, so the buttons must be back at their expanded positions before
  // the state that records the shift is deleted.
  p->SetExpanded(true);
  if (g_panel == p) g_panel = nullptr;
  delete p;
}

// Prefers the map the mini view is showing and falls back to the character's own map; null when
// neither is there.
Map* MiniMap::ViewMap() const {
  BigMapMenu* view = MapWindows::MiniView();
  Map* live = view ? view->LiveMap() : nullptr;
  return live ? live : (g_character ? g_character->map : nullptr);
}

void MiniMap::SetRegion(int id) {
  if (g_panel) g_panel->ChangeRegion(id);
}

void MiniMap::ChangeRegion(int id) {
  Map* map = ViewMap();
  // An id of -1 is ignored, and repeating the current id does nothing, so caption, music and
  // script react once per change.
  if (!map || !map->m_regions.entries || id == region || id == -1) return;
  region = id;
  RegionEntry* r = FindRegion(map, id);
  if (r) {
    if (regionText) regionText->SetCaption(r->name ? r->name : "", regionText->alignment);
    PlayRegionMusic(r->music);
    CScript::Instance()->OnMapZoneChanged(map->m_id, id);
  } else {
    // An id the map has no entry for clears the caption and reports -1 to the script; the music is
    // left as it was.
    if (regionText) regionText->SetCaption("", regionText->alignment);
    CScript::Instance()->OnMapZoneChanged(map->m_id, -1);
  }
}

std::string MiniMap::RegionTrackName(const char* music) {
  if (!music || !*music) return std::string();
  const char* part = std::strrchr(music, '\\');
  part = part ? part + 1 : music;
  const char* dot = std::strrchr(part, '.');
  // For example "bgm\town" gives "town.mp3", "bgm\town.MP3" stays "town.MP3", and "town.wav"
  // becomes "town.wav.mp3".
  if (dot && plat::fs::CompareNoCase(dot + 1, "mp3") == 0) return part;
  return std::string(part) + ".mp3";
}

void MiniMap::PlayRegionMusic(const char* music) {
  std::string track = RegionTrackName(music);
  // A region without a music text asks for nothing, so the last requested track stays recorded.
  if (track.empty()) return;
  this->music = track;
  if (g_musicPlayer) g_musicPlayer->Play(track.c_str(), 0, 0);
}

void MiniMap::OnMapChanged(Map* map) {
  // Region ids belong to a map. Resetting to -1 makes the first region on the new map count as a
  // change even when its number equals the old one.
  region = -1;
  if (BigMapMenu* view = MapWindows::MiniView()) {
    view->ShowMap(map);
    if (g_character) view->CenterOn(g_character->x, g_character->y);
  }
  Show(true);
}

void MiniMap::Show(bool show) {
  if (show && form && !form->open) form->Open(false);
  // Set directly because SetExpanded returns early when the state already matches, for instance on
  // the first Show(true) of a new panel.
  for (const char* part : {"smap", "view"}) hud::SetVisible(form, part, show);
  if (regionText) regionText->SetVisible(show);
  SetExpanded(show);
}

void MiniMap::SetExpanded(bool e) {
  // This guard keeps the shift below from being applied twice in the same direction.
  if (e == expanded) return;
  expanded = e;
  for (const char* part : {"view", "smap", "position", "flower"}) hud::SetVisible(form, part, e);
  for (const char* part : {"hide2", "flower2"}) hud::SetVisible(form, part, !e);
  Component* smap = hud::FindComponent(form, "smap");
  // With a map 120 high, collapsing takes 120 from each button's y and expanding adds 120 again.
  // The height must therefore be the same at both times.
  int d = smap ? smap->height : 0;
  if (!e) d = -d;
  for (const char* name : kMovedButtons)
    if (Component* c = hud::FindComponent(form, name)) c->y += d;
}

void MiniMap::ToggleRankButtons() {
  // "shili" alone decides the direction; the other two follow it even if their own state differed.
  bool show = !hud::IsVisible(form, "shili");
  for (const char* name : {"shili", "meili", "zhuangbei"}) hud::SetVisible(form, name, show);
}

void MiniMap::DrawRegionText(Component* c, int, int, int, void* user) {
  auto* p = static_cast<MiniMap*>(user);
  if (!g_character || !g_character->hero) return;
  RegionEntry* r = FindRegion(p->ViewMap(), p->region);
  if (!r) return;
  MapObj* hero = reinterpret_cast<MapObj*>(g_character->hero);
  // Positions are divided by 64 to get tiles: an m_x of 6400 shows as 100, and 640 as " 10",
  // padded to three places.
  c->SetCaptionF(c->alignment, "%s [%3d,%3d]", r->name ? r->name : "", hero->m_x / 64, hero->m_y / 64);
}

void MiniMap::OpenBbs(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* p = static_cast<MiniMap*>(user);
  // Only web addresses go to the browser; "about:blank" opens nothing.
  plat::sys::OpenUrl(p->forumAddress);
}

void MiniMap::OnCollapse(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) static_cast<MiniMap*>(user)->SetExpanded(false);
}

void MiniMap::OnExpand(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) static_cast<MiniMap*>(user)->SetExpanded(true);
}

void MiniMap::OnBigMapClick(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  hud::PlaySound(hud::kClickSound);
  auto* p = static_cast<MiniMap*>(user);
  Map* map = p->ViewMap();
  // Maps on the hide list get a chat message instead, and windows that are already open stay as
  // they are.
  if (map && g_miniMapHideList && g_miniMapHideList->Contains(map->m_id)) {
    ChatSystem::ShowSystemMessage("该地图不允许打开大地图!", 5, 0);
    return;
  }
  BigMapMenu* big = BigMapMenu::Instance();
  if (!big) return;
  if (g_character) big->CenterOn(g_character->x, g_character->y);
  WorldMapMenu* world = WorldMapMenu::Instance();
  bool bigOpen = big->form && big->form->open, worldOpen = world && world->form && world->form->open;
  // Works as a toggle over both windows: if either the big map or the world map is open, both are
  // closed; otherwise the big map opens, already centred on the character.
  if (bigOpen || worldOpen) {
    if (big->form) big->form->Close(true);
    big->SyncToPlayer();
    if (world && world->form) world->form->Close(true);
  } else if (big->form) {
    big->form->Open(false);
  }
}
