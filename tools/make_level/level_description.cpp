/*
 * Reads the text description of a level into a LevelDescription and turns that into the text of an
 * environment file. One Reader takes the description line by line, splits each into words and lets
 * the first word choose the parser that fills a record or setting in the output. Included files
 * pass through the same Reader, so all of them add to one output and one list of waypoint names
 * still to be looked up. Those names are resolved only after the last line, then Finish checks the
 * whole and ComposeLevelSections runs on the result. The first failure leaves a "file:line:
 * reason" message and ends the reading.
 */
#include "make_level/level_description.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "make_dynamics/description_words.h"
#include "world/shrubbery/shrubbery_section.h"
#include "world/environment/env_file.h"
#include "world/sky/sky_section.h"
#include "make_level/level_sections.h"
#include "world/effects/particle_types.h"

namespace {

namespace fs = std::filesystem;

// The position of a word is its section id, used both to find the id of a "section" line and to
// give the word back in LevelSectionWord. A new id needs its word at the same position, since an
// entry left out would be a null pointer that the comparison in Text cannot take.
const char* const kSectionWords[ENVSECTION_COUNT] = {"lights",  "sounds",    "waypoints", "routemarkers",
                                                      "regions", "switches",  "sky",       "glass",
                                                      "emitters", "shrubbery", "tracers",   "cameras"};

// Holds one current line as words_ with the cursor at_, and the parsers below consume it from left
// to right. A parser that returns false has already put its message into the error string, so
// callers just pass the false on. The output and error pointers are borrowed and must outlive the
// reader.
class Reader {
 public:
  Reader(LevelDescription* out, std::string* error) : out_(out), error_(error) {}

  bool File(const std::string& path, int depth) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path, 0, "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return Text(text.str(), path, fs::path(path).parent_path().string(), depth);
  }

  // The main description has depth 0 and each include adds one, so depth 16 is still read and 17
  // fails, which ends a file that includes itself. The lines are collected first because a block
  // has to look ahead and then move the loop index past its end.
  bool Text(const std::string& text, const std::string& name, const std::string& folder, int depth) {
    if (depth > 16) return Fail(name, 0, "includes nest deeper than 16 (an include loop?)");
    out_->SourceFiles.push_back(name);
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
      // getline takes off only the line feed. Dropping the carriage return as well makes both
      // kinds of line end read alike.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int lineNo = static_cast<int>(i) + 1;
      words_ = SplitDescriptionLine(lines[i]);
      // The cursor, file and line must be set before any parser runs, since Word reads from the
      // cursor and the short form of Fail names this file and line.
      at_ = 0;
      file_ = name;
      line_ = lineNo;
      if (words_.empty()) continue;
      const std::string command = words_[at_++];
      if (command == "section" || command == "file") {
        const bool isSection = command == "section";
        std::string which;
        if (!Word(&which)) return false;
        int id = -1;
        if (isSection) {
          for (int k = 0; k < ENVSECTION_COUNT; ++k)
            if (which == kSectionWords[k]) id = k;
          if (id < 0) return Fail(name, lineNo, "unknown section \"" + which + "\"");
        }
        const std::string endWord = isSection ? "endsection" : "endfile";
        std::string body;
        // The lines of a block are copied unparsed, so they may hold words that would otherwise be
        // commands. Only a line whose single word is the matching end word closes it; "endsection"
        // inside a "file" block is plain content.
        std::size_t j = i + 1;
        for (; j < lines.size(); ++j) {
          const std::vector<std::string> w = SplitDescriptionLine(lines[j]);
          if (w.size() == 1 && w[0] == endWord) break;
          // The copied text always gets carriage return and line feed, whichever line end the
          // description itself uses.
          body += lines[j] + "\r\n";
        }
        // The message names the line that opened the block, not the end of the file where the
        // search ran out.
        if (j == lines.size()) return Fail(name, lineNo, command + " without " + endWord);
        // Leaves the index on the end line, and the loop's own step moves past it: a block opened
        // at index 4 and closed at 7 goes on at 8.
        i = j;
        // Several blocks for one section are joined in reading order, while each "file" block
        // becomes an entry of its own.
        if (isSection)
          out_->Env.sections[id] += body;
        else
          out_->Files.push_back({which, body});
        continue;
      }
      if (!Command(command, folder, depth)) return false;
      // A parser must use up its line, so a stray word is an error and not silently dropped. After
      // an include this works only because Command has put the including line's words and cursor
      // back.
      if (at_ < words_.size()) return Fail(name, lineNo, "unexpected word \"" + words_[at_] + "\"");
    }
    return true;
  }

 private:
  // Always returns false, so that a parser can report and leave in one statement, or stand it
  // behind "||" after a failed conversion.
  bool Fail(const std::string& file, int line, const std::string& what) {
    *error_ = file + ":" + std::to_string(line) + ": " + what;
    return false;
  }
  bool Fail(const std::string& what) { return Fail(file_, line_, what); }

  bool Word(std::string* w) {
    if (at_ >= words_.size()) return Fail("a word is missing");
    *w = words_[at_++];
    return true;
  }
  bool Number(float* v) {
    std::string w;
    if (!Word(&w)) return false;
    return ParseDescriptionNumber(w, v) || Fail("\"" + w + "\" is not a number");
  }
  bool Integer(int* v) {
    std::string w;
    if (!Word(&w)) return false;
    return ParseDescriptionInteger(w, v) || Fail("\"" + w + "\" is not a whole number");
  }
  // Base 0 lets the word be decimal, hexadecimal with 0x, or octal with a leading 0: "0x10" gives
  // 16 and "010" gives 8. The end pointer must reach the end of the word, so "12z" is refused, as
  // is a word with no digits.
  bool Flags(std::uint32_t* v) {
    std::string w;
    if (!Word(&w)) return false;
    char* end = nullptr;
    *v = static_cast<std::uint32_t>(std::strtoul(w.c_str(), &end, 0));
    if (end == w.c_str() || *end != '\0') return Fail("\"" + w + "\" is not a whole number");
    return true;
  }
  // Stops at the first component that fails, so the message is about that one. Components read
  // before it are already stored, which does no harm as the failure ends the reading.
  bool Vector(CVector3* v) { return Number(&v->x) && Number(&v->y) && Number(&v->z); }
  bool More() const { return at_ < words_.size(); }
  // Has no bounds check of its own: call it only after More() has returned true.
  std::string Next() { return words_[at_++]; }

  // Called with the cursor on the first word after the command. The folder is that of the file
  // being read, and relative paths are joined to it.
  bool Command(const std::string& command, const std::string& folder, int depth) {
    // These single values are overwritten when given again, as is "loadlist" below. The commands
    // that make records append instead.
    if (command == "level") return Word(&out_->Name);
    if (command == "caption") return Word(&out_->Env.caption);
    if (command == "objects" || command == "include") {
      std::string file;
      if (!Word(&file)) return false;
      // An absolute path replaces the folder when joined. The normal form is worked out from the
      // text alone, without touching the disk: "levels/demo" and "../common/a.txt" give
      // "levels/common/a.txt".
      const std::string path = (fs::path(folder) / file).lexically_normal().string();
      if (command == "objects") {
        out_->ObjectFiles.push_back(path);
        return true;
      }
      // The nested reading overwrites the words, cursor, file and line, so the including line's
      // state is kept and put back. Without that, Text would test the included file's last line
      // for leftover words and later messages could name the wrong place. After a failure nothing
      // is restored, as the message is already written.
      const std::vector<std::string> words = words_;
      const std::size_t at = at_;
      const std::string name = file_;
      const int line = line_;
      if (!File(path, depth + 1)) return false;
      words_ = words;
      at_ = at;
      file_ = name;
      line_ = line;
      return true;
    }
    if (command == "instance") return Instance();
    if (command == "portal") return Portal();
    if (command == "gameobject") return GameObject();
    if (command == "waypoint") return Waypoint();
    if (command == "shrub") return ShrubLine();
    if (command == "sky") return Sky();
    if (command == "skylayer") return SkyLayer();
    if (command == "skycolour") return SkyColour();
    if (command == "pane") return Pane();
    if (command == "region") return Region();
    if (command == "switchtype") return SwitchType();
    if (command == "switch") return Switch();
    if (command == "emitter") return Emitter();
    if (command == "envsound") return EnvSound();
    if (command == "tracer") {
      CVector3 p{};
      std::string at;
      if (!Word(&at)) return false;
      if (at != "at") return Fail("a tracer is \"tracer at x y z\"");
      if (!Vector(&p)) return false;
      out_->Tracers.push_back(p);
      return true;
    }
    // The four numbers are x and z of two points, with y left at 0. Each door adds two
    // neighbouring entries: "routedoor 1 2 3 4" adds (1, 0, 2) and (3, 0, 4), so the list has to
    // be read in pairs.
    if (command == "routedoor") {
      CVector3 a{}, b{};
      if (!Number(&a.x) || !Number(&a.z) || !Number(&b.x) || !Number(&b.z)) return false;
      out_->RouteDoors.push_back(a);
      out_->RouteDoors.push_back(b);
      return true;
    }
    if (command == "dynamics") {
      std::string file;
      if (!Word(&file)) return false;
      out_->DynamicsFiles.push_back((fs::path(folder) / file).lexically_normal().string());
      return true;
    }
    if (command == "needs") {
      std::string object;
      if (!Word(&object)) return false;
      out_->NeededObjects.push_back(object);
      return true;
    }
    if (command == "anims") {
      std::string file, in, from;
      if (!Word(&file)) return false;
      // The usage message replaces the shorter one Word may have left. Without "in" the second
      // word of the entry stays empty; when given, it is stored as written and not joined to the
      // description's folder as the table's path is.
      if (More() && (!Word(&in) || in != "in" || !Word(&from))) return Fail("anims <alias table> [in <folder>]");
      out_->AnimAliasFiles.push_back({(fs::path(folder) / file).lexically_normal().string(), from});
      return true;
    }
    if (command == "loadlist") return Word(&out_->LoadList);
    return Fail("unknown command \"" + command + "\"");
  }

  // The name and object come first and the options follow in any order. An option not given keeps
  // the default of the record. The record is appended only when the whole line has been read, so a
  // failed line adds none.
  bool Instance() {
    EnvFileInstanceSource s;
    if (!Word(&s.name) || !Word(&s.object)) return false;
    while (More()) {
      const std::string o = Next();
      bool ok = true;
      if (o == "parent") ok = Word(&s.parent);
      else if (o == "at") ok = Vector(&s.position);
      else if (o == "rotate") ok = Vector(&s.rotation);
      else if (o == "scale") ok = Vector(&s.scale);
      else if (o == "kind") ok = Integer(&s.loadKind);
      else if (o == "flags") ok = Flags(&s.flags);
      else if (o == "id") ok = Integer(&s.id);
      else if (o == "texture") ok = Word(&s.texture);
      else if (o == "garden") ok = Integer(&s.garden);
      else if (o == "damage") {
        // strength, kind, debris object ("-" none), two values, a byte value, two ints
        s.flags |= 0x400000;
        // The values go by position, so all eight must be there. The flag bit above is added to
        // the flags word with "or", which keeps bits set earlier on the line.
        ok = Number(&s.damageStrength) && Integer(&s.damageKind) && Word(&s.damageDebris) &&
             Number(&s.damageValues[0]) && Number(&s.damageValues[1]) && Integer(&s.damageInts[0]) &&
             Integer(&s.damageInts[1]) && Integer(&s.damageInts[2]);
        // The dash holds the place of the debris object in the fixed order of values, and is
        // stored as an empty name.
        if (s.damageDebris == "-") s.damageDebris.clear();
      }
      else if (o == "small") ok = Integer(&s.smallValues[0]) && Integer(&s.smallValues[1]);
      else if (o == "anim") {
        // "anim" and "vanim" fill the same two fields, so when a line has both the later one
        // stands.
        s.keyword = "ANMI";
        ok = Word(&s.trailing);
      } else if (o == "vanim") {
        s.keyword = "VAMI";
        float speed = 0.0f;
        ok = Number(&speed);
        // The speed is parsed first, so a bad number is caught here, and then written back with
        // six decimals: "0.5" becomes "0.500000".
        s.trailing = std::to_string(speed);
      } else if (o == "lights") {
        int n = 0;
        ok = Integer(&n);
        // The count comes before the numbers: "lights 2 5 9" adds 5 and 9. The loop ends at the
        // first bad number, and a second "lights" adds to the list.
        for (int k = 0; ok && k < n; ++k) {
          int light = 0;
          ok = Integer(&light);
          s.lights.push_back(light);
        }
      } else {
        return Fail("unknown instance option \"" + o + "\"");
      }
      if (!ok) return false;
    }
    out_->Env.instances.push_back(s);
    return true;
  }

  // Needs the name, owner and target first and a "points" option somewhere after them. The plane
  // is always worked out from the points, the sphere only when the line does not give one.
  bool Portal() {
    EnvFilePortalSource s;
    if (!Word(&s.name) || !Word(&s.owner) || !Word(&s.target)) return false;
    bool hasSphere = false;
    while (More()) {
      const std::string o = Next();
      bool ok = true;
      if (o == "number") ok = Integer(&s.number);
      else if (o == "sphere") {
        ok = Vector(&s.sphereCentre) && Number(&s.sphereRadius);
        hasSphere = true;
      } else if (o == "limited") s.distanceLimited = 1;
      else if (o == "noexpand") s.expand = 0;
      else if (o == "points") {
        int n = 0;
        ok = Integer(&n);
        // The limits apply to the count of one "points" option and are tested before any point is
        // read.
        if (ok && (n < 3 || n > 32)) return Fail("a portal has 3 to 32 points");
        for (int k = 0; ok && k < n; ++k) {
          CVector3 p{};
          ok = Vector(&p);
          s.points.push_back(p);
        }
      } else {
        return Fail("unknown portal option \"" + o + "\"");
      }
      if (!ok) return false;
    }
    // Catches a line without a "points" option, and guarantees the three points that the plane
    // below indexes.
    if (s.points.size() < 3) return Fail("a portal needs its points");
    // Plane through the first three points: n = (b - a) x (c - a), normalised; d = -n.a.
    const CVector3& a = s.points[0];
    const CVector3& b = s.points[1];
    const CVector3& c = s.points[2];
    // Only the first three points set the plane; the others are not tested against it. Their order
    // decides which way the normal faces: (0,0,5), (1,0,5), (1,1,5) give u = (1,0,0), v = (1,1,0),
    // so n = (0,0,1) and d = -5. Given in reverse order they would give (0,0,-1) and d = 5.
    const CVector3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
    CVector3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Points on one line, or two that coincide, give a zero cross product, which has no direction
    // and would divide by zero below.
    if (length <= 0.0f) return Fail("a portal's first three points lie on a line");
    n = {n.x / length, n.y / length, n.z / length};
    s.plane[0] = n.x;
    s.plane[1] = n.y;
    s.plane[2] = n.z;
    s.plane[3] = -(n.x * a.x + n.y * a.y + n.z * a.z);
    if (!hasSphere) {
      // The portal's own centre and the farthest point.
      CVector3 centre{};
      for (const CVector3& p : s.points) centre = {centre.x + p.x, centre.y + p.y, centre.z + p.z};
      // The centre is the mean of the points and the radius reaches the farthest, so the sphere
      // holds them all. A square with corners at 0 and 200 on two axes has its centre at (100,
      // 100) and a radius of about 141.4.
      const float k = 1.0f / static_cast<float>(s.points.size());
      centre = {centre.x * k, centre.y * k, centre.z * k};
      float r = 0.0f;
      for (const CVector3& p : s.points)
        r = std::max(r, std::sqrt((p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y) +
                                  (p.z - centre.z) * (p.z - centre.z)));
      s.sphereCentre = centre;
      s.sphereRadius = r;
    }
    out_->Env.portals.push_back(s);
    return true;
  }

  // Only the name is required. Options may come in any order, and what the line leaves out keeps
  // the record's defaults.
  bool GameObject() {
    EnvFileObjectSource s;
    if (!Word(&s.name)) return false;
    while (More()) {
      const std::string o = Next();
      bool ok = true;
      if (o == "parent") ok = Word(&s.parent);
      else if (o == "at") ok = Vector(&s.position);
      else if (o == "rotate") ok = Vector(&s.rotation);
      else if (o == "side") ok = Integer(&s.side);
      else if (o == "id") ok = Integer(&s.id);
      else if (o == "stats") {
        std::string stats;
        ok = Word(&stats);
        // The quotation marks become part of the stored name: the word soldier is kept as
        // "soldier" with its quotes.
        s.statsName = "\"" + stats + "\"";
      } else if (o == "table") ok = Integer(&s.statsTable);
      else if (o == "value") ok = Integer(&s.value);
      else if (o == "squad") ok = Integer(&s.secondByte);
      else if (o == "waypoint") ok = WaypointRef(&s.furtherId, true, out_->Env.objects.size());
      else if (o == "stance") ok = Integer(&s.modes[1]);
      else if (o == "alertness") ok = Integer(&s.modes[0]);
      else if (o == "flags") ok = Flags(&s.flags);
      else if (o == "inactive") s.startsActive = 0;
      else if (o == "texture") ok = Word(&s.texture);
      else if (o == "lights") {
        // Its own lights in place of the ground's.
        int n = 0;
        ok = Integer(&n);
        // The list is cleared first, so a second "lights" replaces the first, unlike the one of an
        // instance. "lights 0" leaves the object with no lights listed and the ground's still
        // turned off.
        s.takesGroundLights = 0;
        s.lights.clear();
        for (int k = 0; ok && k < n; ++k) {
          int light = 0;
          ok = Integer(&light);
          s.lights.push_back(light);
        }
      } else if (o == "crew") {
        // A soldier boarding the vehicle when it is made, by game-object id.
        int id = 0;
        // The id is read as a number and then turned back into text, because the link holds a
        // name. Each "crew" on the line adds one more link.
        ok = Integer(&id);
        EnvFileStatsLinkSource link;
        link.name = std::to_string(id);
        s.statsLinks.push_back(link);
      } else if (o == "attach") {
        EnvFileAttachmentSource a;
        ok = Word(&a.connector) && Word(&a.object);
        s.attachments.push_back(a);
      } else {
        return Fail("unknown game-object option \"" + o + "\"");
      }
      if (!ok) return false;
    }
    // The "waypoint" option passed the size of this list to WaypointRef as the index of this
    // record. That holds only while nothing else is appended between parsing the option and this
    // push.
    out_->Env.objects.push_back(s);
    return true;
  }

  // A waypoint's index is its place in reading order over all included files, so adding a line in
  // the middle shifts the numbers that references by index rely on; references by name follow
  // along.
  bool Waypoint() {
    EnvFileWaypointSource s;
    bool hasLook = false;
    if (!Word(&s.name)) return false;
    while (More()) {
      const std::string o = Next();
      bool ok = true;
      if (o == "at") ok = Vector(&s.position);
      else if (o == "look") {
        ok = Vector(&s.lookPoint);
        hasLook = true;
      } else if (o == "tag") ok = Integer(&s.tag);
      else if (o == "next") ok = WaypointRef(&s.next, false, out_->Env.waypoints.size());
      else return Fail("unknown waypoint option \"" + o + "\"");
      if (!ok) return false;
    }
    // Decided after all the options, so the default is the final position even when "at" is the
    // last word group of the line.
    if (!hasLook) s.lookPoint = s.position;
    out_->Env.waypoints.push_back(s);
    return true;
  }

  bool ShrubLine() {
    int garden = 0;
    std::string object;
    if (!Integer(&garden) || !Word(&object)) return false;
    // The garden number is used as an index, so it may not be negative, and the upper limit keeps
    // a mistyped number from growing the list without bound.
    if (garden < 0 || garden > 1000) return Fail("a garden number lies in 0..1000");
    ShrubFileRecord r;
    // A shrub without a "size" option has the scale 1.
    r.Size = 1.0f;
    bool placed = false;
    while (More()) {
      const std::string o = Next();
      bool ok = true;
      if (o == "at") {
        ok = Vector(&r.Position);
        placed = true;
      } else if (o == "rotate") {
        CVector3 angles{};
        ok = Vector(&angles);
        r.AngleX = angles.x;
        r.AngleY = angles.y;
        r.AngleZ = angles.z;
      } else if (o == "size") ok = Number(&r.Size);
      else if (o == "still") r.Flags &= ~kShrubSways;
      else if (o == "lit") r.Flags |= kShrubAlternativeState;
      else return Fail("unknown shrub option \"" + o + "\"");
      if (!ok) return false;
    }
    if (!placed) return Fail("a shrub needs its position (at x y z)");
    ShrubberySectionData& s = out_->Shrubbery;
    r.TemplateIndex = s.AddTemplate(object);
    // Gardens may be named in any order. With one garden present, number 3 grows the list to four
    // and leaves 1 and 2 empty; gardens already there keep their shrubs.
    if (s.Gardens.size() <= static_cast<std::size_t>(garden)) s.Gardens.resize(static_cast<std::size_t>(garden) + 1);
    s.Gardens[static_cast<std::size_t>(garden)].push_back(r);
    return true;
  }

  // The first sky line starts from the default sky.
  SkySettings& TheSky() {
    // The defaults are laid down just once, so later sky lines, from included files too, refine
    // the same settings. The mark set here also makes Finish refuse a separate sky section and
    // LevelEnvironmentText write this sky.
    if (!out_->SkyGiven) out_->Sky = DefaultSkySettings();
    out_->SkyGiven = true;
    return out_->Sky;
  }

  bool Sky() {
    SkySettings& sky = TheSky();
    while (More()) {
      const std::string o = Next();
      bool ok = true;
      if (o == "fog") ok = Number(&sky.FogStart) && Number(&sky.FogStop);
      else if (o == "farfog") ok = Number(&sky.FarFogStart) && Number(&sky.FarFogStop);
      else if (o == "time") {
        ok = Number(&sky.TimeOfDay);
        // Written as a negated range so that a value that is not a number fails as well. 0 is
        // allowed and 24 is not, being 0 again.
        if (ok && !(sky.TimeOfDay >= 0.0f && sky.TimeOfDay < 24.0f)) return Fail("a time of day lies in 0 to 24");
      } else return Fail("unknown sky option \"" + o + "\"");
      if (!ok) return false;
    }
    return true;
  }

  bool SkyLayer() {
    SkySettings& sky = TheSky();
    int index = 0;
    if (!Integer(&index)) return false;
    // Must come before the index picks a layer from the array.
    if (index != 0 && index != 1) return Fail("the sky has layers 0 and 1");
    SkyLayerSettings& layer = sky.Layers[index];
    while (More()) {
      const std::string o = Next();
      bool ok = true;
      if (o == "texture") ok = Word(&layer.TextureName);
      else if (o == "tile") ok = Number(&layer.TileFactor);
      else if (o == "fixedy") layer.FixedY = 1;
      else if (o == "speed") ok = Number(&layer.Speed[0]) && Number(&layer.Speed[1]) && Number(&layer.Speed[2]);
      else if (o == "curvature") ok = Number(&layer.Curvature);
      else if (o == "height") ok = Number(&layer.Height);
      else return Fail("unknown sky layer option \"" + o + "\"");
      if (!ok) return false;
    }
    return true;
  }

  bool SkyColour() {
    // The order of these words is the first index into the sky's colour table, so it has to follow
    // the order of the groups there.
    static const char* const kGroups[SKYCOLOUR_GROUPS] = {"sunambient", "sundiffuse", "fog", "flare",
                                                          "east",       "sky",        "west"};
    SkySettings& sky = TheSky();
    std::string group;
    int hour = 0;
    if (!Word(&group) || !Integer(&hour)) return false;
    int g = 0;
    while (g < SKYCOLOUR_GROUPS && group != kGroups[g]) ++g;
    if (g == SKYCOLOUR_GROUPS) return Fail("unknown sky colour \"" + group + "\"");
    // Only multiples of six pass, so that the division below gives the column exactly: 0, 6, 12
    // and 18 become 0, 1, 2 and 3.
    if (hour < 0 || hour > 18 || hour % 6 != 0) return Fail("sky colour keys stand at 0, 6, 12 and 18 hours");
    CColour& c = sky.Colours[g][hour / 6];
    return Number(&c.r) && Number(&c.g) && Number(&c.b) && Number(&c.a);
  }

  // A pane has no name and consists of options alone, of which only "points" is required.
  bool Pane() {
    LevelPaneSource s;
    while (More()) {
      const std::string o = Next();
      bool ok = true;
      if (o == "thickness") ok = Number(&s.thickness);
      else if (o == "colour")
        ok = Number(&s.colour[0]) && Number(&s.colour[1]) && Number(&s.colour[2]) && Number(&s.colour[3]);
      else if (o == "material")
        ok = Number(&s.material[0]) && Number(&s.material[1]) && Number(&s.material[2]) && Number(&s.power);
      else if (o == "splits") ok = Integer(&s.splits[0]) && Integer(&s.splits[1]);
      else if (o == "floors") ok = Number(&s.floors[0]) && Number(&s.floors[1]);
      else if (o == "push") ok = Number(&s.push[0]) && Number(&s.push[1]);
      else if (o == "reflect") {
        ok = Number(&s.reflectAmount) && Word(&s.reflectTexture);
        // The texture word has to be present because values go by position; a dash stands for
        // none.
        if (s.reflectTexture == "-") s.reflectTexture.clear();
      } else if (o == "effects") {
        int n = 0;
        ok = Integer(&n);
        if (ok && (n < 0 || n > 8)) return Fail("a pane has 0 to 8 effects");
        for (int k = 0; ok && k < n; ++k) {
          int light = 0;
          ok = Integer(&light);
          s.effects.push_back(light);
        }
      } else if (o == "points") {
        int n = 0;
        ok = Integer(&n);
        if (ok && (n < 3 || n > 32)) return Fail("a pane has 3 to 32 points");
        for (int k = 0; ok && k < n; ++k) {
          CVector3 p{};
          ok = Vector(&p);
          s.points.push_back(p);
        }
      } else {
        return Fail("unknown pane option \"" + o + "\"");
      }
      if (!ok) return false;
    }
    // A "points" option holds at least three, so an empty list means that the option was not
    // given.
    if (s.points.empty()) return Fail("a pane needs its points");
    // Counted over the whole description with its includes; the seventeenth pane fails on its own
    // line.
    if (out_->Panes.size() >= 16) return Fail("a level has at most 16 panes");
    out_->Panes.push_back(s);
    return true;
  }

  // The shape comes before the options because it decides which are known: "radius" on a box, or
  // "from", "to" and "rotate" on a sphere, are reported as unknown options.
  bool Region() {
    LevelRegionSource r;
    std::string shape;
    if (!Word(&r.Name) || !Word(&shape)) return false;
    if (shape == "box") r.Type = 0;
    else if (shape == "sphere") r.Type = 1;
    else return Fail("a region is a box or a sphere");
    // These are set through the comma operator whether or not the number parsed, which is harmless
    // as a failed parse leaves the loop's function right after.
    bool hasFrom = false, hasTo = false, hasRadius = false;
    while (More()) {
      const std::string o = Next();
      bool ok = true;
      if (o == "at") ok = Vector(&r.Position);
      else if (o == "rotate" && r.Type == 0) ok = Vector(&r.Rotation);
      else if (o == "from" && r.Type == 0) ok = Vector(&r.Min), hasFrom = true;
      else if (o == "to" && r.Type == 0) ok = Vector(&r.Max), hasTo = true;
      else if (o == "radius" && r.Type == 1) ok = Number(&r.Radius), hasRadius = true;
      else return Fail("unknown region option \"" + o + "\"");
      if (!ok) return false;
    }
    if (r.Type == 0 && !(hasFrom && hasTo)) return Fail("a box region needs \"from\" and \"to\"");
    if (r.Type == 1 && !hasRadius) return Fail("a sphere region needs its radius");
    out_->Regions.push_back(r);
    return true;
  }

  bool SwitchType() {
    LevelSwitchTypeSource t;
    if (!Word(&t.Name) || !Word(&t.FirstModel) || !Word(&t.SecondModel)) return false;
    bool hasTime = false;
    while (More()) {
      const std::string o = Next();
      bool ok = true;
      if (o == "move") ok = Vector(&t.PositionOffset);
      else if (o == "turn") ok = Vector(&t.RotationOffset);
      else if (o == "time") ok = Number(&t.TravelTime), hasTime = true;
      else return Fail("unknown switch type option \"" + o + "\"");
      if (!ok) return false;
    }
    if (!hasTime) return Fail("a switch type needs its travel time");
    // The negated test also refuses a value that is not a number. A time of 0 is allowed.
    if (!(t.TravelTime >= 0.0f)) return Fail("a travel time is 0 or more");
    out_->SwitchTypes.push_back(t);
    return true;
  }

  // Parent, type and region are stored as names and only tested for being given, so a switch may
  // stand before the lines that define them.
  bool Switch() {
    LevelSwitchSource w;
    if (!Word(&w.Name)) return false;
    while (More()) {
      const std::string o = Next();
      bool ok = true;
      if (o == "parent") ok = Word(&w.Parent);
      else if (o == "at") ok = Vector(&w.Position);
      else if (o == "rotate") ok = Vector(&w.Rotation);
      else if (o == "type") ok = Word(&w.Type);
      else if (o == "region") ok = Word(&w.Region);
      else if (o == "links") ok = Integer(&w.Links[0]) && Integer(&w.Links[1]);
      else if (o == "value") ok = Integer(&w.LinkValue);
      else return Fail("unknown switch option \"" + o + "\"");
      if (!ok) return false;
    }
    if (w.Parent.empty() || w.Type.empty() || w.Region.empty())
      return Fail("a switch needs its parent, type and region");
    out_->Switches.push_back(w);
    return true;
  }

  bool Emitter() {
    ParticleEmitter e;
    // An emitter runs unless told otherwise. The options add their own bits, and "stopped" changes
    // just the running and taken bits, so it may stand anywhere on the line.
    e.Flags = PEF_RUNNING;
    bool hasType = false, hasAt = false;
    while (More()) {
      const std::string o = Next();
      bool ok = true;
      if (o == "type") ok = Integer(&e.Type), hasType = true;
      else if (o == "at") ok = Vector(&e.Position), hasAt = true;
      else if (o == "velocity") {
        std::string to;
        ok = Vector(&e.MinVelocity) && Word(&to);
        // The word "to" between the two vectors separates the lowest from the highest velocity and
        // catches a miscounted number early.
        if (ok && to != "to") return Fail("a velocity is \"velocity x y z to x y z\"");
        ok = ok && Vector(&e.MaxVelocity);
      } else if (o == "size") ok = Number(&e.Size);
      else if (o == "grow") {
        ok = Number(&e.MinTargetSize) && Number(&e.MaxTargetSize);
        e.Flags |= PEF_TARGET_SIZE;
      } else if (o == "rate") ok = Number(&e.SizeRate);
      else if (o == "life") ok = Number(&e.MinLifetime) && Number(&e.MaxLifetime);
      else if (o == "delay") ok = Number(&e.MinDelay) && Number(&e.MaxDelay);
      else if (o == "colour") {
        ok = Number(&e.Colour[0]) && Number(&e.Colour[1]) && Number(&e.Colour[2]) && Number(&e.Colour[3]);
        e.Flags |= PEF_COLOURED;
      } else if (o == "jitter") e.Flags |= PEF_COLOUR_JITTER;
      else if (o == "for") {
        ok = Number(&e.RunningTime);
        e.Flags |= PEF_LIMITED;
      } else if (o == "stopped") e.Flags = (e.Flags & ~PEF_RUNNING) | PEF_TAKEN;
      else return Fail("unknown emitter option \"" + o + "\"");
      if (!ok) return false;
    }
    if (!hasType || !hasAt) return Fail("an emitter needs its type and place");
    if (e.Type < 0 || e.Type >= kParticleTypeCount) return Fail("no particle type " + std::to_string(e.Type));
    // Tested after the loop, so it also covers the record's default delays when "delay" is not
    // given. Equal delays are allowed.
    if (!(e.MinDelay >= kEmitterMinDelay) || e.MaxDelay < e.MinDelay)
      return Fail("an emitter's delays are at least 0.2 s, the second not below the first");
    // Taken from the final lower delay, so this has to follow the options and the check.
    e.InitialCountdown = e.Countdown = e.MinDelay;
    out_->Emitters.push_back(e);
    return true;
  }

  bool EnvSound() {
    EnvironmentSound e;
    std::string name, sample;
    if (!Word(&name)) return false;
    while (More()) {
      const std::string o = Next();
      bool ok = true;
      if (o == "sample") ok = Word(&sample);
      else if (o == "at") ok = Vector(&e.position), e.flags |= 1;
      else if (o == "range") ok = Number(&e.range);
      else if (o == "volume") ok = Number(&e.volume);
      else if (o == "pitch") ok = Number(&e.pitch);
      else if (o == "level") ok = Number(&e.level);
      else if (o == "pause") ok = Integer(&e.minInterval) && Integer(&e.maxInterval);
      else if (o == "off") e.enabled = 0;
      else if (o == "text") {
        // "text" takes all the words left on the line, so it has to be the last option. They are
        // joined by single spaces, whatever spacing the line had.
        std::string text;
        while (More()) text += (text.empty() ? "" : " ") + Next();
        if (text.size() >= sizeof e.description) return Fail("an environment sound's text does not fit");
        std::snprintf(e.description, sizeof e.description, "%s", text.c_str());
      } else return Fail("unknown environment sound option \"" + o + "\"");
      if (!ok) return false;
    }
    if (sample.empty()) return Fail("an environment sound needs its sample");
    // The fields are fixed character arrays that need room for the closing zero, so an array of N
    // bytes takes N - 1 characters. Refusing longer words here means that the copies below cannot
    // cut anything off.
    if (name.size() >= sizeof e.name || sample.size() >= sizeof e.sampleFile)
      return Fail("an environment sound's name or sample does not fit");
    if (e.maxInterval < e.minInterval || e.minInterval < 0)
      return Fail("an environment sound's pause is \"pause <min ms> <max ms>\", the second not below the first");
    std::snprintf(e.name, sizeof e.name, "%s", name.c_str());
    std::snprintf(e.sampleFile, sizeof e.sampleFile, "%s", sample.c_str());
    out_->Sounds.push_back(e);
    return true;
  }

  // A waypoint named by a game object's "waypoint" or a waypoint's "next":
  // its index, or the name of a waypoint (given before or after), whose
  // index is put in once the whole description is read.
  bool WaypointRef(std::int32_t* v, bool object, std::size_t record) {
    std::string w;
    if (!Word(&w)) return false;
    int n = 0;
    // A number is taken as an index at once and not compared with the number of waypoints, which
    // is not yet known.
    if (ParseDescriptionInteger(w, &n)) {
      *v = n;
      return true;
    }
    // A name has to start with a letter or an underscore, so a mistyped number such as "3a" is
    // reported here and not later as an unknown waypoint.
    if (w.empty() || !(std::isalpha(static_cast<unsigned char>(w[0])) || w[0] == '_'))
      return Fail("\"" + w + "\" is neither a waypoint index nor a waypoint's name");
    // The place is kept as text now, because the file and line will have moved on by the time the
    // name is looked up. The record is kept as an index, since it is not in its list yet and the
    // list may move as it grows.
    namedWaypoints_.push_back({object, record, w, file_ + ":" + std::to_string(line_)});
    return true;
  }

 public:
  // Puts in the indices of waypoints named by name; false when a name names
  // no waypoint or more than one.
  bool ResolveWaypointNames() {
    for (const NamedWaypoint& ref : namedWaypoints_) {
      // Runs through all waypoints without stopping at the first match, so that duplicates are
      // found. Names that nothing refers to may repeat.
      int found = -1, count = 0;
      for (std::size_t i = 0; i < out_->Env.waypoints.size(); ++i)
        if (out_->Env.waypoints[i].name == ref.name) {
          found = static_cast<int>(i);
          ++count;
        }
      if (count != 1) {
        *error_ = ref.where + ": " + (count == 0 ? "no waypoint is named \"" : "more than one waypoint is named \"") +
                  ref.name + "\"";
        return false;
      }
      if (ref.object)
        out_->Env.objects[ref.record].furtherId = found;
      else
        out_->Env.waypoints[ref.record].next = found;
    }
    return true;
  }

 private:
  // One reference by name that waits for ResolveWaypointNames.
  struct NamedWaypoint {
    bool object;         // a game object's first waypoint, else a waypoint's next
    std::size_t record;  // the index of that record
    std::string name;
    std::string where;
  };
  std::vector<NamedWaypoint> namedWaypoints_;
  LevelDescription* out_;
  std::string* error_;
  std::vector<std::string> words_;
  // The index in words_ of the next word not yet taken.
  std::size_t at_ = 0;
  std::string file_;
  int line_ = 0;
};

}  // namespace

// An id out of range gives an empty string, not a null pointer. The text is static, so the caller
// does not free it.
const char* LevelSectionWord(EnvSectionId id) {
  return id >= 0 && id < ENVSECTION_COUNT ? kSectionWords[id] : "";
}

namespace {
// Checks that need the whole description, as the lines may come in any order and from several
// files. The messages therefore carry a name but no line.
bool Finish(const std::string& name, LevelDescription* out, std::string* error) {
  if (out->Name.empty()) {
    *error = name + ": no \"level\" line names the level";
    return false;
  }
  // Both forms would fill the same section, and LevelEnvironmentText would overwrite the written
  // one with the sky lines.
  if (out->SkyGiven && !out->Env.sections[ENVSECTION_SKY].empty()) {
    *error = name + ": the sky is given both by sky lines and by a sky section";
    return false;
  }
  return true;
}
}  // namespace

// The output is cleared first, so nothing of an earlier level remains; after a failure it may hold
// part of the new one. The order matters: names are resolved and the whole is checked before the
// sections are composed from it.
bool ReadLevelDescription(const std::string& path, LevelDescription* out, std::string* error) {
  *out = LevelDescription{};
  Reader reader(out, error);
  if (!reader.File(path, 0) || !reader.ResolveWaypointNames()) return false;
  return Finish(path, out, error) && ComposeLevelSections(out, error);
}

// Text in memory has no path of its own, so the caller gives the folder from which its includes
// and other files are found, and the name used in messages.
bool ReadLevelDescriptionText(const std::string& text, const std::string& name, const std::string& folder,
                              LevelDescription* out, std::string* error) {
  *out = LevelDescription{};
  Reader reader(out, error);
  if (!reader.Text(text, name, folder, 0) || !reader.ResolveWaypointNames()) return false;
  return Finish(name, out, error) && ComposeLevelSections(out, error);
}

// Works on a copy of the environment, so the level stays as it was and can be written again. Sky
// lines set the sky section, while shrub records are written only when the shrubbery section has
// no text yet.
std::string LevelEnvironmentText(const LevelDescription& level) {
  EnvFileSource env = level.Env;
  if (level.SkyGiven) env.sections[ENVSECTION_SKY] = WriteSkySection(level.Sky);
  // The shrubs given by "shrub" lines, through the engine's section writer.
  if (env.sections[ENVSECTION_SHRUBBERY].empty() && !level.Shrubbery.Gardens.empty())
    WriteShrubberySection(&env.sections[ENVSECTION_SHRUBBERY], level.Shrubbery, kEnvFileVersion);
  return EnvFileWrite(env);
}
