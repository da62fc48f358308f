// A frame of the interface toolkit: 40 open forms of 10 components each
// (buttons with captions, list rows with two columns, a progress bar with its
// text, a static caption), updated once and drawn, against the bare blits of
// the same 40 form backgrounds in the same run. The toolkit's own work is the
// difference; printed as a ratio.
// bench-links: client_ui tools_sprite_writer tools_font_writer tools_ifp_writer
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "tools/formats/font/FontWriter.h"
#include "tools/formats/ifp/IfpWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace {

constexpr int kForms = 40, kW = 800, kH = 600;

// Built once and kept for the whole process. The bars hold the addresses of maximum and value, so
// the World must stay in place for as long as they are drawn.
struct World {
  Bitmap16* screen = nullptr;
  Font* font = nullptr;
  Sprite* background = nullptr;
  std::vector<ListBox*> lists;
  std::vector<ProgressBar*> bars;
  uint32_t maximum = 100, value = 37;
};

// The first call runs the lambda and later calls return the same pointer. The benchmarks call it
// ahead of their timed loops, so none of this setup is measured. Inside, the order matters: the
// files are written first, then loaded by relative name, then the scratch folder is deleted.
World* TheWorld() {
  static World* w = [] {
    auto* world = new World();
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tessaly-uibench-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    if (chdir(dir.c_str()) != 0) std::abort();
    InitFileSystem();
    new ScriptStateManager();
    spritewriter::SpriteFile bg;
    std::vector<uint16_t> px(200 * 150);
    // A ramp that repeats on every row: column 0 is 0x2104 and column 199 is 0x2104 + 597 =
    // 0x2359.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint16_t>(0x2104 + (i % 200) * 3);
    bg.frames = {spritewriter::FrameFromPicture(200, 150, px, 0xF81F, 0, 0)};
    spritewriter::WriteFile("bg.spr", bg);
    spritewriter::SpriteFile button;
    std::vector<uint16_t> bp(60 * 20, 0x4A69);
    button.frames = {spritewriter::FrameFromPicture(60, 20, bp, 0xF81F, 0, 0),
                     spritewriter::FrameFromPicture(60, 20, bp, 0xF81F, 0, 0)};
    spritewriter::WriteFile("btn.spr", button);
    ifpwriter::File f;
    for (int i = 0; i < kForms; ++i) {
      std::string n = "f" + std::to_string(i);
      // Eight forms across and five down. The last one, i = 39, starts at (560, 360) and its
      // 200x150 background ends at (760, 510), so all forms fit the 800x600 screen, while
      // neighbours overlap because the steps are 80 and 90.
      f.Form(n, "bg.spr").Pos((i % 8) * 80, (i / 8) * 90);
      // Two by two with gaps of 4 pixels: button 3 lands at (72, 32). BM_SameDrawingByHand repeats
      // these offsets, so a change here must be made there too.
      for (int b = 0; b < 4; ++b)
        f.Component(n + "_b" + std::to_string(b), 1).Sprite("btn.spr").Pos(8 + (b % 2) * 64, 8 + (b / 2) * 24).Size(60, 20)
            .Color(255, 255, 255).Caption(1, "Button" + std::to_string(b));
      // Row tops are 60, 76, 92 and 108. The last row ends at 123, above the bar at 128.
      for (int r = 0; r < 4; ++r) f.Component(n + "_r" + std::to_string(r), 3).Pos(8, 60 + 16 * r).Size(180, 15);
      f.Component(n + "_bar", 3).Pos(8, 128).Size(180, 12);
      f.Component(n + "_title", 2).Pos(140, 8).Size(56, 16).Color(240, 220, 150).Caption(0, "Title");
    }
    std::ofstream("Interface.IFP") << f.Text();
    fontwriter::FontFile font;
    font.charset = 1;
    font.doubleWidth = 12;
    font.height = 12;
    for (int i = 0; i < fontwriter::SingleCount(1); ++i) {
      std::vector<uint8_t> ink(6 * 12, 0);
      // The stride of 3 to 6 varies the ink between glyphs: of 72 pixels, 24, 18, 15 or 12 are
      // set.
      for (int k = 0; k < 6 * 12; k += 3 + i % 4) ink[static_cast<size_t>(k)] = 1;
      font.single.push_back(fontwriter::MakeGlyph(6, 12, ink));
    }
    std::vector<uint8_t> bytes = fontwriter::Encode(font);
    world->font = LoadFontFromMemory(bytes.data(), bytes.size());
    world->font->antialiased = 0;
    SetGlobalFonts(world->font, world->font, world->font, world->font);
    // The display's choice: the widest bodies this processor has.
    g_displayIsRGB565 = 1;
    g_hasMMX = true;
    DetectSSE2();
    SelectPixelOps();
    world->screen = CreateBitmap16(kW, kH, 0);
    // Both globals name the same bitmap, which is also where the benchmarks read their pixel back.
    g_backBuffer = g_defaultBackBuffer = world->screen;
    SetClipRect(0, 0, kW - 1, kH - 1);
    InterfaceManager* ui = LoadInterface("Interface.IFP");
    world->background = LoadSprite("bg.spr", false);
    for (int i = 0; i < kForms; ++i) {
      Form* form = ui->FormAt(i);
      form->Open(true);
      Component* rows[4];
      // The name is passed without the form's prefix: "f3_r0" in the file is asked for as "r0" on
      // form 3.
      for (int r = 0; r < 4; ++r) rows[r] = form->GetComponent(("r" + std::to_string(r)).c_str());
      auto* list = new ListBox(4, rows, nullptr);
      // Both columns take row 0 as their place, which is why the drawing by hand puts both texts
      // of a row at the same x.
      Component* cols[2] = {rows[0], rows[0]};
      list->SetColumns(2, cols);
      // Six rows go into a list with four row components, so there is more content than places.
      // The second cells run from 1000 to 1185, all four digits long.
      for (int r = 0; r < 6; ++r) {
        int row = list->AddRow(("Row " + std::to_string(r)).c_str());
        list->SetCell(row, 1, std::to_string(1000 + r * 37).c_str());
      }
      list->Select(1);
      world->lists.push_back(list);
      ProgressBar* bar = CreateProgressBar(form, "bar", MakeColor(80, 160, 240), false);
      bar->Bind(&world->maximum, &world->value);
      world->bars.push_back(bar);
    }
    ui->SetAlpha(255);
    for (int i = 0; i < kForms; ++i) ui->FormAt(i)->alpha = 255;
    // Everything has been loaded by now. The process still stands in the deleted folder, so later
    // code can't count on opening these files by name.
    std::filesystem::remove_all(dir);
    return world;
  }();
  return w;
}

void BM_ToolkitFrame(benchmark::State& state) {
  TheWorld();
  InterfaceManager* ui = InterfaceManager::Instance();
  for (auto _ : state) {
    // The pointer stays at one spot, so successive frames get the same mouse input.
    ui->OnMouse(400, 300, nullptr);
    ui->Draw();
    // Reading a pixel back makes the drawn result count as used, so the compiler can't drop the
    // work.
    benchmark::DoNotOptimize(g_backBuffer->rows[0][0]);
  }
}
BENCHMARK(BM_ToolkitFrame);

void BM_BackgroundBlits(benchmark::State& state) {
  World* w = TheWorld();
  InterfaceManager* ui = InterfaceManager::Instance();
  for (auto _ : state) {
    // Goes from the last form to the first, as the drawing by hand does, so the overlapping
    // backgrounds cover each other in the same order in both.
    for (int i = kForms - 1; i >= 0; --i) DrawSpriteFrame(w->background, 0, ui->FormAt(i)->x, ui->FormAt(i)->y, 256, 0);
    benchmark::DoNotOptimize(g_backBuffer->rows[0][0]);
  }
}
BENCHMARK(BM_BackgroundBlits);

// The same pictures, fills and texts drawn by hand at known places: what is
// left of the toolkit's frame once the drawing itself is taken out.
void BM_SameDrawingByHand(benchmark::State& state) {
  World* w = TheWorld();
  InterfaceManager* ui = InterfaceManager::Instance();
  Sprite* button = LoadSprite("btn.spr", false);
  Form* first = ui->FormAt(0);
  // The file itself is gone since TheWorld removed its folder. If the loader returns nothing, the
  // sprite already held by the first form's button serves.
  if (!button) button = first->GetComponent("b0")->sprite;
  uint16_t white = MakeColor(255, 255, 255), blue = MakeColor(80, 160, 240);
  for (auto _ : state) {
    for (int i = kForms - 1; i >= 0; --i) {
      int x = ui->FormAt(i)->x, y = ui->FormAt(i)->y;
      DrawSpriteFrame(w->background, 0, x, y, 256, 0);
      for (int b = 0; b < 4; ++b) {
        int bx = x + 8 + (b % 2) * 64, by = y + 8 + (b / 2) * 24;
        DrawSpriteFrame(button, 0, bx, by, 256, 0);
        DrawText(w->font, bx + 8, by + 4, 0, "%s", "Button0");
      }
      DrawText(w->font, x + 140, y + 10, 0, "%s", "Title");
      // The highlight of the selected row 1: 60 + 16 * 1 = 76.
      FillRectAlpha(x + 8, y + 76, 180, 15, white, 100);
      for (int r = 0; r < 4; ++r) {
        DrawText(w->font, x + 10, y + 62 + 16 * r, 0, "%s", "Row 0");
        DrawText(w->font, x + 10, y + 62 + 16 * r, 0, "%s", "1037");
      }
      // The filled part of the bar: 37 of 100 over 180 pixels is 66 after rounding down, drawn as
      // 12 lines for the bar's height.
      for (int r = 0; r < 12; ++r) DrawHLine(x + 8, x + 8 + 66, y + 128 + r, blue, 256);
      DrawText(w->font, x + 70, y + 128, 0, "\x01(255,255,255)%u/%u", 37u, 100u);
    }
    benchmark::DoNotOptimize(g_backBuffer->rows[0][0]);
  }
}
BENCHMARK(BM_SameDrawingByHand);

// Prints the usual console table through the base class and keeps the times by benchmark name, so
// main can divide them after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // Aggregate rows such as means are passed over, as are runs without iterations. The adjusted
    // time is in the run's unit, nanoseconds by default, hence the 1e9. With repetitions under one
    // name the last run stays.
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) seconds[r.benchmark_name()] = r.GetAdjustedCPUTime() / 1e9;
  }
  std::map<std::string, double> seconds;  // CPU time per iteration (steadier than wall time on a shared machine)
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // operator[] yields 0 for a benchmark that was filtered out. The check below then keeps a
  // missing divisor out of the ratios.
  double toolkit = reporter.seconds["BM_ToolkitFrame"], blits = reporter.seconds["BM_BackgroundBlits"];
  double byHand = reporter.seconds["BM_SameDrawingByHand"];
  if (blits > 0 && byHand > 0) {
    std::printf("\nratios (same run):\n");
    std::printf("  40 forms, 400 components: %.2fx the time of the bare background blits (goal 2x at most)\n",
                toolkit / blits);
    std::printf("result: ui toolkit frame/bare blits\t%.2fx\tat most 2x\n", toolkit / blits);
    std::printf("  the same sprites, fills and texts drawn by hand: %.2fx the blits; the toolkit frame is %.2fx that\n",
                byHand / blits, toolkit / byHand);
  }
  benchmark::Shutdown();
  return 0;
}
