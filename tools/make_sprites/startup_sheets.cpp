/*
 * Draws the sprite sets the game loads at start from recipe, glyph and particle texts, and hands
 * them over only when the whole collection passes its checks. The particle sheet is tested first,
 * then the recipes are drawn, the needed sets are looked up with their cell counts, and each drawn
 * set is tried on a page.
 */
#include "make_sprites/startup_sheets.h"

#include "make_sprites/sheet_recipes.h"

namespace {

// A trial packing with bleed, so each cell counts two pixels more each way; the page is then
// dropped.
bool Fits(const StartupSheet& s, std::string* error) {
  SpriteSheet page(true);
  if (!page.AddAll(s.cells)) {
    *error = s.name + ": the cells do not fit one page";
    return false;
  }
  return true;
}

// The sets the game loads by name, with the cells each must hold at least.
struct Needed {
  const char* name;
  int cells;
};
constexpr Needed kNeeded[] = {{"VHBFont.img", kFontSetCells},
                              {"GWInt.img", kInterfaceCells},
                              {"Hud.img", kHudCells},
                              {"8060.img", kPanelCells},
                              {"6448.img", kPanelCells},
                              {"Effects.img", kEffectsCells},
                              {"NewLogo.img", kLogoCells}};

}  // namespace

bool MakeStartupSheets(const std::string& recipes, const std::string& glyphs, const std::string& particles,
                       std::vector<StartupSheet>* sheets, std::string* error) {
  // Read here only for the frame count, which must leave the moon's cell free.
  std::vector<SheetCell> frames;
  if (!ReadParticleSheet(particles, &frames, error)) return false;
  if (static_cast<int>(frames.size()) > kEffectsMoonCell) {
    *error = "the particle sheet has more frames than the effects set holds before the moon";
    return false;
  }
  std::vector<RecipeSheet> drawn;
  if (!ReadSheetRecipes(recipes, glyphs, particles, &drawn, error)) return false;
  for (const Needed& n : kNeeded) {
    bool found = false;
    // If a name occurs twice, the last set decides.
    for (const RecipeSheet& s : drawn)
      if (s.name == n.name) found = static_cast<int>(s.cells.size()) >= n.cells;
    if (!found) {
      *error = std::string(n.name) + ": missing from the recipes or with fewer than " + std::to_string(n.cells) +
               " cells";
      return false;
    }
  }
  // Collected aside, so a failure leaves the caller's sheets untouched.
  std::vector<StartupSheet> out;
  for (const RecipeSheet& s : drawn) {
    out.push_back({s.name, s.page, s.cells});
    if (!Fits(out.back(), error)) return false;
  }
  *sheets = std::move(out);
  return true;
}
