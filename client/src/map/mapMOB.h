// Monsters (kind 2) and pets, escorts and followers (kind 3): smooth walking
// between the server's positions, the named actions of the type's action
// file with their frame events, fading, and the label, badges and hit-point
// bar of the information pass.
#pragma once
#include "client/src/map/mapObj.h"
#include "client/src/render/sprCache.h"

struct ActionPlayer;
class PlayerAvatar;
struct CreatureType;
struct MonTemplate;
struct Sprite;

// A state the server put on a monster, with the effect it shows.
struct MobStateRecord {
  MapObj* effect;
  uint16_t stateId;
};

class MapObj_Mob : public MapObj {
 public:
  MapObj_Mob();
  ~MapObj_Mob() override;
  bool Update() override;
  void ResetForReuse() override;
  bool RequestDetails() override;

  void SetupFromList(uint32_t id, int typeIndex);
  // The 18-byte monster record and the 66-byte pet record of the server;
  // false (nothing applied) when the record is shorter.
  bool ApplyUpdate(const uint8_t* record, size_t size);
  bool ApplyPetUpdate(const uint8_t* record, size_t size);
  void SetState(int state);
  void PlaceAt(int x, int y);
  void WalkTo(int x, int y);
  // As WalkTo, unless already running toward exactly that point.
  void WalkToFromPacket(int x, int y);
  void SetTexts(const char* name, const char* title);
  void AddState(MobStateRecord* record);  // takes the record
  void RemoveState(uint16_t stateId);
  bool HasState(uint16_t stateId) const;
  bool IsAttackable() const;
  bool IsPlayerShaped() const;

  // A fixed picture in place of the type's sprites (tools and benchmarks).
  void SetSprite(const Sprite* sprite, int frame);
  void Draw(int x, int y, bool highlighted);
  DirtyRect GetRect();
  bool HitTest(int x, int y);
  void DrawLabel(int x, int y);
  // The label's name colour: by sub-kind, or a pet's owner's.
  void NameColour(uint8_t rgb[3]) const;

  // The frame events of the action file ("SND:", "loop:", "CREATEEFFECT:", "Step:").
  static void OnActionEvent(const char* text, void* object);
  // The sound file an "SND:" event names: empty for none.
  static void SoundFileName(const char* name, bool playerShaped, char* out, size_t outSize);

  const MonTemplate* m_template = nullptr;
  uint32_t m_claimerId = 0;
  uint8_t m_subKind = 0;
  int32_t m_typeIndex = 0;
  uint8_t m_dir = 0;
  uint8_t m_shownDir = 4;
  uint8_t m_state = 255;
  uint8_t m_actionState = 255;
  char* m_name = nullptr;
  char* m_title = nullptr;
  int32_t m_targetX = 0, m_targetY = 0;
  int32_t m_walkX = 0, m_walkY = 0;
  char m_spritePath[128] = {};
  int32_t m_hpPercent = 100;
  uint16_t m_speedFlags = 0;
  int32_t m_fps = 0;
  int32_t m_fixedX = 0, m_fixedY = 0;
  ActionPlayer* m_action = nullptr;
  int32_t m_alpha = 0;
  PtrArray* m_stateRecords = nullptr;
  uint8_t m_drawMode = 0;
  uint8_t m_stars = 0;
  uint8_t m_maxAlpha = 255;
  SpriteHandle m_sprite;
  uint8_t m_rank = 0;
  uint8_t m_redStars = 0;
  PlayerAvatar* m_avatar = nullptr;  // owned; the figure of a player-shaped type
  int32_t m_walkDist = 0;
  int32_t m_walkTime = 0;
  uint8_t m_moveState = 255;
  int32_t m_walkDone = 0;
  uint32_t m_walkStart = 0;
  uint16_t m_walkSteps = 0;
  uint32_t m_value1 = 0;  // the two values of 67/5
  uint8_t m_value2 = 0;

 private:
  const CreatureType* Type() const;
  void SelectAction();
  void UpdateWalk();
  void MoveBy(int step);
  void ClearStateRecords();
  // The sprite of the current action and shown direction; null when none loads.
  const Sprite* CurrentSprite();
  int CurrentFrame(const Sprite* sprite) const;
  void MeasureBox(const Sprite* sprite, int frame);
  void DrawHpBar(int x, int y);
  // The action player's frame (0 without one).
  int ActionFrame() const;
  int64_t m_spriteKey = -1;  // what m_spritePath was made from
  const Sprite* m_fixedSprite = nullptr;
  int32_t m_fixedFrame = 0;
};

// A request of the map's objects over the game connection (a zeroed
// 1,024-byte buffer; the payload's length bytes).
void SendMapRequest(uint8_t main, uint8_t sub, const void* payload, size_t length);

// 67/7 and 78/5: the server is asked for a monster or a pet the client lacks.
void RequestMissingMonster(uint32_t id);
void RequestMissingPet(uint32_t id);

// A monster's title: '$'-separated parts, at most ten; positive numbers are
// badge frames (into badges), the rest is joined into label. The badge count.
int SplitMonsterTitle(const char* title, char* label, size_t labelSize, int badges[10]);

// The label format of a pet, "%s" being its owner's name: baby, escort or follower.
const char* PetLabelFormat(int typeIndex, int templateId);

// The hit percentage of hp of max: 100 when max is 0.
int HitPercent(uint32_t hp, uint32_t max);

// A player-shaped monster drawn through its avatar at the action's frame;
// false when it has no avatar (the caller then draws the type's sprite).
bool DrawMonsterAsPlayer(MapObj_Mob* mob, int x, int y, bool highlighted);
