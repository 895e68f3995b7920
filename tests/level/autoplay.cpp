#include "autoplay.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "game/game.h"
#include "game/play.h"
#include "gfx/gfx.h"
#include "input/keyboard.h"
#include "platform/machine.h"
#include "resource/resource.h"
#include "scroll/map.h"
#include "scroll/scroll.h"
#include "zuksettings.h"

using namespace zuk;

const char* skillname(skill who)
{
    switch (who) {
    case skill::idle:
        return "idle";
    case skill::novice:
        return "novice";
    case skill::learner:
        return "learner";
    default:
        return "good";
    }
}

bool opengamedata(const std::string& datadir, std::string& error)
{
    if (chdir(datadir.c_str()) != 0) {
        error = "cannot enter " + datadir;
        return false;
    }
    if (access("star.zuk", R_OK) != 0) {
        error = "no star.zuk in " + datadir;
        return false;
    }
    vgamode();
    setlibrary("star.zuk");
    setpassword(ZUK_LIBRARY_PASSWORD);
    loadsprites(gamepalette, "scene.spr", tileset);
    loadsprites(gamepalette, "krizel.spr", objectsprites);
    if (objectsprites[24]) freeblock(objectsprites[24]);
    objectsprites[24] = loadblock("info.blk");
    titlepicture = loadblock("quorvane.blk");
    soundoutput = -1;
    return true;
}

namespace {

// ------------------------------------------------------------ what the screen shows

// Tiles a shot stops at without harming them.
bool stopsshots(int t)
{
    return t == 1 || t == 9;
}
int tilecell(int c, int r)
{
    return probetile(c * 16, r * 16);
}
bool opencell(int c, int r)
{
    if (r < 0 || r >= mapheight) return false;
    return !solidat(c * 16, r * 16);
}

// Where a gun's shot starts and how it flies (the enemy kinds of the game).
struct gunkind {
    int tile, offx, offy, dx, dy, sprite;
};
constexpr std::array<gunkind, 4> guns = {{
    {23, 8, 2, -6, -6, 13},
    {25, 6, 2, -6, 6, 14},
    {27, 6, 2, 0, 8, 22},
    {29, 6, 2, 0, -8, 22},
}};
const gunkind* gunof(int tile)
{
    for (const gunkind& g : guns)
        if (g.tile == tile) return &g;
    return nullptr;
}

// ------------------------------------------------------------ the keys

struct keyset {
    bool up = false, down = false, left = false, right = false, fire = false, bomb = false;
};

struct keyboardchain {
    keyset held;
    flight* log = nullptr;

    void set(const char* name, bool& now, bool want, int frame)
    {
        if (now == want) return;
        now = want;
        char line[64];
        std::snprintf(line, sizeof line, "@0 %s %s\n", want ? "down" : "up", name);
        machineinput(line);
        if (log) log->keys.push_back({frame, name, want});
    }
    // The new keys reach the play's keyboard handler before its next frame.
    void apply(const keyset& want, int frame)
    {
        set("up", held.up, want.up, frame);
        set("down", held.down, want.down, frame);
        set("left", held.left, want.left, frame);
        set("right", held.right, want.right, frame);
        set("ctrl", held.fire, want.fire, frame);
        set("alt", held.bomb, want.bomb, frame);
        kbhit();
    }
};

// ------------------------------------------------------------ the ship's rules, for looking ahead

struct shipsim {
    int x, y, vx, vy;
};

// The game's own answer to "can the ship enter this point", kept for the
// columns around the window while the good player looks ahead: the map
// does not change while it thinks, and it asks many thousand times a frame.
struct solidcache {
    int first = 0, columns = 0;
    std::vector<uint8_t> cells;
    void fill()
    {
        first = viewx / 16 - 4;
        columns = windowcols + 12;
        cells.assign(size_t(columns * mapheight), 0);
        for (int r = 0; r < mapheight; r++)
            for (int k = 0; k < columns; k++)
                cells[size_t(r * columns + k)] = solidat((first + k) * 16, r * 16) ? 1 : 0;
    }
    bool at(int x, int y) const
    {
        const int c = (x >> 4) - first, r = y >> 4;
        if (c < 0 || c >= columns || r < 0 || r >= mapheight) return solidat(x, y);
        return cells[size_t(r * columns + c)] != 0;
    }
};
solidcache solid;

// One frame of the view and the ship as the play moves them.
void simstep(shipsim& s, int v, int h)
{
    int sdx = basestep;
    if (s.x - s.vx > 180) sdx += 2;
    if (s.x - s.vx < 40) sdx -= 1;
    s.x += basestep;
    int sdy = 0;
    const int middle = winbottom / 2;
    if (s.y - s.vy < middle - 10)
        sdy = -shipspeed;
    else if (s.y - s.vy > middle + 10)
        sdy = shipspeed;
    int x = s.x, y = s.y;
    if (h < 0) {
        x -= shipspeed;
        while (solid.at(x, y) || solid.at(x, y + 5))
            x++;
    } else if (h > 0) {
        x += shipspeed;
    }
    for (int guard = 0; guard < 64 && (solid.at(x + 15, y) || solid.at(x + 15, y + 5)); guard++)
        x--;
    if (v < 0) {
        y -= shipspeed;
        for (int guard = 0; guard < 64 && (solid.at(x, y) || solid.at(x + 15, y)); guard++)
            y++;
    } else if (v > 0) {
        y += shipspeed;
        for (int guard = 0; guard < 64 && (solid.at(x, y + 5) || solid.at(x + 15, y + 5)); guard++)
            y--;
    }
    if (x < s.vx) x = s.vx;
    if (y < s.vy) y = s.vy;
    if (x > s.vx + winright - 16) x = s.vx + winright - 16;
    if (y > s.vy + winbottom - 16) y = s.vy + winbottom - 16;
    s.x = x;
    s.y = y;
    s.vx = std::clamp(s.vx + std::clamp(sdx, -16, 16), 0, int(worldmaxx));
    s.vy = std::clamp(s.vy + std::clamp(sdy, -16, 16), 0, int(worldmaxy));
}

struct seenshot {
    int x, y, dx, dy, life, sprite;
};

// The enemy shots in the air, and those the guns in the window will fire
// next: a gun that stands in the window fires again as soon as it may.
std::vector<seenshot> shotsinview(int horizon, bool streams)
{
    std::vector<seenshot> seen;
    for (int j = 0; j < enemyshotlimit; j++) {
        if (!enemyshottable[j].active) continue;
        const objectrecord& r = objecttable[firstenemyshotrecord + j];
        seen.push_back({r.x, r.y, enemyshottable[j].dx, enemyshottable[j].dy,
                        enemyshottable[j].life, r.sprite});
    }
    if (!streams) return seen;
    for (int i = 0; i < enemycount; i++) {
        const enemyentry& e = enemytable[i];
        const gunkind* g = gunof(e.tile);
        if (!g) continue;
        if (!(e.x > viewx - 48 && e.x < viewx + winright)) continue;
        // A player sees the stream but cannot tell the frame of the next
        // shot, so a shot may leave in any coming frame. A shot fired in
        // frame t has made its first move by the end of that frame, so it
        // is entered one move back.
        for (int t = 1; t <= horizon; t++)
            seen.push_back({e.x + g->offx - g->dx * t, e.y + g->offy - g->dy * t, g->dx, g->dy,
                            100 + t, g->sprite});
    }
    return seen;
}

bool overlapsship(int sx, int sy, int bx, int by, int bsprite)
{
    const int wa = spritewidths[4], ha = spriteheights[4];
    const int wb = bsprite >= 0 && bsprite < spritesetsize ? spritewidths[bsprite] : 0;
    const int hb = bsprite >= 0 && bsprite < spritesetsize ? spriteheights[bsprite] : 0;
    return sx - wb <= bx && bx <= sx + wa && sy - hb <= by && by <= sy + ha;
}

// ------------------------------------------------------------ the way ahead

// Cost of passing through a cell for the good player: open space is cheap,
// a tile its shots break costs the time to shoot it, and the lines of fire
// of the turrets cost more.
double cellcost(int c, int r, const std::vector<double>& danger)
{
    const int t = tilecell(c, r);
    double cost = 1;
    if (solidat(c * 16, r * 16)) {
        if (brokentile(t) < 0) return 1e9;
        cost = t >= 11 && t <= 14 ? 3 + (14 - t) * 2 : 4;
    }
    return cost + danger[size_t(r * mapwidth + c)];
}

// Lines of fire of the turrets still standing, on the map's cells.
std::vector<double> dangermap()
{
    std::vector<double> d(size_t(mapwidth * mapheight), 0.0);
    auto add = [&](int c, int r, double v) {
        if (c >= 0 && c < mapwidth && r >= 0 && r < mapheight) d[size_t(r * mapwidth + c)] += v;
    };
    for (int i = 0; i < enemycount; i++) {
        const enemyentry& e = enemytable[i];
        if (e.tile == 0) continue;
        const int c = e.x / 16, r = e.y / 16;
        if (e.tile == 2) {
            for (int dc = -3; dc <= 3; dc++)
                for (int dr = -3; dr <= 3; dr++)
                    add(c + dc, r + dr, 3.0 / (1 + std::abs(dc) + std::abs(dr)));
        } else if (e.tile == 27 || e.tile == 29) {
            const int step = e.tile == 27 ? 1 : -1;
            for (int k = 1; k < mapheight; k++)
                add(c, r + k * step, 4), add(c - 1, r + k * step, 2);
        } else {
            const int step = e.tile == 25 ? 1 : -1;
            for (int k = 1; k < 12; k++)
                add(c - k, r + k * step, 3), add(c - k - 1, r + k * step, 1.5);
        }
    }
    return d;
}

// The row the good player wants to be in: the cheapest way to a column ten
// ahead of the ship's nose, found column by column from the far end, and
// the first change of row along it.
int plannedrow(int shipx, int shipy)
{
    const std::vector<double> danger = dangermap();
    const int front = (shipx + 15) / 16, back = shipx / 16;
    const int far = std::min(int(mapwidth) - 1, front + 10);
    const int rows = mapheight;
    const int span = far - front + 1;
    // value[k][r]: the cost from column front + k, row r, to the far end;
    // choice[k][r]: the row to move to within that column before the next.
    std::vector<std::vector<double>> value(size_t(span), std::vector<double>(size_t(rows), 1e9));
    std::vector<std::vector<int>> choice(size_t(span), std::vector<int>(size_t(rows), 0));
    for (int r = 0; r < rows; r++)
        value[size_t(span - 1)][size_t(r)] = cellcost(far, r, danger) >= 1e9 ? 1e9 : 0.0;
    for (int k = span - 2; k >= 1; k--) {
        const int c = front + k;
        for (int r = 0; r < rows; r++) {
            if (cellcost(c, r, danger) >= 1e9) continue;
            double best = 1e9;
            int bestr = r;
            // Within column c the ship moves through open cells only.
            auto consider = [&](int r2) {
                const double v = 0.6 * std::abs(r - r2) + cellcost(c + 1, r2, danger) +
                                 value[size_t(k + 1)][size_t(r2)];
                if (v < best) best = v, bestr = r2;
            };
            consider(r);
            for (int r2 = r - 1; r2 >= 0 && opencell(c, r2); r2--)
                consider(r2);
            for (int r2 = r + 1; r2 < rows && opencell(c, r2); r2++)
                consider(r2);
            value[size_t(k)][size_t(r)] = best;
            choice[size_t(k)][size_t(r)] = bestr;
        }
    }
    // Where the ship stands it moves up and down through rows open under
    // both its ends.
    const int here = (shipy + 3) / 16;
    int row = here;
    double best = 1e18;
    auto consider = [&](int r) {
        const double v =
            0.6 * std::abs(r - here) + cellcost(front + 1, r, danger) + value[1][size_t(r)];
        if (v < best) best = v, row = r;
    };
    consider(here);
    for (int r = here - 1; r >= 0 && opencell(front, r) && opencell(back, r); r--)
        consider(r);
    for (int r = here + 1; r < rows && opencell(front, r) && opencell(back, r); r++)
        consider(r);
    for (int k = 1; k < std::min(span - 1, 4) && row == here; k++)
        row = choice[size_t(k)][size_t(row)];
    return row;
}

// Something the ship's shot or bomb can break lies on the way, before a
// tile that would stop it.
bool targetalong(int x, int y, int dx, int dy, int steps)
{
    for (int k = 0; k < steps; k++, x += dx, y += dy) {
        if (x > viewx + winright || y > viewy + winbottom + 16) return false;
        const int t = probetile(x, y);
        if (stopsshots(t)) return false;
        if (brokentile(t) >= 0 && t != 16) return true;
    }
    return false;
}

// ------------------------------------------------------------ the players

struct novicemind {
    int delay = 16;
    int jitter = 0;
    std::deque<int> seen;   // targets as they were seen, newest last
    std::deque<int> shipys; // ship heights as they were seen
};

// The open gap of column c that lies nearest the ship's row: its middle,
// and whether the ship's row is inside it.
int gapmiddle(int c, int here, bool& inside)
{
    int bestmid = -1, bestdist = INT_MAX;
    inside = false;
    for (int r = 0; r < mapheight;) {
        if (!opencell(c, r)) {
            r++;
            continue;
        }
        int end = r;
        while (end + 1 < mapheight && opencell(c, end + 1))
            end++;
        const int dist = here < r ? r - here : here > end ? here - end : 0;
        if (dist < bestdist)
            bestdist = dist, bestmid = (r * 16 + end * 16 + 16) / 2 - 4, inside = dist == 0;
        r = end + 1;
    }
    return bestmid;
}

// The middle of the open gap two tiles ahead that lies nearest the ship,
// or of the gap round a wall right in front of it.
int novicetarget(int shipx, int shipy)
{
    const int front = (shipx + 15) / 16;
    const int here = (shipy + 4) / 16;
    bool inside = false;
    int mid = gapmiddle(front + 1, here, inside);
    if (inside || mid < 0) mid = gapmiddle(front + 2, here, inside);
    return mid < 0 ? shipy : mid;
}

keyset novicekeys(novicemind& m, int shipx, int shipy)
{
    m.seen.push_back(novicetarget(shipx, shipy) + m.jitter);
    m.shipys.push_back(shipy);
    if ((int)m.seen.size() > m.delay + 1) m.seen.pop_front();
    if (m.shipys.size() > 4) m.shipys.pop_front();
    keyset k;
    k.fire = true;
    const int target = m.seen.front();
    const int where = m.shipys.front();
    if (target < where - 3) k.up = true;
    if (target > where + 3) k.down = true;
    return k;
}

keyset goodkeys(int& lastv, int& lasth, int stalled)
{
    const objectrecord& ship = objecttable[shiprecord];
    keyset k;
    // Fire at what lies ahead in the shot's row, bomb what lies below.
    k.fire = targetalong(ship.x + 15, ship.y + 4, 8, 0, 40);
    k.bomb = bombstate == 0 && targetalong(ship.x + 15, ship.y + 12, 0, 8, 14);

    solid.fill();
    const int row = plannedrow(ship.x, ship.y);
    const int targety = row * 16 + 4;
    constexpr int first = 4, second = 12, horizon = first + second;
    // Only shots whose path comes within reach of the ship in the coming
    // frames matter: it moves at most 5 pixels a frame.
    std::vector<seenshot> shots;
    for (const seenshot& b : shotsinview(horizon, true)) {
        const int reach = 5 * horizon + 24;
        const int x1 = b.x + b.dx * horizon, y1 = b.y + b.dy * horizon;
        if (std::max(b.x, x1) < ship.x - reach || std::min(b.x, x1) > ship.x + reach ||
            std::max(b.y, y1) < ship.y - reach || std::min(b.y, y1) > ship.y + reach)
            continue;
        shots.push_back(b);
    }

    double bestcost = 1e18;
    int bestv = 0, besth = 0;
    for (int v1 = -1; v1 <= 1; v1++)
        for (int h1 = -1; h1 <= 1; h1++)
            for (int v2 = -1; v2 <= 1; v2++)
                for (int h2 = -1; h2 <= 1; h2++) {
                    shipsim s{ship.x, ship.y, viewx, viewy};
                    std::vector<bool> gone(shots.size(), false);
                    double hits = 0;
                    for (int t = 1; t <= horizon; t++) {
                        // A shot moves, then meets the ship where the last
                        // frame left it.
                        for (size_t i = 0; i < shots.size(); i++) {
                            if (gone[i]) continue;
                            const seenshot& b = shots[i];
                            if (b.life - t <= 0) {
                                gone[i] = true;
                                continue;
                            }
                            if (b.life > 100 && b.life - 100 > t) continue; // not fired yet
                            const int bx = b.x + b.dx * t, by = b.y + b.dy * t;
                            if (overlapsship(s.x, s.y, bx, by, b.sprite)) {
                                hits += 1.0 - 0.02 * t;
                                gone[i] = true;
                            } else if (by < 0 || by > mapheight * 16 || bx < s.vx ||
                                       bx > s.vx + winright) {
                                gone[i] = true;
                            }
                        }
                        simstep(s, t <= first ? v1 : v2, t <= first ? h1 : h2);
                    }
                    double cost = hits * 100;
                    cost += std::abs(s.y - targety) * 2.0;
                    // Room ahead to see what comes, room behind to fall back.
                    const int lead = s.x - s.vx;
                    if (lead < 48) cost += (48 - lead) * 3.0;
                    if (lead > 150) cost += (lead - 150) * 2.0;
                    // The longer the view has stood still, the more a hit is worth risking
                    // to get it moving again.
                    cost -= (s.vx - viewx) * (1.5 + stalled / 10.0);
                    // Steady hands: a change of keys costs a little.
                    if (v1 != lastv) cost += 1;
                    if (h1 != lasth) cost += 1;
                    if (h1 != 0) cost += 2;
                    if (cost < bestcost) bestcost = cost, bestv = v1, besth = h1;
                }
    lastv = bestv;
    lasth = besth;
    k.up = bestv < 0;
    k.down = bestv > 0;
    k.left = besth < 0;
    k.right = besth > 0;
    return k;
}

// The learner: the novice's eyes and hands, quicker, and the good player's
// care where it has died before. The novice's mind is fed every frame, so
// that leaving a careful stretch it acts on what it has just seen.
keyset learnerkeys(novicemind& m, const learnermemory& memory, int& lastv, int& lasth, int stalled)
{
    const objectrecord& ship = objecttable[shiprecord];
    const keyset quick = novicekeys(m, ship.x, ship.y);
    if (memory.at((ship.x + 8) / 16)) return goodkeys(lastv, lasth, stalled);
    lastv = quick.up ? -1 : quick.down ? 1 : 0;
    lasth = 0;
    return quick;
}

// Which enemy fired a shot that has made its first move.
void shotsource(int j, int& tile, int& x)
{
    const objectrecord& r = objecttable[firstenemyshotrecord + j];
    const enemyshot& s = enemyshottable[j];
    const int ox = r.x - s.dx, oy = r.y - s.dy;
    for (int i = 0; i < enemycount; i++) {
        const enemyentry& e = enemytable[i];
        if (e.tile == 0) continue;
        const int offx = e.tile == 2 || e.tile == 23 ? 8 : 6;
        if (e.x + offx == ox && e.y + 2 == oy) {
            tile = e.tile;
            x = e.x;
            return;
        }
    }
}

// A simple generator of our own, so a seed gives the same player on every
// standard library.
uint32_t mix(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7feb352d;
    v ^= v >> 15;
    v *= 0x846ca68b;
    v ^= v >> 16;
    return v;
}

} // namespace

bool learnermemory::at(int column) const
{
    for (const auto& [first, last] : careful)
        if (column >= first && column <= last) return true;
    return false;
}

void learnermemory::learn(const flight& f)
{
    if (!f.died || f.losses.empty()) return;
    const int column = (f.losses.back().shipx + 8) / 16; // the last hit ended it
    for (auto& [first, last] : careful)
        if (column >= first && column <= last) {
            first = std::max(0, first - 30);
            return;
        }
    careful.push_back({std::max(0, column - 30), column + 4});
}

int tenthof(const flight& f)
{
    return f.worldend > 0 ? std::clamp(f.distance * 10 / f.worldend, 0, 9) : 0;
}

flight fly(skill who, unsigned seed, int maxframes, int park, const learnermemory* memory,
           unsigned gameseed)
{
    flight f;
    f.who = who;
    f.seed = seed;
    for (const gameoptionrow& row : gameoptiontable) // the options a new player starts with
        gameoptions[row.index] = row.defaultvalue;
    std::memset(keystate, 0, sizeof keystate);
    pcsrand(gameseed ? gameseed : seed);
    const learnermemory nomemory;
    if (!memory) memory = &nomemory;

    setupplay();
    f.worldend = worldmaxx;
    keyboardchain chain;
    chain.log = &f;
    novicemind novice;
    novice.delay = 12 + int(mix(seed * 2 + 1) % 9);
    novice.jitter = int(mix(seed * 2 + 2) % 7) - 3;
    int lastv = 0, lasth = 0;
    int stillsince = 0, lastview = -1;
    // Each shot's source, noted in the frame it was fired.
    std::array<int, maxenemyshots> sourcetile{}, sourcex{};
    std::array<bool, maxenemyshots> wasactive{};

    bool over = false;
    int parkuntil = -1, parkframe = 0;
    while (!over && (parkuntil >= 0 ? parkframe < parkuntil : f.frames < maxframes)) {
        const int before = energy;
        const objectrecord ship = objecttable[shiprecord];
        for (int j = 0; j < enemyshotlimit; j++)
            wasactive[size_t(j)] = enemyshottable[j].active != 0;
        over = playframe();
        if (parkuntil >= 0) {
            parkframe++;
            if (energy < before && gameoptions[optiondeathrate] > 0)
                f.parkhits += (before - energy) / gameoptions[optiondeathrate];
            continue;
        }
        f.frames++;
        lossevent loss{f.frames, ship.x, ship.y, 0, 0, -1};
        for (int j = 0; j < enemyshotlimit; j++) {
            const enemyshot& s = enemyshottable[j];
            const bool fired = s.life == 99;
            if (fired) {
                sourcetile[size_t(j)] = 0;
                sourcex[size_t(j)] = -1;
                shotsource(j, sourcetile[size_t(j)], sourcex[size_t(j)]);
            }
            // A shot that ended this frame where the ship stood hit it.
            const bool ended =
                (wasactive[size_t(j)] && (!s.active || fired)) || (fired && !s.active);
            const objectrecord& r = objecttable[firstenemyshotrecord + j];
            if (ended && energy < before && overlapsship(ship.x, ship.y, r.x, r.y, r.sprite)) {
                loss.sourcetile = sourcetile[size_t(j)];
                loss.sourcex = sourcex[size_t(j)];
            }
        }
        if (energy < before && gameoptions[optiondeathrate] > 0) {
            loss.hits = (before - energy) / gameoptions[optiondeathrate];
            f.hits += loss.hits;
            f.losses.push_back(loss);
        }
        f.distance = std::max<int>(f.distance, viewx);
        if (f.frames % 4 == 0)
            f.path.push_back({objecttable[shiprecord].x, objecttable[shiprecord].y});
        if (over) break;
        if (viewx >= worldmaxx) {
            f.finished = true;
            f.energy = energy;
            if (park <= 0) break;
            // Parked at the goal: every key let go, the view standing.
            chain.log = nullptr;
            chain.apply(keyset{}, f.frames);
            parkuntil = park;
            f.parkhits = 0;
            continue;
        }
        if (viewx != lastview) lastview = viewx, stillsince = f.frames;
        if (f.frames - stillsince >= 350) {
            f.stuck = true;
            break;
        }

        keyset want;
        if (who == skill::novice)
            want = novicekeys(novice, objecttable[shiprecord].x, objecttable[shiprecord].y);
        else if (who == skill::good)
            want = goodkeys(lastv, lasth, f.frames - stillsince);
        else if (who == skill::learner)
            want = learnerkeys(novice, *memory, lastv, lasth, f.frames - stillsince);
        chain.apply(want, f.frames);
    }
    f.died = energy < 0 && parkuntil < 0;
    f.alive = playframecount;
    if (parkuntil < 0) f.energy = energy;
    chain.log = nullptr;
    chain.apply(keyset{}, f.frames);
    endplay();
    // As after every play: keys held as it ended do not count later.
    std::memset(keystate, 0, sizeof keystate);
    return f;
}

burst worstburst(const flight& f)
{
    burst worst;
    for (size_t i = 0; i < f.losses.size(); i++) {
        std::map<int, int> bysource; // by the firing enemy's column
        for (size_t j = i; j < f.losses.size() && f.losses[j].frame < f.losses[i].frame + 18; j++)
            bysource[f.losses[j].sourcex] += f.losses[j].hits;
        std::vector<int> n;
        for (const auto& [x, hits] : bysource)
            n.push_back(hits);
        std::sort(n.rbegin(), n.rend());
        const int two = n[0] + (n.size() > 1 ? n[1] : 0);
        if (two > worst.hits)
            worst = {two, f.seed, f.losses[i].frame, (f.losses[i].shipx + 8) / 16};
    }
    return worst;
}

std::vector<flight> retry(skill who, unsigned seed, int maxtries, int park)
{
    std::vector<flight> tries;
    learnermemory memory;
    for (int k = 0; k < maxtries; k++) {
        const unsigned gameseed = k == 0 ? 0 : mix(seed * 7919u + unsigned(k)) | 1u;
        flight f = fly(who, seed, 12000, park, &memory, gameseed);
        f.attempt = k + 1;
        if (who == skill::learner) memory.learn(f);
        const bool finished = f.finished;
        tries.push_back(std::move(f));
        if (finished) break;
    }
    return tries;
}

std::string flightscript(const flight& f)
{
    // The play's first frame is shown at tick 550 after this opening; a key
    // the player changes after frame k is scripted for tick 550 + k, when
    // the play's next frame reads it.
    constexpr int firstframe = 550;
    std::string s;
    s += "# A flight through the whole level at the default options, flown by the good\n";
    s += "# automatic player (tests/level, seed " + std::to_string(f.seed) +
         "); replay it with --seed " + std::to_string(f.seed) + ".\n";
    s += "# The intro ends, the menu opens from the keyboard, PLAY, Start the game.\n";
    s += "@450 press esc\n@510 press f10\n@520 press right\n@540 press down\n@550 press enter\n";
    int last = firstframe;
    for (const keychange& k : f.keys) {
        last = firstframe + k.frame;
        s += "@" + std::to_string(last) + (k.down ? " down " : " up ") + k.key + "\n";
    }
    // Every key let go, then Esc ends the play and QUIT the game.
    const int end = std::max(last, firstframe + f.frames) + 1;
    for (const char* key : {"up", "down", "left", "right", "ctrl", "alt"}) {
        bool down = false;
        for (const keychange& k : f.keys)
            if (std::strcmp(k.key, key) == 0) down = k.down;
        if (down) s += "@" + std::to_string(end) + " up " + key + "\n";
    }
    s += "# The view stands at the world's right end: Esc ends the play, then QUIT.\n";
    s += "@" + std::to_string(end + 1) + " press esc\n";
    s += "@" + std::to_string(end + 71) + " press f10\n";
    s += "@" + std::to_string(end + 76) + " press down\n";
    s += "@" + std::to_string(end + 81) + " press enter\n";
    return s;
}
