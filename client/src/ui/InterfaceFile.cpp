// "Interface.IFP": INTERFACE_<form> sections and the COMPONENT_..._<name>
// sections of each form's components that follow it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/ui/interface.h"
#include "platform/fs/path.h"

namespace {
void ReadPair(IniFile* ini, const char* key, int* a, int* b) {
  *a = *b = 0;
  // Both values were zeroed first, so a malformed entry such as "12" gives 12 and 0.
  sscanf(IniFile::GetValue(ini, key, "0,0"), "%d,%d", a, b);
}

int ReadInt(IniFile* ini, const char* key, const char* fallback) { return atoi(IniFile::GetValue(ini, key, fallback)); }

void HelpEvent(ComponentEvent* e, void* user) {
  auto* f = static_cast<Form*>(user);
  if (e->type == COMPONENT_EVENT_TYPE_CLICK && f && f->helpPanel) f->helpPanel->SetVisible(!f->helpPanel->visible);
}

void ReadComponent(IniFile* ini, Form* form, const char* sectionName) {
  // The component's name is what follows the last underscore, so COMPONENT_SHOP_close yields
  // "close" and a name cannot contain an underscore itself.
  const char* last = strrchr(sectionName, '_');
  const char* name = last ? last + 1 : "";
  int type = ReadInt(ini, "Type", "2");  // a component without a Type is drawn and hit like a static
  Component* c = Component::Create(name, type, IniFile::GetValue(ini, "SprName", nullptr));
  // A component section before the first form section has no owner, so the new component is
  // destroyed at once.
  if (!form) {
    Component::Destroy(c);
    return;
  }
  form->AddComponent(c);
  // Only the first 10 letters count, so "helpbutton2" matches too; with several matches the last
  // one read is kept in helpButton.
  if (plat::fs::CompareNoCaseN(name, "helpbutton", 10) == 0) {
    form->helpButton = c;
    c->SetEventCallback(HelpEvent, form);
  }
  if (plat::fs::CompareNoCaseN(name, "helpshow", 8) == 0) {
    form->helpPanel = c;
    c->SetVisible(false);
  }
  c->EditType = ReadInt(ini, "EditType", "-1");
  c->TabStop = ReadInt(ini, "TabStop", "-1");
  if (c->TabStop != -1) {
    // Widens the form's tab range, with -1 as unset: stops 2, 1 and 3 give a range of 1 to 3,
    // which TabFocus wraps around in.
    if (form->TabStopMin == -1 || form->TabStopMin > c->TabStop) form->TabStopMin = c->TabStop;
    if (c->TabStop > form->TabStopMax) form->TabStopMax = c->TabStop;
  }
  ReadPair(ini, "Position", &c->x, &c->y);
  ReadPair(ini, "Size", &c->width, &c->height);
  // The file's position is also kept as home and sprite origin, so this must come after Position
  // is read.
  c->homeX = c->spriteLeft = c->x;
  c->homeY = c->spriteTop = c->y;
  c->CaptionMaxLength = ReadInt(ini, "CaptionMaxLength", "0");
  c->maxLength = c->CaptionMaxLength;
  // These two edit types hold at most 10 bytes or characters of input whatever the file says;
  // CaptionMaxLength keeps the file's value.
  if (c->EditType == 2 || c->EditType == 5) c->maxLength = 10;
  int r = 0, g = 0, b = 0;
  sscanf(IniFile::GetValue(ini, "CaptionColor", "0,0,0"), "%d,%d,%d", &r, &g, &b);
  c->SetCaptionColor(r, g, b);
  const char* caption = IniFile::GetValue(ini, "Caption", nullptr);
  if (caption && *caption) {
    int align = 0;
    char text[kCaptionFormatSize] = {0};
    // The format is alignment, comma, text: "1,Buy" gives alignment 1 and "Buy". The text ends at
    // the first white space, and a bare "1" still sets the alignment with an empty caption.
    if (sscanf(caption, "%d,%1023s", &align, text) >= 1) c->SetCaption(text, align);
  }
  const char* hint = IniFile::GetValue(ini, "Hint", nullptr);
  if (hint && *hint) c->SetHint(hint);
  // CloseFrontForm clicks this component, so a form without one named "close" is passed over
  // there.
  if (plat::fs::CompareNoCase(name, "close") == 0) form->closeComponent = c;
}
}  // namespace

InterfaceManager* LoadInterface(const char* fileName) {
  InterfaceManager* m = InterfaceManager::CreateEmpty();
  IniFile* ini = IniFile::Open(fileName);
  // A file that cannot be opened gives an empty manager, not null.
  if (!ini) return m;
  Form* current = nullptr;
  // Order in the file decides ownership: a component goes to the nearest form section above it.
  // Sections with neither prefix are skipped and leave the current form as it is.
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    const char* section = ini->sectionName ? ini->sectionName : "";
    if (plat::fs::CompareNoCaseN(section, "INTERFACE_", 10) == 0) {
      Form* f = Form::Create(section + 10, IniFile::GetValue(ini, "sprName", nullptr));
      ReadPair(ini, "Position", &f->Position[0], &f->Position[1]);
      ReadPair(ini, "Position1", &f->Position1[0], &f->Position1[1]);
      ReadPair(ini, "Position2", &f->Position2[0], &f->Position2[1]);
      ReadPair(ini, "Position3", &f->Position3[0], &f->Position3[1]);
      f->x = f->y = 0;
      f->Lock = ReadInt(ini, "Lock", "0") != 0;
      m->AddForm(f);
      current = f;
    } else if (plat::fs::CompareNoCaseN(section, "COMPONENT_", 10) == 0) {
      ReadComponent(ini, current, section);
    }
  }
  IniFile::Close(ini);
  // Runs after the loop, when the list holds all the forms and their positions have been read.
  m->SetResolution(-1);
  return m;
}
