/*
 * Wires a sample window's components to list, scroll bar, progress bar and check box controls.
 * Open builds one Sample, which the button and list callbacks reach through g_sample; Update
 * copies the length of the typed name into the value the bar is bound to, and Close takes
 * everything down. Calls are harmless without a Sample, since each function checks for it.
 */
#include "client/src/ui/ToolkitSample.h"

#include <cstdio>
#include <cstring>

#include "client/src/render/PixelOps.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"

namespace {
struct Sample {
  Form* form = nullptr;
  ScrollBar* scroll = nullptr;
  ListBox* list = nullptr;
  ProgressBar* bar = nullptr;
  CheckButton* check = nullptr;
  // The bar is bound to the addresses of these two fields, so the Sample must outlive it.
  uint32_t barMaximum = 0, barValue = 0;
};
Sample* g_sample = nullptr;

void OnClear(ComponentEvent* e, void*) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !g_sample) return;
  for (const char* name : {"name", "pass"})
    if (Component* c = g_sample->form->GetComponent(name)) c->SetCaption("", 0);
  if (Component* status = g_sample->form->GetComponent("status")) status->SetCaption("Cleared", 0);
}

void OnClose(ComponentEvent* e, void*) {
  // Closes only the form; the Sample and its controls stay until ToolkitSample::Close, and Open
  // does nothing before that.
  if (e->type == COMPONENT_EVENT_TYPE_CLICK && g_sample) g_sample->form->Close(false);
}

void OnSelect(int row, void*) {
  if (!g_sample || row < 0) return;
  if (Component* status = g_sample->form->GetComponent("status"))
    status->SetCaptionF(0, "Component %s", g_sample->list->GetCell(row, 0));
}
}  // namespace

void ToolkitSample::Open() {
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* form = ui ? ui->GetForm("toolkit") : nullptr;
  if (!form || g_sample) return;
  auto* s = new Sample();
  g_sample = s;
  s->form = form;
  Component* rows[5];
  for (int i = 0; i < 5; ++i) {
    char name[16];
    snprintf(name, sizeof name, "row%d", i);
    rows[i] = form->GetComponent(name);
  }
  s->list = new ListBox(5, rows, nullptr);
  s->list->selectCallback = OnSelect;
  s->scroll = CreateScrollBar(form, "up", "down", "thumb", "track", true, 0, 0);
  if (s->scroll) s->list->SetScrollBar(s->scroll);
  for (int i = 0; i < form->ComponentCount(); ++i) s->list->AddRow(form->ComponentAt(i)->name);
  s->bar = CreateProgressBar(form, "bar", MakeColor(80, 160, 240), false);
  // A CaptionMaxLength of 16 sets the maximum to 15. Without a "name" component it stays 0.
  if (Component* name = form->GetComponent("name")) s->barMaximum = static_cast<uint32_t>(name->CaptionMaxLength - 1);
  if (s->bar) s->bar->Bind(&s->barMaximum, &s->barValue);
  s->check = new CheckButton(form->GetComponent("check"));
  if (Component* c = form->GetComponent("clear")) c->SetEventCallback(OnClear, nullptr);
  if (Component* c = form->GetComponent("close")) c->SetEventCallback(OnClose, nullptr);
  form->Open(true);
}

void ToolkitSample::Update() {
  if (!g_sample) return;
  // Counts bytes, so a double-byte character moves the bar by two.
  if (Component* name = g_sample->form->GetComponent("name"))
    g_sample->barValue = static_cast<uint32_t>(strlen(name->editBuffer));
}

void ToolkitSample::Close() {
  Sample* s = g_sample;
  if (!s) return;
  // Cleared first, so a callback that runs during the teardown finds no Sample and returns.
  g_sample = nullptr;
  // The form goes at once: its rows draw through the controls freed below.
  if (InterfaceManager* ui = InterfaceManager::Instance())
    if (Form* f = ui->GetForm("toolkit")) f->Close(true);
  delete s->check;
  if (s->bar) s->bar->Free();
  // The list was given the scroll bar, so it goes first; the Sample goes last because the bar
  // points into it.
  delete s->list;
  if (s->scroll) s->scroll->Free();
  delete s;
}
