/*
 * Turns an object description with moving parts into the bytes of an object file, and hands plain
 * objects on to the ordinary writer. A skinned figure becomes one node per bone followed by one
 * skin node per texture and material pair; the first node carries the rest keys of them all, so
 * bone order, node index and key order must agree. Still shapes, flags and treads share a single
 * node whose mesh holds its triangles posed for each frame. Both ways grow one box over the points
 * they emit and set the bounds last, when that box is complete.
 */
#include "make_objects/animated_object_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

#include "foundation/byte_reader.h"
#include "make_objects/object_builder.h"
#include "make_objects/object_file_writer.h"
#include "make_objects/shape_builder.h"
#include "render/textures/material_list.h"
#include "render/textures/texture.h"
#include "scene/skin/skin.h"
#include "scene/vertex_anim/vertex_anim.h"
#include "world/environment/evo_writer.h"

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char may hold.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The id is computed from the values of the material, looked up the same way as in AddLists, so
// the id in the mesh and the entry in the node's list come from the same source.
std::int32_t MaterialIdOf(const ObjectDescription& description, const std::string& name) {
  const EvoMaterialSource m = ObjectMaterialSource(description, name);
  return static_cast<std::int32_t>(ComputeMaterialId(m.Diffuse, m.Specular, m.Power, m.Emissive));
}

// An empty name means no texture and gives id 0.
std::int32_t TextureIdOf(const std::string& name) {
  return name.empty() ? 0 : static_cast<std::int32_t>(ComputeTextureId(name.c_str()));
}

// Grows a box over a point; the first point sets it.
struct Box {
  // While this is false, Min and Max are only zeros and not a real point.
  bool Any = false;
  CVector3 Min{}, Max{};
  void Add(float x, float y, float z) {
    if (!Any) {
      Min = Max = {x, y, z};
      Any = true;
    }
    Min = {std::min(Min.x, x), std::min(Min.y, y), std::min(Min.z, z)};
    Max = {std::max(Max.x, x), std::max(Max.y, y), std::max(Max.z, z)};
  }
  // The centre of the box and half its diagonal: a box of 2 by 4 by 4 has half sides 1, 2 and 2,
  // so the radius is 3. The sphere encloses the box but need not be the tightest one round the
  // points.
  EnvSphere Sphere() const {
    const CVector3 c{(Min.x + Max.x) / 2, (Min.y + Max.y) / 2, (Min.z + Max.z) / 2};
    const float dx = Max.x - c.x, dy = Max.y - c.y, dz = Max.z - c.z;
    return {c, std::sqrt(dx * dx + dy * dy + dz * dz)};
  }
};

// The node's own bounds and its whole bounds are set alike, so the box passed in must already
// cover everything the node is to answer for.
void SetBounds(EvoNodeSource* node, const Box& box) {
  node->Bounds = EvoMakeBounds(box.Min, box.Max);
  node->Sphere = box.Sphere();
  node->WholeBounds = node->Bounds;
  node->WholeSphere = node->Sphere;
}

// The texture and material lists of a node that uses these.
void AddLists(EvoNodeSource* node, const ObjectDescription& description, const std::string& texture,
              const std::string& material) {
  if (!texture.empty() && std::find(node->Textures.begin(), node->Textures.end(), texture) == node->Textures.end())
    node->Textures.push_back(texture);
  const EvoMaterialSource m = ObjectMaterialSource(description, material);
  // Materials are compared as raw bytes, so the struct must hold plain values only; a string or
  // pointer member would break this test.
  const bool known = std::any_of(node->Materials.begin(), node->Materials.end(), [&](const EvoMaterialSource& x) {
    return std::memcmp(&x, &m, sizeof m) == 0;
  });
  if (!known) node->Materials.push_back(m);
}

EvoNodeSource NodeOf(const ObjectSource& object, const std::string& name, const std::string& parent,
                     std::int32_t type, std::int32_t index) {
  EvoNodeSource node;
  node.ObjectName = object.Name;
  node.NodeName = name;
  node.ParentName = parent;
  node.Type = type;
  node.NodeIndex = index;
  return node;
}

// A point of the figure turned about y as the engine's RotateY of that many
// degrees carries it (a row vector times the turn).
CVector3 TurnedAboutY(const CVector3& p, float degrees) {
  // The factor is pi / 180. With 90 degrees the point (1, 0, 0) goes to (0, 0, 1), and y never
  // changes. The root key's quaternion below has to describe the same turn.
  const float a = degrees * 0.0174532925f, c = std::cos(a), s = std::sin(a);
  return {p.x * c - p.z * s, p.y, p.x * s + p.z * c};
}

}  // namespace

// Adds each bone's offset to the place of its parent, giving positions in the object's space. A
// parent at y 10 and a child offset of 5 put the child at y 15. The results stand in the order of
// the bones, so a bone's index also finds its position.
std::vector<CVector3> BoneRestPositions(const ObjectSource& object) {
  std::vector<CVector3> out;
  for (const BoneSource& b : object.Bones) {
    CVector3 p = b.At;
    // Only bones already placed are searched, so a parent must come before its children. A bone
    // whose parent is not found, such as the root, keeps its offset as its position.
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (object.Bones[i].Name == b.Parent) {
        p = {out[i].x + b.At.x, out[i].y + b.At.y, out[i].z + b.At.z};
        break;
      }
    }
    out.push_back(p);
  }
  return out;
}

// Needs at least one bone, the first being the root. Builds the bone nodes and rest keys, then one
// skin per group, and finally the shared bounds.
bool WriteSkinnedObjectFile(const ObjectSource& object, const ObjectDescription& description,
                            std::vector<std::uint8_t>* bytes, std::string* error) {
  const std::vector<CVector3> rest = BoneRestPositions(object);
  // Names are compared as the description spells them, before upper-casing. An unknown name falls
  // back to bone 0, the root.
  auto boneIndex = [&object](const std::string& name) {
    for (std::size_t i = 0; i < object.Bones.size(); ++i)
      if (object.Bones[i].Name == name) return static_cast<std::uint16_t>(i);
    return static_cast<std::uint16_t>(0);
  };

  // Skins by texture and material, in first-use order.
  std::vector<std::pair<std::string, std::string>> groups;
  // A skin carries one texture id and one material id, so boxes that differ in either must go into
  // separate skins.
  for (const SkinBoxSource& box : object.SkinBoxes) {
    const auto key = std::make_pair(box.Box.Texture, box.Box.Material);
    if (std::find(groups.begin(), groups.end(), key) == groups.end()) groups.push_back(key);
  }

  const std::int32_t bones = static_cast<std::int32_t>(object.Bones.size());
  const std::string root = Upper(object.Bones[0].Name);
  std::vector<EvoNodeSource> nodes;
  Box whole;
  for (std::int32_t i = 0; i < bones; ++i) {
    const BoneSource& b = object.Bones[static_cast<std::size_t>(i)];
    // The node index is the bone's place in the list. The same number selects its rest key and is
    // what the skin vertices store as their bone.
    nodes.push_back(NodeOf(object, Upper(b.Name), i == 0 ? "ROOT" : Upper(b.Parent), kBuiltTypeTransformAnim, i));
    nodes.back().MeshKind = MESHKIND_PLAIN_ALT;  // a bone: no mesh of its own
  }
  // The rest keys of every node, by node index: bones at their offsets, skins where the root is.
  nodes[0].HasTransforms = true;
  // One key per node in node index order: with 10 bones and 2 groups, keys 0 to 9 are the bones
  // and keys 10 and 11 the skins. Changing the order of nodes or keys alone would give nodes the
  // wrong pose.
  for (std::int32_t i = 0; i < bones + static_cast<std::int32_t>(groups.size()); ++i) {
    Pose key{};
    key.translation = i < bones ? object.Bones[static_cast<std::size_t>(i)].At : CVector3{0, 0, 0};
    key.scale = {1, 1, 1};
    key.rotation = {0, 0, 0, 1};
    if (i == 0 && object.Turn != 0.0f) {
      // The whole figure turned about y: the root's rest key turns (the
      // bones below it and the skins bound to them follow; the skins'
      // positions in their bones' space stay as they are).
      const float half = object.Turn * 0.00872665f;  // degrees / 2 in radians
      // A quaternion holds the sine and cosine of half the angle: a turn of 90 degrees gives about
      // (0, 0.707, 0, 0.707).
      key.rotation = {0.0f, std::sin(half), 0.0f, std::cos(half)};
      // The root's offset is turned as well, so the figure turns about the object's origin and not
      // about the root bone.
      key.translation = TurnedAboutY(key.translation, object.Turn);
    }
    nodes[0].TransformKeys.push_back(key);
  }

  for (std::size_t g = 0; g < groups.size(); ++g) {
    SkinSource source;
    source.TextureId = TextureIdOf(groups[g].first);
    source.MaterialId = MaterialIdOf(description, groups[g].second);
    // Maps the bytes of a vertex, plus its two bones, to its index in this skin. Corners that
    // match in everything share one vertex; a different normal, colour or texture coordinate keeps
    // them apart.
    std::map<std::vector<std::uint8_t>, std::uint16_t> welded;
    for (const SkinBoxSource& box : object.SkinBoxes) {
      if (std::make_pair(box.Box.Texture, box.Box.Material) != groups[g]) continue;
      const std::uint16_t bone = boneIndex(box.Bone);
      const CVector3& at = rest[bone];
      ShapeSource shape = box.Box;
      // The box is given relative to its bone, so the bone's rest position moves it into the
      // object's space before the faces are built.
      shape.At = {at.x + box.Box.At.x, at.y + box.Box.At.y, at.z + box.Box.At.z};
      // The height of the box's base, by which the vertices to be blended are picked out below.
      const float bottom = shape.At.y;
      std::vector<ShapeFace> faces;
      BuildShapeFaces(shape, &faces);
      for (const ShapeFace& face : faces) {
        std::vector<std::uint16_t> corners;
        for (const RenderVertex& c : face.Corners) {
          std::vector<std::uint8_t> key(sizeof c + 2);
          std::memcpy(key.data(), &c, sizeof c);
          // Equal corners bound to different bones must not be joined, so both bones are part of
          // the key. Each index takes one byte and 255 stands for no blend, so the key can tell
          // bones apart only while their indices stay below 255.
          key[sizeof c] = static_cast<std::uint8_t>(bone);
          key[sizeof c + 1] = static_cast<std::uint8_t>(box.Blend.empty() ? 255 : boneIndex(box.Blend));
          auto it = welded.find(key);
          if (it == welded.end()) {
            // Positions in the bone's space: the rest pose has no rotation,
            // so p_bone = p_object - rest position of the bone.
            SkinInfluence first;
            first.Position = {c.x - at.x, c.y - at.y, c.z - at.z};
            first.Normal = {c.nx, c.ny, c.nz};
            first.Colour = c.Colour;
            first.U = c.u;
            first.V = c.v;
            first.Bone = bone;
            first.Weight = 1.0f;
            std::vector<SkinInfluence> list = {first};
            // Corners on the base follow both bones by half, which keeps the joint closed when it
            // bends. Each influence stores the same point in its own bone's space: for a corner at
            // y 12 with the bones at y 10 and 4, the local heights are 2 and 8, and both lead back
            // to 12 at rest.
            if (!box.Blend.empty() && std::fabs(c.y - bottom) < 1e-3f) {
              const std::uint16_t other = boneIndex(box.Blend);
              SkinInfluence second = first;
              second.Position = {c.x - rest[other].x, c.y - rest[other].y, c.z - rest[other].z};
              second.Bone = other;
              second.Weight = 0.5f;
              list[0].Weight = 0.5f;
              list.push_back(second);
            }
            // Tested before the vertex is added, so the skin never holds more than the limit.
            if (source.Vertices.size() >= static_cast<std::size_t>(kSkinMaxVertices)) {
              *error = object.Name + ": too many skinned vertices";
              return false;
            }
            it = welded.emplace(key, static_cast<std::uint16_t>(source.Vertices.size())).first;
            source.Vertices.push_back(list);
          }
          corners.push_back(it->second);
          // The box grows in the object's space before any turn; the turn is applied to it after
          // all skins are done.
          whole.Add(c.x, c.y, c.z);
        }
        // Cuts the face into a fan from its first corner: four corners give the triangles 0 1 2
        // and 0 2 3. This keeps the winding and relies on the face being convex.
        for (std::size_t k = 1; k + 1 < corners.size(); ++k)
          source.ListIndices.insert(source.ListIndices.end(), {corners[0], corners[k], corners[k + 1]});
      }
    }
    CSkin skin(nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!skin.Build(source)) {
      *error = object.Name + ": the skin cannot be built";
      return false;
    }
    ByteWriter chunk;
    skin.Write(chunk);
    // Skin nodes are numbered on from the bones, which matches the place of their rest keys, and
    // hang under the root so that its turn carries them.
    EvoNodeSource node = NodeOf(object, Upper(object.Name) + "_SKIN" + std::to_string(g), root,
                                kBuiltTypeTransformAnim, bones + static_cast<std::int32_t>(g));
    node.MeshKind = MESHKIND_SKINNED;
    // Lists the bone names with their indices, in the same numbering the vertices use for their
    // bones.
    for (std::int32_t i = 0; i < bones; ++i)
      node.NamedValues.push_back({Upper(object.Bones[static_cast<std::size_t>(i)].Name), static_cast<std::uint32_t>(i)});
    AddLists(&node, description, groups[g].first, groups[g].second);
    node.OtherMeshBody = chunk.Data();
    nodes.push_back(std::move(node));
  }
  // The vertices were measured unturned while the root key turns the figure, so the eight corners
  // of the box are turned and boxed again. The new box holds the whole figure but may be roomy: a
  // square from -1 to 1 turned by 45 degrees reaches about 1.414 each way.
  if (object.Turn != 0.0f && whole.Any) {
    Box turned;
    for (const float x : {whole.Min.x, whole.Max.x})
      for (const float z : {whole.Min.z, whole.Max.z})
        for (const float y : {whole.Min.y, whole.Max.y}) {
          const CVector3 p = TurnedAboutY(CVector3{x, y, z}, object.Turn);
          turned.Add(p.x, p.y, p.z);
        }
    whole = turned;
  }
  // Bones and skins all get the box of the whole figure, so this has to wait until the last skin
  // has been measured and the turn applied.
  for (EvoNodeSource& node : nodes) SetBounds(&node, whole);
  *bytes = EvoWriteFile(nodes);
  return true;
}

// Collects triangles from three sources, each with its base frame and its later poses, and builds
// one mesh from them. The object needs a first node, even one without shapes, and at least one
// frame, since the later poses are sized by frames - 1.
bool WriteVertexAnimObjectFile(const ObjectSource& object, const ObjectDescription& description,
                               std::vector<std::uint8_t>* bytes, std::string* error) {
  const int frames = object.Frames;
  std::vector<VertexAnimSourcePolygon> polygons;
  Box whole;
  // The base points are full vertices, while the later frames hold only positions and normals, so
  // colour and texture coordinates stay those of the base. The box takes in all frames; with the
  // base alone, a waving flag would leave its bounds.
  auto addTriangle = [&](const ShapeSource& shape, const std::vector<RenderVertex>& base,
                         const std::vector<std::vector<VertexAnimPose>>& later) {
    VertexAnimSourcePolygon p;
    p.TextureId = static_cast<std::uint32_t>(TextureIdOf(shape.Texture));
    p.MaterialId = static_cast<std::uint32_t>(MaterialIdOf(description, shape.Material));
    p.Points = base;
    p.FramePoints = later;
    for (const RenderVertex& v : base) whole.Add(v.x, v.y, v.z);
    for (const auto& frame : later)
      for (const VertexAnimPose& q : frame) whole.Add(q.Position.x, q.Position.y, q.Position.z);
    polygons.push_back(std::move(p));
  };

  // Shapes that stand still: every frame repeats the base frame.
  for (const ShapeSource& shape : object.Nodes[0].Shapes) {
    std::vector<ShapeFace> faces;
    BuildShapeFaces(shape, &faces);
    for (const ShapeFace& face : faces) {
      for (std::size_t k = 1; k + 1 < face.Corners.size(); ++k) {
        const std::vector<RenderVertex> base = {face.Corners[0], face.Corners[k], face.Corners[k + 1]};
        std::vector<VertexAnimPose> still;
        for (const RenderVertex& v : base) still.push_back({{v.x, v.y, v.z}, {v.nx, v.ny, v.nz}});
        addTriangle(shape, base, std::vector<std::vector<VertexAnimPose>>(static_cast<std::size_t>(frames - 1), still));
      }
    }
  }

  // Flags: grid point (i, j) at x = W i / columns, y = H j / rows; frame k
  // moves it along z by z = A (x / W) sin(2 pi k / F - 3 pi x / W), and its
  // normal is (-dz/dx, 0, 1) normalised (the back side takes the opposite).
  for (const FlagSource& flag : object.Flags) {
    const int nx = flag.Columns, ny = flag.Rows;
    // The back side uses the same positions and only turns the normal round, so both sides move as
    // one sheet.
    auto point = [&](int i, int j, int k, bool back) {
      const float s = static_cast<float>(i) / static_cast<float>(nx);
      const float x = flag.Width * s, y = flag.Height * static_cast<float>(j) / static_cast<float>(ny);
      // Dividing by the frame count makes the frame after the last equal to frame 0, so the wave
      // closes without a repeated frame. At s = 0 the height is always 0, which holds that edge
      // still; with 8 frames, frame 2 puts the edge at s = 1 at -Amplitude.
      const float phase = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(frames) -
                          3.0f * std::numbers::pi_v<float> * s;
      const float z = flag.Amplitude * s * std::sin(phase);
      // The slope of the formula for z by the product rule: s grows with x, and the phase falls by
      // 3 pi over the width. If the wave changes, this line must change with it or the lighting
      // will not fit the shape.
      const float dzdx = flag.Amplitude / flag.Width *
                         (std::sin(phase) - 3.0f * std::numbers::pi_v<float> * s * std::cos(phase));
      const float length = std::sqrt(dzdx * dzdx + 1.0f);
      const float sign = back ? -1.0f : 1.0f;
      // The second texture coordinate runs downwards: 1 at the bottom row and 0 at the top.
      RenderVertex v{flag.Cloth.At.x + x, flag.Cloth.At.y + y, flag.Cloth.At.z + z, sign * -dzdx / length, 0.0f,
                     sign / length, flag.Cloth.Colour, s, 1.0f - static_cast<float>(j) / static_cast<float>(ny)};
      return v;
    };
    for (int j = 0; j < ny; ++j) {
      for (int i = 0; i < nx; ++i) {
        for (int side = 0; side < 2; ++side) {
          // Front faces +z (counter-clockwise seen from +z), the back the other way round.
          const int cells[2][3][2] = {{{i, j}, {i + 1, j}, {i + 1, j + 1}}, {{i, j}, {i + 1, j + 1}, {i, j + 1}}};
          for (const auto& tri : cells) {
            std::vector<RenderVertex> base;
            std::vector<std::vector<VertexAnimPose>> later(static_cast<std::size_t>(frames - 1));
            for (int c = 0; c < 3; ++c) {
              // Taking the corners in the order 2, 1, 0 reverses the winding for the back side.
              const int at = side == 0 ? c : 2 - c;
              base.push_back(point(tri[at][0], tri[at][1], 0, side == 1));
              for (int k = 1; k < frames; ++k) {
                const RenderVertex v = point(tri[at][0], tri[at][1], k, side == 1);
                // Frame 0 is the base, so frame k is kept at k - 1.
                later[static_cast<std::size_t>(k - 1)].push_back({{v.x, v.y, v.z}, {v.nx, v.ny, v.nz}});
              }
            }
            addTriangle(flag.Cloth, base, later);
          }
        }
      }
    }
  }

  // Treads: the loop's length is two straight runs of (length - height)
  // and two half circles of radius height / 2; link i of n sits at loop
  // distance s = pitch (i + k / (F - 1)) in frame k, counted from the front
  // end of the bottom run backwards, up the back, forwards along the top and
  // down the front.  A link is a flat plate across the width, 0.6 of a
  // pitch long along the loop, facing out (its back side facing in).
  for (const TreadSource& tread : object.Treads) {
    const float radius = tread.Height * 0.5f;
    // The length must not be less than the height, or the straight runs would be negative. A
    // length of 10 and a height of 2 give a radius of 1, runs of 8 and a loop of about 22.28.
    const float run = tread.Length - tread.Height;
    const float pi = std::numbers::pi_v<float>;
    const float loop = 2.0f * run + 2.0f * pi * radius;
    const float pitch = loop / static_cast<float>(tread.LinkCount);
    const CVector3 at = tread.Links.At;
    // Point, unit tangent (direction of travel) and outward normal at loop distance s.
    auto onLoop = [&](float s, CVector3* p, CVector3* t, CVector3* n) {
      // Distances wrap round the loop: in the last frame the last link reaches the full loop
      // length and lands on 0, where the first link began. As fmod keeps the sign, a negative
      // distance is lifted by one loop.
      s = std::fmod(s, loop);
      if (s < 0.0f) s += loop;
      const float half = run * 0.5f;
      if (s < run) {  // bottom run, front to back
        *p = {at.x, at.y, at.z + half - s};
        *t = {0.0f, 0.0f, -1.0f};
        *n = {0.0f, -1.0f, 0.0f};
        return;
      }
      // Each part takes its own length off s, so the next part measures from its own start. The
      // order of the four parts must stay as it is.
      s -= run;
      if (s < pi * radius) {  // back half circle, bottom to top
        // Arc length over radius gives the angle. The normal starts straight down, points to the
        // back at a quarter turn and ends straight up, so it meets the two runs without a jump.
        const float a = s / radius;  // 0 at the bottom
        *n = {0.0f, -std::cos(a), -std::sin(a)};
        *p = {at.x, at.y + radius + radius * n->y, at.z - half + radius * n->z};
        *t = {0.0f, std::sin(a), -std::cos(a)};
        return;
      }
      s -= pi * radius;
      if (s < run) {  // top run, back to front
        *p = {at.x, at.y + tread.Height, at.z - half + s};
        *t = {0.0f, 0.0f, 1.0f};
        *n = {0.0f, 1.0f, 0.0f};
        return;
      }
      s -= run;
      // What is left belongs to the front half circle, so no test is needed. Its normal goes from
      // up, through the front, to down, where the bottom run begins again.
      const float a = s / radius;  // front half circle, top to bottom; 0 at the top
      *n = {0.0f, std::cos(a), std::sin(a)};
      *p = {at.x, at.y + radius + radius * n->y, at.z + half + radius * n->z};
      *t = {0.0f, -std::sin(a), std::cos(a)};
    };
    // Corners 1 and 2 lie ahead in the direction of travel, and 2 and 3 on the +x side. The plate
    // reaches 0.3 of a pitch each way from the link's point along the tangent, so it stays flat
    // even on the half circles.
    auto corner = [&](float s, int c, bool back) {
      CVector3 p, t, n;
      onLoop(s, &p, &t, &n);
      const float along = (c == 1 || c == 2) ? 0.3f * pitch : -0.3f * pitch;
      const float across = (c >= 2) ? 0.5f * tread.Width : -0.5f * tread.Width;
      const float sign = back ? -1.0f : 1.0f;
      return RenderVertex{p.x + across, p.y + t.y * along, p.z + t.z * along, 0.0f, sign * n.y, sign * n.z,
                          tread.Links.Colour, c >= 2 ? 1.0f : 0.0f, (c == 1 || c == 2) ? 1.0f : 0.0f};
    };
    for (int i = 0; i < tread.LinkCount; ++i) {
      for (int side = 0; side < 2; ++side) {
        // Corners 0..3 round the plate; each side's triangles wound to face its own normal.
        const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& tri : tris) {
          std::vector<RenderVertex> base;
          std::vector<std::vector<VertexAnimPose>> later(static_cast<std::size_t>(frames - 1));
          for (int c = 0; c < 3; ++c) {
            // As with the flags, the back side reads its corners backwards to reverse the winding.
            const int k0 = side == 0 ? tri[c] : tri[2 - c];
            base.push_back(corner(pitch * static_cast<float>(i), k0, side == 1));
            for (int k = 1; k < frames; ++k) {
              // Dividing by frames - 1 moves each link exactly one pitch by the last frame: with 5
              // frames, frame 4 puts link i where link i + 1 stood in frame 0. The last frame
              // therefore looks like the first, unlike the flags, whose last frame is one step
              // short of it.
              const float s = pitch * (static_cast<float>(i) + static_cast<float>(k) / static_cast<float>(frames - 1));
              const RenderVertex v = corner(s, k0, side == 1);
              later[static_cast<std::size_t>(k - 1)].push_back({{v.x, v.y, v.z}, {v.nx, v.ny, v.nz}});
            }
          }
          addTriangle(tread.Links, base, later);
        }
      }
    }
  }

  CVertexAnim anim(nullptr, nullptr, nullptr, nullptr, nullptr);
  // A mesh count of 0 is also a failure, as it would leave the file with nothing to draw.
  if (!anim.Build(polygons, frames) || anim.MeshCount == 0) {
    *error = object.Name + ": the vertex animation cannot be built";
    return false;
  }
  ByteWriter chunk;
  anim.Write(chunk);
  // The movement is in the mesh itself, so this node gets no rest keys and takes -1 as its index.
  // Its name keeps the case of the description, unlike the upper-cased names of the skinned form.
  EvoNodeSource node = NodeOf(object, object.Name, "ROOT", kBuiltTypeVertexAnim, -1);
  node.MeshKind = MESHKIND_VERTEXANIM;
  // The lists are gathered from the same three sources as the triangles; a new kind of source must
  // be added in both places.
  for (const ShapeSource& shape : object.Nodes[0].Shapes) AddLists(&node, description, shape.Texture, shape.Material);
  for (const FlagSource& flag : object.Flags) AddLists(&node, description, flag.Cloth.Texture, flag.Cloth.Material);
  for (const TreadSource& tread : object.Treads)
    AddLists(&node, description, tread.Links.Texture, tread.Links.Material);
  node.OtherMeshBody = chunk.Data();
  SetBounds(&node, whole);
  *bytes = EvoWriteFile({node});
  return true;
}

// Skinned and vertex-animated objects have their own writers; every other kind leaves the switch
// and is built as a plain object. The result and the message of the chosen writer are passed on
// unchanged.
bool WriteDescribedObjectFile(const ObjectSource& object, const ObjectDescription& description,
                              std::vector<std::uint8_t>* bytes, std::string* error) {
  switch (object.Kind) {
    case ObjectKind::Skinned:
      return WriteSkinnedObjectFile(object, description, bytes, error);
    case ObjectKind::VertexAnim:
      return WriteVertexAnimObjectFile(object, description, bytes, error);
    case ObjectKind::Plain:
      break;
  }
  return WriteObjectFile(BuildObject(object), description, bytes, error);
}

// Goes through the parts of every kind without asking for the object's kind, since lists it does
// not use add nothing. Each name appears once, in the order of first use, and empty names are left
// out.
std::vector<std::string> DescribedObjectTextures(const ObjectSource& object) {
  std::vector<std::string> names;
  auto add = [&names](const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const NodeSource& node : object.Nodes)
    for (const ShapeSource& shape : node.Shapes) {
      add(shape.Texture);
      // The textures of single faces count only when the shape names none of its own.
      if (shape.Texture.empty())
        for (const ModelFaceSource& face : shape.ModelFaces) add(face.Texture);
    }
  for (const SkinBoxSource& box : object.SkinBoxes) add(box.Box.Texture);
  for (const FlagSource& flag : object.Flags) add(flag.Cloth.Texture);
  for (const TreadSource& tread : object.Treads) add(tread.Links.Texture);
  return names;
}
