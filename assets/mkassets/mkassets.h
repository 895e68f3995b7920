// The asset generator: draws the game's pictures, tiles, sprites, level
// and intro frames and writes them as the sources zuktool turns into the
// game's data files.
#pragma once

#include <map>
#include <string>

#include "art.h"

// Tile numbers of "scene.spr". The game gives meaning to 1..30 (solid
// rock and metal, breakable walls, the five enemies and their wrecks, the
// grille); the rest are open background.
enum : int {
    tile_rock = 1,
    tile_orb = 2,
    tile_orbwreck = 3,
    tile_block = 4,
    tile_blockrubble = 5,
    tile_metal = 9,
    tile_wall = 11, // 11..14: four stages of cracking
    tile_wallrubble = 15,
    tile_crystal = 16,
    tile_crystalbroken = 17,
    tile_tank = 18,
    tile_tankwreck = 19,
    tile_grille = 20,
    tile_towertop = 21,
    tile_tower = 22,
    tile_upleft = 23,
    tile_upleftwreck = 24,
    tile_downleft = 25,
    tile_downleftwreck = 26,
    tile_down = 27,
    tile_downwreck = 28,
    tile_up = 29,
    tile_upwreck = 30,
    tile_towerlit = 31,
    tile_girder = 32,
    tile_girderv = 33,
    tile_chain = 34,
    tile_backwall = 35,
    tile_backlight = 36,
    // The crystal caves' back wall, and with a faint vein of crystal.
    tile_cave = 37,
    tile_cavevein = 38,
    tile_cavemouth = 39, // where the open sky gives way to the cave wall
    tile_hallgate = 40,  // where the cave wall gives way to the base's hall
    tile_baywall = 41,   // the landing bay's back wall
    tile_baylight = 42,  // a guide light in the bay's wall
    tile_pad = 43,       // the landing pad's lights, on the bay floor
    tile_gate = 44,      // the gate at the world's end
    tile_blank = 201,    // drawn by the scroll engine as black, has no picture
};
constexpr int tile_space[4] = {6, 7, 8, 10};

std::map<int, art::canvas> maketiles();
std::map<int, art::canvas> makesprites();

// Pictures; `font` is the game font read from its glyph source.
art::canvas maketitle(const art::glyphfont& font);
art::canvas makeabout(const art::glyphfont& font);
art::canvas makeinfo(const art::glyphfont& font);

// The level: reads the drawn level source and writes the map text.
bool makelevel(const std::string& source, const std::string& maptext, std::string& error);

// The intro: frame `i` of `count`, a 320x200 picture.
art::canvas makeintroframe(int i, int count);
constexpr int introframes = 720;
