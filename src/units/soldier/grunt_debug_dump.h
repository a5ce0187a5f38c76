// A developer's read-out of one soldier's inner state: one of eight pages of
// text lines drawn beside the soldier (orders and alertness, identity,
// awareness, movement and animation, collision, weapon, transforms,
// multiplayer).  The developer keys switch the read-out on and step the page
// word; the render step's debug overlay draws it.  Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFont;
class CHLOGrunt;

inline constexpr int kGruntDebugPages = 8;
// The text starts here for the soldier the local view follows, lines
// 10 pixels apart; others' pages start where the point 200 above them
// falls on the screen.
inline constexpr int kGruntDebugLeft = 50;
inline constexpr int kGruntDebugTop = 50;
inline constexpr int kGruntDebugLineStep = 10;
// Soldiers this far from the active camera or further show nothing.
inline constexpr float kGruntDebugReach = 1000.0f;

// The page word (0 to 7; above 7 shows nothing) and the read-out switch.
extern std::uint32_t g_GruntDebugPage;
extern std::uint32_t g_GruntDebugShown;

// The lines of a page for the soldier, formatted; none for a page above 7.
std::vector<std::string> GruntDebugPageLines(CHLOGrunt* soldier, int page);
// Draws the selected page for the soldier with the font in opaque white;
// answers the number of lines drawn (0 when out of reach or off screen).
int GruntDebugDump(CHLOGrunt* soldier, CFont* font);
// The read-out of the frame: while it is switched on, every soldier's page
// (each soldier's own reach and screen tests decide).
void DrawGruntDebugPages(CFont* font);
