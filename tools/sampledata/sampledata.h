// The sample run folder, written part by part by each subsystem's writer.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sampledata {

// A text file under the folder (relative path with '/'), folders made as needed.
void WriteText(const std::filesystem::path& root, const std::string& rel, const std::string& text);

// A JPEG picture of the given quality in memory, its pixels given as RGB by
// pixel(x, y, rgb).
std::vector<uint8_t> EncodeJpeg(int width, int height, int quality,
                                const std::function<void(int x, int y, unsigned char* rgb)>& pixel);
// The same at quality 90, written to a file.
bool WriteJpeg(const std::filesystem::path& file, int width, int height,
               const std::function<void(int x, int y, unsigned char* rgb)>& pixel);

// The intro video "KV.avi" (a file of the run folder's top), seconds long.
bool WriteIntroVideo(const std::filesystem::path& file, int seconds);

// The start-up files: display modes, server list, settings, pack list, pictures.
bool WriteStartupFiles(const std::filesystem::path& root);

// The renderer's files: the cursor sprite "m.spr" and the border picture.
bool WriteRenderFiles(const std::filesystem::path& root);
// The four fonts of the font set and "fontconfig.ini".
bool WriteFonts(const std::filesystem::path& root);
// The logo stage's animated sprite with its action file, and the ring
// effects' action files.
bool WriteAnimations(const std::filesystem::path& root);
// The logo stage's loading bar (empty and full frames).
bool WriteLoadingBar(const std::filesystem::path& root);
// The launcher's skin bitmaps ("skin\<number>.bmp") and its sections of
// "Servers.cfg" (after the start-up files).
bool WriteLauncherSkins(const std::filesystem::path& root);
bool WriteLauncherList(const std::filesystem::path& root);

// The interface sound list, its effects and the music tracks.
bool WriteSoundFiles(const std::filesystem::path& root);
// The data tables of the start-up loader (type lists, skills, quests, settings ...).
bool WriteDataTables(const std::filesystem::path& root);
// The decoration, plot, drop and icon pictures, the item, effect, number,
// special-effect and state tables (after the data tables).
bool WriteMapThings(const std::filesystem::path& root);
// The monster, bandit and NPC sprites and action files, the NPC speech
// lines and scripts, and the monster templates (after the data tables).
bool WriteCreatures(const std::filesystem::path& root);
// The maps' atmosphere: map 1's ambient layer of leaves, map 2's snow and
// the environment effects' table and pictures.
bool WriteAtmosphere(const std::filesystem::path& root);
// The login screen's art: clouds, logo, lanterns, sword swings and leaves.
bool WriteLoginArt(const std::filesystem::path& root);
// The interface toolkit's sample form "toolkit", its sprites and scripts.
bool WriteInterfaceFiles(const std::filesystem::path& root);
// The sprites of the account windows (creation, country, soft keyboard, matrix card).
bool WriteAccountSprites(const std::filesystem::path& interfaceFolder);
// The sprites of the game menu and the line change window (into the interface folder).
bool WriteGameFormSprites(const std::filesystem::path& ui);
// The main HUD's bar, map frame, casting bar and system-messages panels.
bool WriteHudFormSprites(const std::filesystem::path& ui);
// The main bar's buttons, notice icons, fills and the newbie gift chest.
bool WriteHudBarSprites(const std::filesystem::path& ui);
bool WritePanelFormSprites(const std::filesystem::path& ui);
bool WriteBagFormSprites(const std::filesystem::path& ui);
// The forging forms' panel "FORGE_BG.spr" (kForgeFormWidth x kForgeFormHeight).
inline constexpr int kForgeFormWidth = 674, kForgeFormHeight = 346;
bool WriteForgeFormSprites(const std::filesystem::path& ui);
// The chat's panes, badges, pickers and the emotes with "emote.ini".
bool WriteChatSprites(const std::filesystem::path& ui);
// The shouts, notices and boards: their sprites, "xuanyan.ini", "SystemMsg.ini", "questHelp.ini".
bool WriteNoticeFiles(const std::filesystem::path& root);
// The character windows' panels and pictures, and "ReviveSet.txt".
bool WriteCharacterWindowFiles(const std::filesystem::path& root);
bool WriteExitWindowFiles(const std::filesystem::path& root);
bool WriteAttributeWindowPictures(const std::filesystem::path& root);
bool WriteInspectionFiles(const std::filesystem::path& root);
// The friends' form panels (friend list, popups, conversation windows).
bool WriteSocialSprites(const std::filesystem::path& ui);
// The settings windows' panels, slider parts and check mark.
bool WriteSettingsSprites(const std::filesystem::path& ui);
// The title windows' panels and selection bar.
bool WriteTitleSprites(const std::filesystem::path& ui);
// The NPC and quest windows' panels, item cell and link icons.
bool WriteNpcFormSprites(const std::filesystem::path& ui);

// The battlefield windows' panels, the sample battlefield's logo, the battle banners.
bool WriteWarFiles(const std::filesystem::path& root);
// The activity windows' table "data\CropInstead.Txt" and the fishing and farm pictures.
bool WriteActivityFiles(const std::filesystem::path& root);
// The activity calendar's table "Data\activity.ini" and the finding windows' pictures.
bool WriteFinderFiles(const std::filesystem::path& root);

// The scripts' files: "script.ini" and its Lua files, the cut-scene, the
// sprite tips and "config\hotkey.ini" (after the interface files).
bool WriteScriptFiles(const std::filesystem::path& root);
// The map list, the tile packs and the sample maps.
bool WriteMapFiles(const std::filesystem::path& root);
// Map 1's wall: one column of the walk grid (16 px cells, four to a tile),
// x 864..879, in tile column 13. It keeps well west of the monsters the
// sample world's scenes place, so that a hero who clicks one from beyond
// the wall walks round it through the gap instead of stopping on the far side.
inline constexpr int kMapWallColumn = 13 * 4 + 2;

// The players' action files, layer sprites, appearance tables and titles.
bool WritePlayerFiles(const std::filesystem::path& root);
// The map windows' guide map, map pictures, mini-map mask and sprites.
bool WriteMapWindowFiles(const std::filesystem::path& root);
// "PosConfig.ini", "DistConfig.ini" and the move marker.
bool WriteRouteFiles(const std::filesystem::path& root);
// The pets' sprites (interface folder), tables, items and "SlaveEquipCfg.txt" (petforms.cpp).
bool WritePetSprites(const std::filesystem::path& ui);
bool WritePetFiles(const std::filesystem::path& root);
bool WritePetImproveFiles(const std::filesystem::path& root);
// The forging windows' sample equipment (appended to the item templates).
bool WriteForgeFiles(const std::filesystem::path& root);
bool WriteForgeTwoFiles(const std::filesystem::path& root);

// Moves the data folders into "data.pak" (runs after every other writer).
bool BuildDataPack(const std::filesystem::path& root);

// The timed and item windows' data: "NewBeGift.ini", the renewal goods, the
// offline pills, the dream states and the windows' pictures.
bool WriteRewardFiles(const std::filesystem::path& root);
// The shop, repair and mall goods, the mall's advertisement and panel.
bool WriteShopFiles(const std::filesystem::path& root);
// The crafting recipes and their items, the crafting row mark.
bool WriteCraftAuctionFiles(const std::filesystem::path& root);
// The goods and pictures of trading between players.
bool WriteTradeFiles(const std::filesystem::path& root);

// The team window's portraits and the pets' faces.
bool WriteTeamFaces(const std::filesystem::path& root);

}  // namespace sampledata
