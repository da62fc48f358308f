// Players on the map (kind 1), the local player's own figure included: the
// layered avatar, the action state and its animation, the movement to a
// target point, the name plate, shared rides, state effects, a monster shape
// worn over the figure and the local player's rename prompt.
#pragma once
#include <cstdint>

#include "client/src/core/helpers.h"
#include "client/src/map/PlayerAvatar.h"
#include "client/src/map/mapObj.h"
#include "client/src/render/sprCache.h"

struct ActionPlayer;
struct Sprite;
class InputDialog;
class MsgBox;
class MapObj_Player;
class MapObj_SkillEffect;

// A monster's look worn by a player.
class PlayerShape {
 public:
  ~PlayerShape();
  // -1: the player's own figure.
  void Set(int index);
  void SelectAction(int actionIndex);
  bool LoadSprite();
  void Draw(int x, int y, int alpha, bool additive);
  DirtyRect GetRect();
  bool Worn() const { return m_shapeIndex != -1; }

  MapObj_Player* m_owner = nullptr;
  int32_t m_shapeIndex = -1;
  ActionPlayer* m_shapePlayer = nullptr;
  ActionPlayer* m_ownPlayer = nullptr;
  SpriteHandle m_sprite;
};

struct PlayerStateEffect {
  MapObj_SkillEffect* effect;
  uint16_t stateId;
};

struct RideRecord {
  explicit RideRecord(uint8_t t) : type(t) {}
  virtual ~RideRecord() = default;
  uint8_t type;  // 1 host, 2 passenger
};
struct RideHostRecord : RideRecord {
  RideHostRecord();
  ~RideHostRecord() override;
  struct PtrArray* passengers;  // uint32 ids stored as pointer-sized values
  int32_t seats = 1;
};
struct RidePassengerRecord : RideRecord {
  RidePassengerRecord() : RideRecord(2) {}
  uint32_t hostId = 0;
};

// The local player's straight walk line.
struct PlayerLine {
  int32_t startX, startY, length, yMajor, scale, slope, travelled;
};

class MapObj_Player : public MapObj {
 public:
  MapObj_Player();
  ~MapObj_Player() override;
  bool Update() override;
  void ResetForReuse() override;
  bool RequestDetails() override;

  void Setup(uint32_t id, int sex);
  // The 34-byte player record of 65/0 (bytes 0..33).
  void ApplyInfo(const uint8_t* record);

  // --- drawing
  void Draw(int x, int y, int alpha, bool highlighted, bool full);
  DirtyRect GetRect();
  void DrawStall(int x, int y);
  bool HitTest(int x, int y) const;
  void DrawName(int x, int y);
  void DrawNameBlock(int x, int y) { DrawName(x, y); }
  void DrawBadge(int x, int y);
  void DrawSpeech(int x, int y, int threshold);
  void DrawSitBar(int x, int y);
  void DrawHpBar(int x, int y);
  void DrawVipMark(int x, int y);
  int ActionFrame() const;
  // The name line's colour (red, green, blue) and the bars' fill widths.
  void NameColour(uint8_t rgb[3]) const;
  int SitBarWidth() const;
  int HpBarWidth() const;

  // --- actions and movement
  void SetAction(int state);
  int ChoosePose(int state);
  void PlayAction(int actionIndex, bool useSkillNames);
  void SelectSkillAction(int skillId);
  void NextAttackSwing();
  void SetDirection(int dir);
  // {uint32 id, uint8 state, uint16 x, y, target x, target y} (the 65/5 layout).
  void ApplyMove(const uint8_t* record);
  void PlaceAt(int x, int y);
  void MoveStep(int pixels);
  bool StepToward(int pixels, int distance);
  void StartLine();
  bool StepAlongLine(int pixels);
  // The local player's position report (65/6); none: the position.
  void SendPosition(const GeoPoint* point = nullptr);
  void SendPositionAt(int x, int y);
  bool IsLocal() const;
  bool Arrived() const { return m_posX == m_targetX && m_posY == m_targetY; }

  // --- frame events
  static void OnActionEvent(const char* text, void* player);
  static void OnShapeActionEvent(const char* text, void* player);
  void PlayEventSound(const char* name);

  // --- texts
  void SetName(const char* text);
  void SetTitle(const char* familyName, int rank);
  void AppendTitleHall(const char* hallName);
  void SetTitleText(const char* text, uint16_t colour, uint8_t type);
  void ClearTitleText();
  void SetSuitText(int setId);
  void ClearSuitText(int setId);
  void SetStallName(const char* text);
  void SetSpeech(const char* text);
  void SetPkValue(int32_t value) { m_pkValue = value; }
  void SetSex(int sex);
  bool IsMale() const { return m_sex == 1; }
  void SetBadge(int index);

  // --- shared rides
  void SetRideHost(const uint8_t* record, size_t size);
  void SetRidePassenger(const uint8_t* record);
  void ClearRide();
  uint32_t GetRideHostId() const;
  // Action states 13 and 14: the player keeps a stall.
  bool IsStalling() const { return m_state == 13 || m_state == 14; }
  bool HasFreeSeat(uint32_t playerId) const;
  void RequestRide();
  // The first passenger of a host record on the map, or none.
  MapObj_Player* FirstPassenger() const;

  // --- state effects
  void AddStateEffect(PlayerStateEffect* record);
  void RemoveStateEffect(uint16_t stateId);
  bool HasState(uint16_t stateId) const;
  void ClearStates();
  void RestoreStateEffects();

  ActionPlayer* m_actionPlayer = nullptr;  // (kept near the top for the events)
  InputDialog* m_renameDialog = nullptr;
  MsgBox* m_renameBox = nullptr;
  PlayerLine* m_line = nullptr;
  uint8_t m_sex = 0;
  struct PtrArray* m_stateEffects = nullptr;
  uint8_t m_shownDir = 0;
  int32_t m_nameBlockHeight = 0;
  int32_t m_bubbleAge = 0;
  int32_t m_stallFrame = -1;
  char* m_stallName = nullptr;
  char* m_suitText = nullptr;
  uint8_t m_suitId = 0;
  uint8_t m_dir = 0;
  uint32_t m_familyId = 0;
  uint8_t m_attackRateClass = 0;
  uint8_t m_nameColour = 0;
  int32_t m_pkValue = 0;
  uint8_t m_reportAfterSkill = 0;
  uint8_t m_looks[8] = {};
  char* m_familyTitle = nullptr;
  char* m_name = nullptr;
  uint8_t m_officeRank = 0;
  uint8_t m_country = 0;
  uint8_t m_honour = 0;
  char* m_titleText = nullptr;
  uint16_t m_titleColour = 0;
  uint8_t m_titleType = 0;
  int32_t m_moveDistance = 0, m_moveDuration = 1000, m_moveStart = 0, m_moved = 0, m_lastStep = 0;
  int32_t m_targetX = 0, m_targetY = 0;
  int32_t m_posX = 0, m_posY = 0;
  int32_t m_sentX = 0, m_sentY = 0;
  int32_t m_fixedX = 0, m_fixedY = 0;
  int32_t m_rate = 0;
  uint8_t m_state = 255;
  uint8_t m_fightMode = 4;
  int32_t m_actionIndex = 0;
  int32_t m_pose = 0;
  uint8_t m_attackLock = 0;
  int32_t m_sitValue = -1;
  uint8_t m_forcedMove = 0;
  uint32_t m_stopTime = 0;
  int32_t m_cityIconFrame = -1;
  const Sprite* m_cityIcons = nullptr;
  int32_t m_capitalIconFrame = -1;
  const Sprite* m_capitalIcons = nullptr;
  uint8_t m_ghost = 0;
  PlayerAvatar* m_avatar = nullptr;
  SpriteHandle m_stallSprite;
  uint8_t m_pairShown = 0;
  char m_pairFirst[12] = {}, m_pairSecond[12] = {};
  RideRecord* m_ride = nullptr;
  PlayerShape m_shape;
  int32_t m_badgeIndex = 0;
  const Sprite* m_badgeSprite = nullptr;
  // Written by the character's messages (64/24, 64/52).
  uint8_t m_byte24 = 0, m_byte52 = 0;

 private:
  void FreeTexts();
  void ReleaseOwned();
  void UpdateMovement(uint32_t now);
};

// A new name for the rename prompt and the sworn titles: 4..15 bytes and
// not on the forbidden-name list.
bool IsNewNameValid(const char* name);

// The hero object of the character, or none.
MapObj_Player* LocalPlayer();

// ASCII letters compared without case over at most n bytes (n < 0: whole texts); 0 when equal.
int CompareNoCase(const char* a, const char* b, int n = -1);

// The shared name tables: the country by its byte (0 "无国籍" .. 6 "未知",
// others "未知") and the noble rank by its byte (0 "平民" .. 19 "偏将";
// others "").
const char* CountryName(int country);
const char* OfficeRankName(int rank);
