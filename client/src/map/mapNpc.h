// NPCs (kind 16): they stand, turn and animate their "Stand" action, show
// their name in green, a quest mark and now and then a line of speech in a
// bubble, and run the init and invalidate events of their Lua scripts.
#pragma once
#include "client/src/map/mapObj.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/ScriptState.h"

struct ActionPlayer;
class PlayerAvatar;
struct NpcSpeech;
struct Sprite;

class MapObj_NPC : public MapObj {
 public:
  MapObj_NPC();
  ~MapObj_NPC() override;
  bool Update() override;
  void ResetForReuse() override;

  void SetupFromList(uint32_t id, int typeIndex);
  // The NPC record of 66/0 (at least 10 bytes; the name runs to the end).
  bool ApplyPacket(const uint8_t* record, size_t size);
  void SetName(const char* name);
  void Draw(int x, int y, bool highlighted);
  DirtyRect GetRect();
  bool HitTest(int x, int y);
  void DrawName(int x, int y);
  void DrawQuestMark(int x, int y);
  void DrawBubble(int x, int y);
  // The information pass: name, mark, then the bubble (higher over a mark).
  void DrawInfo(int x, int y);

  // The script class in every script state (the Lua side fills these in).
  static void RegisterScripts(ScriptState* state);
  static void UnregisterScripts(ScriptState* state);
  void SyncScriptState();
  void OnInit();
  void OnInvalidate();

  // What the script layer does for NPCs; nothing runs while it is not set.
  struct ScriptHooks {
    void (*bind)(MapObj_NPC* npc) = nullptr;
    void (*unbind)(MapObj_NPC* npc) = nullptr;
    bool (*callEvent)(MapObj_NPC* npc, int index) = nullptr;  // false: the call failed
  };
  static ScriptHooks& Hooks();

  ScriptBinding m_script;
  int32_t m_typeIndex = 0;
  uint8_t m_interaction = 0;
  uint8_t m_dir = 6;
  uint8_t m_shownDir = 6;
  ActionPlayer* m_action = nullptr;
  char m_spritePath[256] = {};
  int32_t m_marksAsked = 0;
  int32_t m_nameDrawn = 0;
  int32_t m_nameOffset = 0;
  PlayerAvatar* m_avatar = nullptr;  // owned; the figure of a player-looking type
  char* m_name = nullptr;
  uint8_t m_questMark = 0;
  int32_t m_markFrame = 0;
  NpcSpeech* m_speech = nullptr;
  SpriteHandle m_markSprite;
  SpriteHandle m_sprite;

 private:
  const Sprite* StandSprite();
  int CurrentFrame(const Sprite* sprite) const;
  void RunEvent(int index, const char* what);
};

// The speech bubble of an NPC: the text framed in the tooltip style,
// centred above (x, bottom); the framed width and height.
void DrawNpcSpeechBubble(const char* text, int x, int bottom, int* width, int* height);
