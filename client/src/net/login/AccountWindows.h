// The account windows of the login screen beside the character selection:
// the character creation ("playerbuild"), the country choice ("xuanguojia")
// and the matrix card challenge ("mibao").
#pragma once
#include <cstdint>

struct Form;
struct Component;
struct ComponentEvent;
struct Sprite;
class LoginMenu;

// Puts the buttons of the allowed countries (flag set) on the first of the
// home positions in a random order and hides the others; answers the
// country placed leftmost (0 when none is allowed).
int PlaceCountryButtons(Component* const buttons[4], const int home[4][2]);

// True when every single-byte character is an ASCII letter or digit
// (double-byte characters always pass).
bool IsNameCharsOnly(const char* text);

class CreateCharMenu {
 public:
  explicit CreateCharMenu(LoginMenu* owner);
  ~CreateCharMenu();
  void Show(bool on);
  bool shown() const;
  // The "build" click: checks the name, then sends 64/2.
  void SendCreate();
  uint8_t sex() const { return sex_; }
  uint8_t country() const { return country_; }
  uint8_t portrait() const { return portrait_; }
  uint8_t job() const { return job_; }
  Form* form() const { return form_; }

 private:
  static void OnEvent(ComponentEvent* e, void* user);
  static void OnDraw(Component* c, int formX, int formY, int alpha, void* user);
  void ChooseJob(int job, int sex);
  bool Refuse(const char* text, bool focus);
  LoginMenu* owner_;
  Form* form_ = nullptr;
  Component* countries_[4] = {};
  int home_[4][2] = {};
  uint8_t sex_ = 1, country_ = 1, portrait_ = 1, job_ = 1;
  Sprite* men_[5] = {};
  Sprite* women_[5] = {};
  Sprite* tips_[5] = {};
};

class CountrySelectMenu {
 public:
  // The window, made on the first request and kept until Destroy.
  static CountrySelectMenu* Instance();
  static CountrySelectMenu* Existing();
  static void Destroy();
  // Places the allowed countries, opens the form for the character and
  // locks the interface.
  void Refresh(uint32_t characterId);
  void CloseAndUnlock();
  void Close();
  uint8_t chosen() const { return chosen_; }
  Form* form() const { return form_; }

 private:
  CountrySelectMenu();
  ~CountrySelectMenu();
  static void OnEvent(ComponentEvent* e, void* user);
  static void OnDraw(Component* c, int formX, int formY, int alpha, void* user);
  Form* form_ = nullptr;
  Component* countries_[4] = {};
  int home_[4][2] = {};
  uint8_t chosen_ = 0;
  uint32_t characterId_ = 0;
};

class MatrixCardMenu {
 public:
  explicit MatrixCardMenu(LoginMenu* owner);
  ~MatrixCardMenu();
  // The challenge: three cells drawn from the connection key; opens the form.
  void OnChallenge();
  // The digit buttons circle round their rectangle; every login step.
  void Update();
  void Close();
  bool IsOpen() const;
  int typed() const { return typed_; }
  int cellX(int k) const { return cells_[k][0]; }
  int cellY(int k) const { return cells_[k][1]; }
  bool overDigit() const { return overDigit_ != 0; }
  Form* form() const { return form_; }

 private:
  static void OnEvent(ComponentEvent* e, void* user);
  static void OnDraw(Component* c, int formX, int formY, int alpha, void* user);
  void SendAnswer();
  LoginMenu* owner_;
  Form* form_ = nullptr;
  Component* number_ = nullptr;
  Component* digits_[10] = {};
  Sprite* rowRuler_ = nullptr;
  Sprite* columnRuler_ = nullptr;
  Sprite* faces_ = nullptr;
  int cells_[3][2] = {};
  int typed_ = 0;
  int minX_ = 99999, maxX_ = 0, minY_ = 99999, maxY_ = 0;
  uint32_t phase_ = 0;
  uint8_t overDigit_ = 0;
};
extern MatrixCardMenu* g_matrixCardMenu;

// The interface sounds of the sound list: a click and the OK sound.
constexpr int kUiClickSound = 2;
constexpr int kUiOkSound = 3;
void PlayUiSound(int slot);
// The sprite alpha of a form alpha (255 draws opaque).
int SpriteAlpha(int alpha);

// Zeroes both text buffers of an edit box that held a secret.
void WipeEdit(Component* edit);
