/*
 * Feeds small description texts to ReadObjectDescription and compares the result with the fields
 * or the exact message expected. Accepted texts cover plain, landscape, skinned and
 * vertex-animated objects; two tables of malformed texts pin down the refusals. The last test
 * passes the objects read to DescribedObjectTextures, which gathers the texture names they use.
 * Since messages are compared whole, rewording one in the reader means changing its row here.
 */
#include "make_objects/animated_object_writer.h"
#include "make_objects/object_description.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One text exercises most of the plain syntax at once, so a later check can depend on an earlier
// block having ended in the right place.
TEST(ObjectDescription, ReadsTexturesMaterialsObjectsNodesAndConnectors) {
  const char* text = R"(# a comment line
texture stone 32 16 bricks a05040 D0C8B8   # trailing comment
material shiny diffuse 1 0.5 0.25 1 power 8 specular 0.5 0.5 0.5 1
object hut landscape
  box 100 200 300 at 1 2 3 texture stone material shiny surface 7 tile 50 colour 102030 nocollide
  connector LADDER_TOP 0 300 -1.5
  node "#HR_WEAPONLEFT" hitregion
    cylinder 10 20 6
  end
  node lamp parent "#HR_WEAPONLEFT" crossed 40 60 2 end
  cutout
  connector PRIMARY 4 5 6
end
object grid terrain 2 1 100 heights 0 1 2
  3 4 5 texture stone end
object shed room 400 300 250 10 door east 90 200 ramp 10 20 30 end
)";
  ObjectDescription d;
  std::string error;
  ASSERT_TRUE(ReadObjectDescription(text, &d, &error)) << error;

  ASSERT_EQ(d.Textures.size(), 1u);
  EXPECT_EQ(d.Textures[0].Name, "stone");
  EXPECT_EQ(d.Textures[0].Width, 32);
  EXPECT_EQ(d.Textures[0].Height, 16);
  EXPECT_EQ(d.Textures[0].Pattern, "bricks");
  // Texture colours stay plain RRGGBB with no alpha added, unlike a shape's colour. Hex digits may
  // be in either case.
  EXPECT_EQ(d.Textures[0].Colours, (std::vector<std::uint32_t>{0xA05040, 0xD0C8B8}));
  const MaterialSource* m = d.FindMaterial("shiny");
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->Diffuse[1], 0.5f);
  EXPECT_FLOAT_EQ(m->Power, 8);
  EXPECT_FLOAT_EQ(m->Specular[3], 1);
  EXPECT_FLOAT_EQ(m->Emissive[0], 0);  // not given: black

  ASSERT_EQ(d.Objects.size(), 3u);
  const ObjectSource& hut = d.Objects[0];
  EXPECT_EQ(hut.Name, "hut");
  EXPECT_TRUE(hut.Landscape);
  // Nodes form one flat list in text order, with the object's own node first. The lamp is not
  // written inside the hit region node; it refers to it by name.
  ASSERT_EQ(hut.Nodes.size(), 3u);
  EXPECT_EQ(hut.Nodes[0].Name, "hut");
  // The word cutout comes after the lamp's end, so it applies to the object's own node again and
  // not to the node just closed.
  EXPECT_TRUE(hut.Nodes[0].CutOut);
  ASSERT_EQ(hut.Nodes[0].Shapes.size(), 1u);
  const ShapeSource& box = hut.Nodes[0].Shapes[0];
  EXPECT_EQ(box.Kind, ShapeKind::Box);
  EXPECT_EQ(box.Line, 5);
  EXPECT_FLOAT_EQ(box.Size[2], 300);
  EXPECT_FLOAT_EQ(box.At.z, 3);
  EXPECT_EQ(box.Texture, "stone");
  EXPECT_EQ(box.Material, "shiny");
  EXPECT_EQ(box.Surface, 7);
  EXPECT_FLOAT_EQ(box.Tile, 50);
  // The six digits 102030 gain an opaque alpha byte, FF, at the top.
  EXPECT_EQ(box.Colour, 0xFF102030u);
  EXPECT_FALSE(box.Collide);
  EXPECT_EQ(hut.Nodes[1].Name, "#HR_WEAPONLEFT");
  // A node that names no parent hangs under the object's own node, which bears the object's name.
  EXPECT_EQ(hut.Nodes[1].Parent, "hut");
  EXPECT_TRUE(hut.Nodes[1].HitRegion);
  EXPECT_EQ(hut.Nodes[1].Shapes[0].Kind, ShapeKind::Cylinder);
  // The third number of a cylinder is its side count and goes to Count, apart from the
  // measurements.
  EXPECT_EQ(hut.Nodes[1].Shapes[0].Count[0], 6);
  EXPECT_TRUE(hut.Nodes[1].Shapes[0].Collide);
  EXPECT_EQ(hut.Nodes[2].Parent, "#HR_WEAPONLEFT");
  EXPECT_FALSE(hut.Nodes[2].HitRegion);
  ASSERT_EQ(hut.Connectors.size(), 2u);
  // Slot comes from the connector's name, not from its place in the text: LADDER_TOP is written
  // first but has slot 4, while PRIMARY, written last, has slot 0.
  EXPECT_EQ(hut.Connectors[0].Slot, 4);
  EXPECT_FLOAT_EQ(hut.Connectors[0].Position.z, -1.5f);
  EXPECT_EQ(hut.Connectors[1].Slot, 0);

  const ShapeSource& grid = d.Objects[1].Nodes[0].Shapes[0];
  EXPECT_EQ(grid.Kind, ShapeKind::Terrain);
  EXPECT_EQ(grid.Count[0], 2);
  EXPECT_EQ(grid.Count[1], 1);
  // Heights belong to grid corners, not cells: 2 by 1 cells need (2 + 1) * (1 + 1) = 6 values. The
  // list may run over a line break, as it does here.
  EXPECT_EQ(grid.Heights, (std::vector<float>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(grid.Texture, "stone");

  // The room and the ramp are two shapes of one node. After "door east" come the doorway's width,
  // 90, and height, 200; the word ramp then ends the room's options.
  const std::vector<ShapeSource>& shed = d.Objects[2].Nodes[0].Shapes;
  ASSERT_EQ(shed.size(), 2u);
  EXPECT_EQ(shed[0].Door, RoomWall::East);
  EXPECT_FLOAT_EQ(shed[0].Thickness, 10);
  EXPECT_FLOAT_EQ(shed[0].DoorHeight, 200);
  EXPECT_EQ(shed[1].Kind, ShapeKind::Ramp);
}

TEST(ObjectDescription, MalformedTextsAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Several rows sit right on a limit. Terrain of 2 by 2 cells needs 3 * 3 = 9 heights. Walls 50
  // thick in a room 100 wide leave 100 - 2 * 50 = 0 inside. A doorway as wide as the whole wall,
  // or as high as the room, does not fit. Surface 1024 is one past the highest id. The word nan is
  // refused as not being a number, before the check for greater than 0.
  const Case cases[] = {
      {"textur a 1 1 solid 000000", "line 1: expected texture, material or object, not 'textur'"},
      {"texture a 0 8 solid 000000", "line 1: the texture width must be a whole number from 1 to 1024"},
      {"texture a 8 8 stripes 000000", "line 1: unknown texture pattern 'stripes'"},
      {"texture a 8 8 checker 000000\n", "line 1: expected a colour RRGGBB at the end of the text"},
      {"texture a 8 8 solid 00000G", "line 1: expected a colour RRGGBB, not '00000G'"},
      {"texture a 8 8 solid 000000\ntexture a 8 8 solid 000000", "line 2: texture a is described twice"},
      {"material m power x", "line 1: expected the power, not 'x'"},
      {"object o\n box 1 1 1\n", "line 2: object o has no end"},
      {"object o\n box 1 -1 1 end", "line 2: the height must be greater than 0"},
      {"object o\n box 1 nan 1 end", "line 2: expected height, not 'nan'"},
      {"object o\n sphere 1 end", "line 2: expected a shape, node, connector, cutout or end, not 'sphere'"},
      {"object o end", "line 1: node o of o has no shapes"},
      {"object o box 1 1 1 node n end end", "line 1: node n of o has no shapes"},
      {"object o box 1 1 1 node o box 1 1 1 end end", "line 1: node o is given twice in o"},
      {"object o box 1 1 1 node n parent x box 1 1 1 end end", "line 1: parent x is not an earlier node of o"},
      {"object o box 1 1 1 end\nobject o box 1 1 1 end", "line 2: object o is described twice"},
      {"object o box 1 1 1\n texture t end", "line 2: texture t is not described"},
      {"object o box 1 1 1 material m end", "line 1: material m is not described"},
      {"object o box 1 1 1 connector TOP 0 0 0 end", "line 1: unknown connector 'TOP'"},
      {"object o box 1 1 1 connector PRIMARY 0 0 0 connector PRIMARY 1 1 1 end",
       "line 1: connector PRIMARY is given twice"},
      {"object o box 1 1 1 connector EJECTOR 0 0 end", "line 1: expected a connector position, not 'end'"},
      {"object o\n terrain 2 2 10 heights 1 2 3 end", "line 2: the terrain needs 9 heights, 3 given"},
      {"object o terrain 2 2 10 1 2 3 end", "line 1: expected heights after the terrain's cells"},
      {"object o terrain 0 2 10 heights 1 end", "line 1: the number of cells along x must be a whole number from 1 to 128"},
      {"object o cylinder 1 1 2 end", "line 1: the number of sides must be a whole number from 3 to 256"},
      {"object o room 100 100 100 50 end", "line 1: the walls leave no room inside"},
      {"object o room 100 100 100 10 door up 10 10 end", "line 1: expected north, south, east or west, not 'up'"},
      {"object o room 100 100 100 10 door north 100 10 end", "line 1: the doorway does not fit in its wall"},
      {"object o room 100 100 100 10 door west 10 100 end", "line 1: the doorway does not fit in its wall"},
      {"object o box 1 1 1 surface 1024 end", "line 1: the surface id must be a whole number from 0 to 1023"},
      {"object o box 1 1 1 tile -2 end", "line 1: the tile size must not be negative"},
      {"object 0123456789012345678901234567890123456789012345678901234567890123 box 1 1 1 end",
       "line 1: the object name must have 1 to 63 characters"},
  };
  // A fresh description and error string for each row keep a message from one case from satisfying
  // the next.
  for (const Case& c : cases) {
    ObjectDescription d;
    d.Objects.resize(1);  // cleared on failure as well
    std::string error;
    EXPECT_FALSE(ReadObjectDescription(c.text, &d, &error)) << c.text;
    // Equality, not a search, so the line number and the quoted word are checked along with the
    // reason.
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(d.Objects.empty()) << c.text;
  }
}

}  // namespace

// The accepted text shows what the two animated kinds add; the table after it shows that those
// words are refused in plain objects and that the kinds have demands of their own.
TEST(ObjectDescription, SkinnedAndVertexAnimatedObjects) {
  const char* text =
      "object man skinned\n"
      "  bone hips at 0 90 0\n"
      "  bone leg parent hips at 0 -45 0\n"
      "  skinbox 10 20 30 bone leg blend hips at 1 2 3\n"
      "  turn 180\n"
      "end\n"
      "object banner vertexanim 8\n"
      "  box 2 100 2\n"
      "  flag 50 30 5 3 6 at 1 70 0 colour 112233\n"
      "end\n";
  ObjectDescription d;
  std::string error;
  ASSERT_TRUE(ReadObjectDescription(text, &d, &error)) << error;
  ASSERT_EQ(d.Objects.size(), 2u);
  const ObjectSource& man = d.Objects[0];
  EXPECT_EQ(man.Kind, ObjectKind::Skinned);
  ASSERT_EQ(man.Bones.size(), 2u);
  EXPECT_EQ(man.Bones[1].Parent, "hips");
  // The offset is kept as written, -45, and not added to the 90 of the parent bone.
  EXPECT_FLOAT_EQ(man.Bones[1].At.y, -45.0f);
  ASSERT_EQ(man.SkinBoxes.size(), 1u);
  EXPECT_EQ(man.SkinBoxes[0].Bone, "leg");
  // The bone after "bone" and the one after "blend" are stored as separate names. The size and
  // offset sit in the nested Box, as they would for an ordinary box shape.
  EXPECT_EQ(man.SkinBoxes[0].Blend, "hips");
  EXPECT_FLOAT_EQ(man.SkinBoxes[0].Box.Size[2], 30.0f);
  EXPECT_FLOAT_EQ(man.SkinBoxes[0].Box.At.z, 3.0f);
  EXPECT_FLOAT_EQ(man.Turn, 180.0f);
  const ObjectSource& banner = d.Objects[1];
  EXPECT_EQ(banner.Kind, ObjectKind::VertexAnim);
  EXPECT_EQ(banner.Frames, 8);
  // The flag is kept in Flags and not among the node's shapes, so only the box is counted here.
  EXPECT_EQ(banner.Nodes[0].Shapes.size(), 1u);
  ASSERT_EQ(banner.Flags.size(), 1u);
  // Of the flag's five numbers, 50 30 5 3 6, the third is the column count and the fifth the
  // amplitude. The options after them, such as the colour, go to the nested Cloth.
  EXPECT_EQ(banner.Flags[0].Columns, 5);
  EXPECT_FLOAT_EQ(banner.Flags[0].Amplitude, 6.0f);
  EXPECT_EQ(banner.Flags[0].Cloth.Colour, 0xFF112233u);

  // Words are accepted according to the object's kind: tread, bone and turn in a plain object give
  // the general "expected a shape" message. Some rows pass a range check and fail on a
  // combination: one frame is a valid count, but a tread needs two to move. A tread of 2 by 2 is
  // refused because its length must exceed its height, not just equal it.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"object m skinned end", "line 1: skinned object m needs bones and boxes bound to them"},
      {"object m skinned bone a at 0 0 0 bone b at 0 0 0 end", "line 1: bone b needs a parent: only the first bone is the root"},
      {"object m skinned bone a at 0 0 0 bone b parent c at 0 0 0 end", "line 1: parent c is not an earlier bone of m"},
      {"object m skinned bone a 0 0 0 end", "line 1: expected at x y z after bone a"},
      {"object m skinned bone a at 0 0 0 skinbox 1 1 1 bone z end", "line 1: bone z is not a bone of m"},
      {"object m skinned bone a at 0 0 0 skinbox 1 1 1 bone a box 1 1 1 end", "line 1: skinned object m has shapes of its own"},
      {"object f vertexanim 0 end", "line 1: the number of frames must be a whole number from 1 to 256"},
      {"object f vertexanim 4 flag 1 1 0 1 1 end", "line 1: the number of columns must be a whole number from 1 to 64"},
      {"object f vertexanim 4 end", "line 1: object f has no shapes"},
      {"object f vertexanim 1 tread 10 2 1 4 end", "line 1: object f needs at least two frames to move its tread"},
      {"object f vertexanim 4\n tread 2 2 1 4 end", "line 2: a tread must be longer than it is high"},
      {"object f vertexanim 4 tread 10 2 1 1 end", "line 1: the number of links must be a whole number from 2 to 256"},
      {"object f tread 10 2 1 4 end", "line 1: expected a shape, node, connector, cutout or end, not 'tread'"},
      {"object p box 1 1 1 bone a at 0 0 0 end", "line 1: expected a shape, node, connector, cutout or end, not 'bone'"},
      {"object m skinned bone a at 0 0 0 turn half end", "line 1: expected the turn in degrees, not 'half'"},
      {"object p box 1 1 1 turn 180 end", "line 1: expected a shape, node, connector, cutout or end, not 'turn'"},
  };
  for (const Case& c : cases) {
    ObjectDescription bad;
    // The error string is shared with the accepted read above and between rows, so a refusal has
    // to replace its content, not append to it.
    EXPECT_FALSE(ReadObjectDescription(c.text, &bad, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// Names come out once, in order of first use within the object, whatever order the textures were
// described in. The description lists a, b, c, but the skinned man gives b, a and the banner c, b,
// a, taken from its box, flag and tread. The crate shows that nodes below the first are searched
// as well, and that b, which it does not use, is left out.
TEST(ObjectDescription, TexturesOfEveryKindOfObject) {
  const char* text =
      "texture a 1 1 solid 000000 texture b 1 1 solid 000000 texture c 1 1 solid 000000\n"
      "object man skinned bone hips at 0 0 0 skinbox 1 1 1 bone hips texture b skinbox 1 1 1 bone hips texture a end\n"
      "object banner vertexanim 2 box 1 1 1 texture c flag 1 1 1 1 1 texture b tread 4 1 1 2 texture a end\n"
      "object crate box 1 1 1 texture a node side box 1 1 1 texture c end end\n";
  ObjectDescription d;
  std::string error;
  ASSERT_TRUE(ReadObjectDescription(text, &d, &error)) << error;
  EXPECT_EQ(DescribedObjectTextures(d.Objects[0]), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(DescribedObjectTextures(d.Objects[1]), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(DescribedObjectTextures(d.Objects[2]), (std::vector<std::string>{"a", "c"}));
}
