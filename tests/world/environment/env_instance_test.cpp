// Environment instances: the transform tree and its modes, the setters'
// change rules, bounds, zone registration, active lights, vertex animation
// and collision-candidate gathering, over templates built in code.
#include "world/environment/env_instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/debug_output.h"
#include "platform/win32/message_box.h"
#include "scene/light_table.h"
#include "scene/mesh/vbuffer_object.h"
#include "world/environment/env_object.h"
#include "world/space/zone_record.h"
#include "world/world_services.h"

namespace {

// Puts the test's draw paths in the world's table.
void SetDrawServices(const EnvDrawHooks& draw) {
  // The whole Draw member is replaced by a copy and the other services stay as they are. A hook
  // left unset in the argument is therefore unset in the table too, and passing a default
  // EnvDrawHooks takes the test's hooks out again.
  EditWorldServices([&](WorldServices& s) { s.Draw = draw; });
}


// A 2 x 2 x 2 box template around the origin, with a unit collision sphere.
void MakeBox(CEnvObject* t, int solidType = 2) {
  // Solid type 2 is tested as a box, so by default the bounds count for collision and the sphere
  // does not. The sphere has radius 1 and leaves the corners of the box, sqrt(3) away, outside.
  t->TemplateKind = OTYPE_ENV;
  t->Bounds.Min = {-1, -1, -1};
  t->Bounds.Max = {1, 1, 1};
  t->Sphere.Centre = {0, 0, 0};
  t->Sphere.Radius = 1.0f;
  t->SolidType = solidType;
}

// An instance constructed and set up in one go, as the environment does.
struct Placed : CEnvInstance {
  // Position comes before rotation here, while Setup takes scale, rotation and then position. The
  // instance keeps a pointer to the template, so a test must declare the template first for it to
  // outlive the instance.
  explicit Placed(CEnvObject* t, CVector3 position = {}, CVector3 rotation = {}, const CVector3* scale = nullptr) {
    Construct(nullptr, {}, 0);
    Setup(0, t, scale, rotation, position, 0x1234);
  }
};

// A hierarchical parent whose connectors are plain matrices.
struct ConnectorParent : Placed {
  using Placed::Placed;
  // Connector 1 is the one that exists; another index gives null.
  const CMatrix* GetConnectorTransform(int connector) const override {
    return connector == 1 ? &Connector : nullptr;
  }
  // Calls are recorded in order, with a null child when a connector is released, so a test can
  // check both the taking and the freeing.
  void AttachToConnector(int connector, CEnvInstance* child) override { Calls.push_back({connector, child}); }
  void EvaluatePose() override { ++Evaluations; }
  CMatrix Connector{};
  std::vector<std::pair<int, CEnvInstance*>> Calls;
  int Evaluations = 0;
};

void ExpectNear(const CVector3& got, const CVector3& want, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

CVector3 Apply(const CEnvInstance& i, CVector3 p) {
  CVector3 out;
  // Passing -1 in place of a node makes the instance's own world matrix apply, which lets tests
  // read the matrix through its effect on one point.
  i.LocalToWorld(-1, p, &out);
  return out;
}

// Angle difference on the circle, for comparing wrapped angles.
float AngleGap(float a, float b) {
  // The result lies in 0 to 180. For example 359.995 against 0.005 differs by 359.99, which
  // becomes 0.01, so angles on either side of the wrap count as close.
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

std::vector<CEnvInstance*> List(CEnvInstance* head) {
  std::vector<CEnvInstance*> out;
  // The zone's list and the global list are both chained through ZoneLink, so this walks either
  // one, and an instance can stand in only one of them at a time.
  for (CEnvInstance* i = head; i != nullptr; i = i->ZoneLink) out.push_back(i);
  return out;
}

std::vector<CEnvInstance*> Children(const CEnvInstance& parent) {
  std::vector<CEnvInstance*> out;
  for (CEnvInstance* c = parent.FirstChild; c != nullptr; c = c->NextSibling) out.push_back(c);
  return out;
}

}  // namespace

// --- setters ---------------------------------------------------------------

TEST(EnvInstanceSetters, RotationIsWrappedIntoZeroTo360) {
  // Whole turns are added or taken off until the angle fits: -725 + 3 x 360 = 355. The upper end
  // is excluded, so 360 itself is stored as 0.
  struct Case {
    CVector3 in, stored;
  } cases[] = {
      {{370, -10, 0}, {10, 350, 0}},
      {{720, 360, -360}, {0, 0, 0}},
      {{-725, 359.5f, 45}, {355, 359.5f, 45}},
  };
  CEnvObject t;
  MakeBox(&t);
  for (const Case& c : cases) {
    Placed i(&t);
    i.SetRotation(c.in, false);
    ExpectNear(i.GetStoredRotation(), c.stored);
  }
}

TEST(EnvInstanceSetters, SamePositionTwiceChangesNothingTheSecondTime) {
  CEnvObject t;
  MakeBox(&t);
  Placed i(&t);
  // The return value tells whether anything changed. A difference in one component, here z from 7
  // to 8, is enough.
  EXPECT_TRUE(i.SetPosition({5, 6, 7}, false));
  EXPECT_FALSE(i.SetPosition({5, 6, 7}, false));
  EXPECT_TRUE(i.SetPosition({5, 6, 8}, false));
  CVector3 p;
  i.GetPosition(&p);
  ExpectNear(p, {5, 6, 8});
}

// Equal plain rotations skip the rebuild; a rotation last built by
// SetRotationDirect (yaw turned by 180) is rebuilt by SetRotation even with
// equal angles, so the plain facing returns.
TEST(EnvInstanceSetters, SetRotationSkipsOnlyWhenThePlainMatrixIsCurrent) {
  CEnvObject t;
  MakeBox(&t);
  Placed i(&t, {0, 0, 0}, {0, 30, 0});
  // Setup has already built the plain matrix for yaw 30, so equal angles need no work.
  EXPECT_FALSE(i.SetRotation({0, 30, 0}, false));
  EXPECT_TRUE(i.SetRotation({0, 31, 0}, false));
  const CVector3 plain = Apply(i, {0, 0, 1});

  i.SetRotationDirect({0, 31, 0});
  // Local +z has a world z of cos(yaw): cos 31 = 0.857 for the plain form and cos 149 = -0.857 for
  // the direct one. The gap of about 1.71 clears the 0.5 threshold below with room to spare.
  const CVector3 direct = Apply(i, {0, 0, 1});
  // The direct form faces yaw 180 - 31 = 149 instead of 31.
  EXPECT_GT(std::fabs(direct.z - plain.z), 0.5f);

  // The stored angles are equal at this point, so comparing angles alone would wrongly skip the
  // rebuild. Once it has been done, the same call on the last line of the test has nothing left to
  // do.
  EXPECT_TRUE(i.SetRotation({0, 31, 0}, false));
  ExpectNear(Apply(i, {0, 0, 1}), plain);
  EXPECT_FALSE(i.SetRotation({0, 31, 0}, false));
}

// W = S Rz(-rz) Rx(-rx) Ry(-ry) T: a yaw of 90 carries local +z to world +x.
TEST(EnvInstanceSetters, WorldMatrixComposesScaleRotationAndPosition) {
  CEnvObject t;
  MakeBox(&t);
  const CVector3 scale{2, 2, 2};
  Placed i(&t, {10, 0, 0}, {0, 90, 0}, &scale);
  // Scale acts first, then rotation, then position: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0),
  // then (12, 0, 0).
  ExpectNear(Apply(i, {0, 0, 1}), {12, 0, 0});
  CVector3 back;
  i.WorldToLocal(-1, {12, 0, 0}, &back);
  ExpectNear(back, {0, 0, 1});
  CVector3 dir;
  // Directions skip the translation but keep the scale, so a unit vector comes back with length 2
  // and a caller that needs a unit vector has to normalise it.
  i.RotateToWorld(-1, {0, 0, 1}, &dir);
  ExpectNear(dir, {2, 0, 0});
}

TEST(EnvInstanceSetters, GetRotationReadsBackTheAngles) {
  // Pitch stays well away from 90 degrees in these cases (350 is -10). With pitch as the middle
  // rotation, yaw and roll turn about the same axis at 90 and could not be told apart.
  const CVector3 cases[] = {{0, 0, 0}, {30, 45, 0}, {0, 200, 0}, {10, 20, 30}, {350, 100, 5}, {0, 0, 300}};
  CEnvObject t;
  MakeBox(&t);
  for (const CVector3& r : cases) {
    // An uneven scale shows that the angles are recovered from the matrix without the stretching
    // of its axes leaking into them.
    const CVector3 scale{1, 3, 2};
    Placed i(&t, {1, 2, 3}, r, &scale);
    CVector3 got;
    i.GetRotation(&got);
    EXPECT_LT(AngleGap(got.x, r.x), 0.01f) << r.x << " " << r.y << " " << r.z;
    EXPECT_LT(AngleGap(got.y, r.y), 0.01f) << r.x << " " << r.y << " " << r.z;
    EXPECT_LT(AngleGap(got.z, r.z), 0.01f) << r.x << " " << r.y << " " << r.z;
  }
  // Templates flagged 0x2 face the other way: the yaw read back turns by 180.
  t.Flags |= EOF_CONNECTOR;
  Placed turned(&t, {}, {0, 30, 0});
  CVector3 got;
  turned.GetRotation(&got);
  EXPECT_NEAR(got.y, 210.0f, 0.01f);
}

TEST(EnvInstanceSetters, ScaleChangesRebuildAndSphereFollowsLargestComponent) {
  CEnvObject t;
  MakeBox(&t);
  t.Sphere.Radius = 5.0f;
  Placed i(&t, {100, 0, 0});
  i.UpdateBoundingSphere();
  EXPECT_FLOAT_EQ(i.GetWorldSphere().Radius, 5.0f);
  // The radius grows by the largest factor, 5 x 3 = 15, so that the sphere still encloses the
  // model along its most stretched axis. It is larger than needed along the other two.
  i.SetScale({1, 3, 2});
  i.UpdateBoundingSphere();
  EXPECT_FLOAT_EQ(i.GetWorldSphere().Radius, 15.0f);
  ExpectNear(i.GetWorldSphere().Centre, {100, 0, 0});
  ExpectNear(Apply(i, {0, 1, 0}), {100, 3, 0});
}

TEST(EnvInstanceSetters, SphereOffsetMovesTheCentreOnlyWhileSet) {
  CEnvObject t;
  MakeBox(&t);
  Placed i(&t, {0, 10, 0});
  CVector3 offset;
  // With no offset set, the getter answers zeros, the same as after ClearSphereOffset.
  i.GetSphereOffset(&offset);
  ExpectNear(offset, {0, 0, 0});
  // The offset is added to the placed centre, 10 + 50 = 60. The sphere is brought up to date by
  // UpdateBoundingSphere, which is why each change here is followed by that call before the sphere
  // is read.
  i.SetSphereOffset({0, 50, 0});
  i.UpdateBoundingSphere();
  ExpectNear(i.GetWorldSphere().Centre, {0, 60, 0});
  i.ClearSphereOffset();
  i.UpdateBoundingSphere();
  ExpectNear(i.GetWorldSphere().Centre, {0, 10, 0});
  i.GetSphereOffset(&offset);
  ExpectNear(offset, {0, 0, 0});
}

// --- transform tree ----------------------------------------------------------

// A parent-relative child composes its local transform with the parent's
// world matrix once, also when only its position changes.
TEST(EnvInstanceTree, ParentRelativeChildComposesWithParentOnce) {
  CEnvObject t;
  MakeBox(&t);
  Placed parent(&t, {100, 0, 0}, {0, 90, 0});
  Placed child(&t);
  parent.AttachChild(&child);
  child.SetTransformMode(TRANSFORMMODE_PARENTRELATIVE, 0);
  child.SetRotation({0, 0, 0}, false);
  // The parent's yaw of 90 turns local +z into world +x, so the child lands at 100 + 10 = 110.
  // Applying the parent's matrix a second time would carry that point on to (100, 0, -110).
  child.SetPosition({0, 0, 10}, false);
  CVector3 p;
  child.GetPosition(&p);
  ExpectNear(p, {110, 0, 0});
  child.SetPosition({0, 0, 20}, false);
  child.GetPosition(&p);
  ExpectNear(p, {120, 0, 0});
  GetInstancePosition(&child, &p);
  ExpectNear(p, {120, 0, 0});
  // The local position keeps the value that was set, while GetPosition answers in world space; the
  // two must not be mixed up when one is fed back into SetPosition.
  ExpectNear(child.GetLocalPosition(), {0, 0, 20});
  // The inverse follows: the world point maps back to the local one.
  CVector3 local;
  child.WorldToLocal(-1, {120, 0, 0}, &local);
  ExpectNear(local, {0, 0, 0});
}

TEST(EnvInstanceTree, MovingAParentWithChildrenCarriesBothKinds) {
  CEnvObject t;
  MakeBox(&t);
  Placed parent(&t, {0, 0, 0});
  Placed relative(&t);
  Placed world(&t, {5, 5, 5});
  parent.AttachChild(&relative);
  parent.AttachChild(&world);
  relative.SetTransformMode(TRANSFORMMODE_PARENTRELATIVE, 0);
  relative.SetPosition({1, 0, 0}, false);

  // The second argument takes the children along. The parent-relative child is composed anew, 10 +
  // 1 = 11, and keeps its local position; the world-space child is shifted by the parent's step, 5
  // + 10 = 15.
  EXPECT_TRUE(parent.SetPosition({10, 0, 0}, true));
  CVector3 p;
  relative.GetPosition(&p);
  ExpectNear(p, {11, 0, 0});
  ExpectNear(relative.GetLocalPosition(), {1, 0, 0});
  world.GetPosition(&p);
  ExpectNear(p, {15, 5, 5});

  // Turning the parent with children turns the relative child about it.
  EXPECT_TRUE(parent.SetRotation({0, 90, 0}, true));
  // Yaw 90 sends local +x to world -z, so the offset (1, 0, 0) becomes (0, 0, -1) from the parent
  // at (10, 0, 0).
  relative.GetPosition(&p);
  ExpectNear(p, {10, 0, -1});
  // Without the flag the children stay where they were.
  parent.SetPosition({20, 0, 0}, false);
  // Even a parent-relative child keeps its old world position here, although the parent now stands
  // at x 20.
  relative.GetPosition(&p);
  ExpectNear(p, {10, 0, -1});
}

TEST(EnvInstanceTree, ConnectorModeTakesTheParentsConnector) {
  CEnvObject tree;
  MakeBox(&tree);
  // Connector mode works only under a hierarchical parent, and it is the template's kind that
  // makes this one hierarchical. The test after this one shows the result under a plain parent.
  tree.TemplateKind = OTYPE_TRANSFORMANIM;
  CEnvObject t;
  MakeBox(&t);
  ConnectorParent parent(&tree, {0, 0, 0});
  parent.Connector.SetIdentity();
  parent.Connector.SetTranslation({0, 50, 0});
  Placed child(&t);
  parent.AttachChild(&child);

  child.SetTransformMode(TRANSFORMMODE_CONNECTORRELATIVE, 1);
  ASSERT_EQ(parent.Calls.size(), 1u);
  EXPECT_EQ(parent.Calls[0], std::make_pair(1, static_cast<CEnvInstance*>(&child)));
  // How often the pose is evaluated is left open; what matters is that it happened at least once,
  // since a connector matrix depends on the pose.
  EXPECT_GE(parent.Evaluations, 1);
  // Pointers are compared, not values: the child refers to the parent's live matrix, so a later
  // change of the connector is visible through the same pointer.
  EXPECT_EQ(child.GetParentTransform(), &parent.Connector);
  child.SetPosition({0, 0, 3}, false);
  CVector3 p;
  child.GetPosition(&p);
  ExpectNear(p, {0, 50, 3});

  child.SetTransformMode(TRANSFORMMODE_PARENTRELATIVE, 0);
  // Leaving connector mode must free the slot that was taken, connector 1, and not the 0 passed
  // with the new mode. Otherwise the parent would go on holding a child that no longer hangs
  // there.
  ASSERT_EQ(parent.Calls.size(), 2u);
  EXPECT_EQ(parent.Calls[1], std::make_pair(1, static_cast<CEnvInstance*>(nullptr)));
  EXPECT_EQ(child.GetParentTransform(), &parent.GetWorldMatrix());
}

TEST(EnvInstanceTree, ConnectorModeUnderAPlainParentKeepsTheOwnMatrix) {
  std::string lines;
  // The hook writes into the local string, so it is removed again below, before the string goes
  // out of scope.
  SetDebugOutputHook([](const char* text, void* out) { *static_cast<std::string*>(out) += text; }, &lines);
  CEnvObject t;
  MakeBox(&t);
  Placed parent(&t, {100, 0, 0});
  Placed child(&t);
  parent.AttachChild(&child);
  child.SetTransformMode(TRANSFORMMODE_CONNECTORRELATIVE, 0);
  EXPECT_EQ(child.GetParentTransform(), nullptr);
  child.SetPosition({1, 2, 3}, false);
  SetDebugOutputHook(nullptr, nullptr);
  CVector3 p;
  child.GetPosition(&p);
  // With no parent matrix the local position is used as the world position; composing with the
  // parent would have given x 101.
  ExpectNear(p, {1, 2, 3});
  EXPECT_NE(lines.find("ERROR : GetParentTransform, TRANSFORMMODE_CONNECTORRELATIVE used when parent is not "
                       "hierarchical\n"),
            std::string::npos);
}

TEST(EnvInstanceTree, AttachAppendsMovesAndRefusesLoops) {
  CEnvObject t;
  MakeBox(&t);
  Placed a(&t), b(&t), c(&t), d(&t);
  a.AttachChild(&b);
  a.AttachChild(&c);
  EXPECT_EQ(Children(a), (std::vector<CEnvInstance*>{&b, &c}));
  b.AttachChild(&d);
  // The root is found by climbing all the parents, here d to b to a, and not just one step.
  EXPECT_EQ(d.GetRoot(), &a);

  // Re-attaching moves the child from its old parent.
  c.AttachChild(&d);
  EXPECT_TRUE(Children(b).empty());
  EXPECT_EQ(Children(c), (std::vector<CEnvInstance*>{&d}));

  // An ancestor may not become a child of its descendant.
  d.AttachChild(&a);
  // The refused call leaves the tree untouched. Accepting it would close the ring a, c, d, a, and
  // a climb to the root or a walk of the subtree would never end.
  EXPECT_EQ(a.Parent, nullptr);
  d.AttachChild(&d);
  EXPECT_EQ(d.Parent, &c);

  // d moves from under c straight to a, and like any newly attached child it goes to the end,
  // behind b and c.
  d.ReattachToRoot();
  EXPECT_EQ(d.Parent, &a);
  EXPECT_EQ(Children(a), (std::vector<CEnvInstance*>{&b, &c, &d}));

  // c is taken from the middle, so b has to be joined to d. Its own sibling link is cleared as
  // well, or it would still lead into the list it has left.
  c.Detach();
  EXPECT_EQ(c.Parent, nullptr);
  EXPECT_EQ(c.NextSibling, nullptr);
  EXPECT_EQ(Children(a), (std::vector<CEnvInstance*>{&b, &d}));
}

// --- zone registration ---------------------------------------------------------

TEST(EnvInstanceZones, StaticOrDynamicFollowsTheNodeOverride) {
  // With an override of 0 an instance is static unless INSTS_DYNAMIC is set. With 1 it is the
  // other way round: dynamic unless INSTS_STATIC_OVERRIDE is set.
  struct Case {
    std::uint32_t override, bits;
    bool isStatic;
  } cases[] = {
      {0, 0, true}, {0, INSTS_DYNAMIC, false}, {0, INSTS_STATIC_OVERRIDE, true},
      {1, 0, false}, {1, INSTS_STATIC_OVERRIDE, true}, {1, INSTS_DYNAMIC, false},
  };
  for (const Case& c : cases) {
    CEnvInstance i;
    i.Construct(nullptr, {}, 0);
    i.NodeOverride = c.override;
    i.StateBits = c.bits;
    EXPECT_EQ(i.IsStatic(), c.isStatic) << c.override << " " << c.bits;
  }
}

TEST(EnvInstanceZones, DynamicSubtreeIsAppendedToTheRootZoneInSubtreeOrder) {
  CEnvObject t;
  MakeBox(&t);
  ZoneRecord zone{};
  Placed root(&t), earlier(&t), child(&t), grandchild(&t), staticChild(&t);
  root.Zone = &zone;
  for (CEnvInstance* i : {&earlier, &child, &grandchild}) i->StateBits |= INSTS_DYNAMIC;
  root.AttachChild(&earlier);
  // The subtree is put together before it hangs under a root with a zone, so the single
  // AttachChild of child has to register everything below it. staticChild is passed over.
  child.AttachChild(&grandchild);
  child.AttachChild(&staticChild);
  root.AttachChild(&child);
  EXPECT_EQ(List(zone.RegisteredInstances), (std::vector<CEnvInstance*>{&earlier, &child, &grandchild}));

  // Detaching takes the whole subtree off the list while grandchild stays attached to child.
  child.Detach();
  EXPECT_EQ(List(zone.RegisteredInstances), (std::vector<CEnvInstance*>{&earlier}));
  EXPECT_EQ(grandchild.ZoneLink, nullptr);
}

// Soldiers re-hung on their ground every frame: each hanging again goes to
// the end of its parent's children and of the zone's list, a detached one
// leaves both, from the front, the middle or the end; the static one is
// never listed.  Both lists keep the order of a plain model of them.
TEST(EnvInstanceZones, HangingAgainAndDetachingKeepBothListsInOrder) {
  CEnvObject t;
  MakeBox(&t);
  ZoneRecord zone{};
  Placed root(&t);
  root.Zone = &zone;
  std::vector<std::unique_ptr<Placed>> hung;
  for (int k = 0; k < 5; ++k) {
    hung.push_back(std::make_unique<Placed>(&t));
    if (k != 2) hung.back()->StateBits |= INSTS_DYNAMIC;
  }
  Placed carried(&t);  // hangs under instance 0 and travels with it
  carried.StateBits |= INSTS_DYNAMIC;
  hung[0]->AttachChild(&carried);
  struct Step {
    int instance;
    bool detach;
  } steps[] = {{0, false}, {1, false}, {2, false}, {3, false}, {4, false},  // first hanging
               {0, false}, {3, false}, {4, false}, {1, false},             // again: to the ends
               {2, true},  {1, true},  {0, false}, {1, false},             // from the middle and the end
               {3, true},  {3, false}, {4, true},  {0, true},  {2, false}};
  std::vector<CEnvInstance*> children, listed;
  // Erasing something absent does nothing. The first hanging and the static instance, which is
  // never in the listed model, rely on that.
  auto erase = [](std::vector<CEnvInstance*>* v, CEnvInstance* i) {
    for (auto it = v->begin(); it != v->end(); ++it)
      if (*it == i) {
        v->erase(it);
        return;
      }
  };
  for (std::size_t n = 0; n < std::size(steps); ++n) {
    CEnvInstance* i = hung[static_cast<std::size_t>(steps[n].instance)].get();
    // The models drop the instance before either kind of step, because hanging again amounts to
    // leaving the old place and joining at the end.
    erase(&children, i);
    erase(&listed, i);
    // carried is always taken out here and put back below only if its bearer is listed; without
    // this it would appear twice in the model.
    erase(&listed, &carried);
    if (steps[n].detach) {
      i->Detach();
    } else {
      root.AttachChild(i);
      children.push_back(i);
      if (!i->IsStatic()) listed.push_back(i);
    }
    // The carried instance follows its bearer into the list, right after it.
    for (auto it = listed.begin(); it != listed.end(); ++it)
      if (*it == hung[0].get()) {
        // The insertion invalidates the iterator, so the loop has to stop right after it.
        listed.insert(it + 1, &carried);
        break;
      }
    EXPECT_EQ(Children(root), children) << "step " << n;
    EXPECT_EQ(List(zone.RegisteredInstances), listed) << "step " << n;
    // Walking back from LastChild checks the PrevSibling links and the tail pointer, which a
    // forward walk would not notice if they went wrong.
    std::vector<CEnvInstance*> backwards;
    for (CEnvInstance* c = root.LastChild; c != nullptr; c = c->PrevSibling) backwards.insert(backwards.begin(), c);
    EXPECT_EQ(backwards, children) << "step " << n;
  }
  // Instance 2 is the static one. Both of its links stay null through all its hangings and
  // detachings.
  EXPECT_EQ(hung[2]->ZoneLink, nullptr);
  EXPECT_EQ(hung[2]->ZoneBackLink, nullptr);
}

// Instances in the middle of the global list leave it in place, the others
// keeping their order.
TEST(EnvInstanceZones, GloballyListedInstancesLeaveFromAnyPlace) {
  CEnvObject t;
  MakeBox(&t);
  ZoneRecord zone{};
  Placed parent(&t), a(&t), b(&t), c(&t);
  parent.Zone = &zone;
  // The bits are set by hand and parent itself stands in neither list. Attaching looks at the
  // parent's global bit and sends dynamic children to the same kind of list.
  parent.StateBits |= INSTS_DYNAMIC | INSTS_GLOBAL_DYNAMIC;
  // The global list is shared by the whole program, so expectations are built on top of whatever
  // it holds at this point instead of assuming that it is empty.
  CEnvInstance* before = g_GlobalDynamicInstances;
  std::vector<CEnvInstance*> rest = List(before);
  for (Placed* i : {&a, &b, &c}) {
    i->StateBits |= INSTS_DYNAMIC;
    parent.AttachChild(i);
  }
  auto with = [&rest](std::vector<CEnvInstance*> front) {
    front.insert(front.end(), rest.begin(), rest.end());
    return front;
  };
  // New entries go to the front of the global list, so the last one attached comes first. The
  // zone's list is the opposite and appends.
  EXPECT_EQ(List(g_GlobalDynamicInstances), with({&c, &b, &a}));
  b.Detach();
  EXPECT_EQ(List(g_GlobalDynamicInstances), with({&c, &a}));
  a.Detach();
  EXPECT_EQ(List(g_GlobalDynamicInstances), with({&c}));
  parent.AttachChild(&a);
  EXPECT_EQ(List(g_GlobalDynamicInstances), with({&a, &c}));
  c.Detach();
  a.Detach();
  EXPECT_EQ(g_GlobalDynamicInstances, before);
}

TEST(EnvInstanceZones, ChildrenOfAGloballyListedParentGoToTheGlobalList) {
  CEnvObject t;
  MakeBox(&t);
  ZoneRecord zone{};
  Placed parent(&t), child(&t), grandchild(&t);
  parent.Zone = &zone;
  parent.StateBits |= INSTS_DYNAMIC | INSTS_GLOBAL_DYNAMIC;  // listed globally itself
  child.StateBits |= INSTS_DYNAMIC;
  grandchild.StateBits |= INSTS_DYNAMIC;
  child.AttachChild(&grandchild);
  CEnvInstance* before = g_GlobalDynamicInstances;
  // One attach marks and lists both child and grandchild globally, although grandchild's direct
  // parent had no global bit before. The zone's own list stays empty.
  parent.AttachChild(&child);
  EXPECT_TRUE(child.StateBits & INSTS_GLOBAL_DYNAMIC);
  EXPECT_TRUE(grandchild.StateBits & INSTS_GLOBAL_DYNAMIC);
  EXPECT_EQ(List(g_GlobalDynamicInstances).size(), List(before).size() + 2);
  EXPECT_EQ(zone.RegisteredInstances, nullptr);

  child.Detach();
  // The bit is dropped together with the list entry, throughout the subtree. If it stayed, a later
  // attach elsewhere would find an instance marked as global that is not in that list.
  EXPECT_FALSE(child.StateBits & INSTS_GLOBAL_DYNAMIC);
  EXPECT_FALSE(grandchild.StateBits & INSTS_GLOBAL_DYNAMIC);
  EXPECT_EQ(g_GlobalDynamicInstances, before);
}

// --- flags, lights, stamps -----------------------------------------------------

TEST(EnvInstanceFlags, VisibilityAndCollisionAnswerThePreviousState) {
  CEnvObject t;
  MakeBox(&t);
  Placed a(&t), b(&t);
  a.AttachChild(&b);
  // The answer is the state before the call, so hiding a visible instance gives true. The second
  // argument extends the change to the children; without it b stays hidden when a is shown again.
  EXPECT_TRUE(a.SetVisible(false, true));
  EXPECT_TRUE(b.Flags & INSTF_HIDDEN);
  EXPECT_FALSE(a.SetVisible(true, false));
  EXPECT_FALSE(a.Flags & INSTF_HIDDEN);
  EXPECT_TRUE(b.Flags & INSTF_HIDDEN);

  EXPECT_TRUE(a.SetCollidable(false, false));
  EXPECT_FALSE(a.SetCollidable(true, false));
  EXPECT_FALSE(b.Flags & INSTF_NOT_COLLIDABLE);

  Placed c(&t);
  // With every bit set in the source, the result shows which ones the copy lets through: those of
  // the mask, joined to the bit 0x1 that c had already.
  a.Flags |= 0xFFFFFFFF;
  c.Flags = 0x1;
  c.CopyFlags(a);
  EXPECT_EQ(c.Flags, kInstanceCopyFlagsMask | 0x1);
}

TEST(EnvInstanceLights, ListKeepsOrderIgnoresDuplicatesAndCapsAtEight) {
  CEnvObject t;
  MakeBox(&t);
  Placed i(&t);
  // The second 9 is ignored, which leaves 4, 9, 2. Removing 9 then closes the gap without changing
  // the order of the others.
  for (int light : {4, 9, 2, 9}) i.AddActiveLight(light);
  ASSERT_EQ(i.GetActiveLightCount(), 3);
  i.RemoveActiveLight(9);
  ASSERT_EQ(i.GetActiveLightCount(), 2);
  EXPECT_EQ(i.GetActiveLight(0), 4);
  EXPECT_EQ(i.GetActiveLight(1), 2);

  // Two places are taken by 4 and 2, so 20 to 25 fill the other six and the remaining fourteen
  // lights are dropped without an error. Index 7 therefore holds 25.
  for (int light = 20; light < 40; ++light) i.AddActiveLight(light);
  ASSERT_EQ(i.GetActiveLightCount(), kMaxInstanceLights);
  EXPECT_EQ(i.GetActiveLight(7), 25);
  // The bytes after the list were not written over.
  EXPECT_EQ(i.LightSelectWord, 65535);
  EXPECT_EQ(i.LightSelectByte, 255);

  Placed copy(&t);
  copy.CopyActiveLights(i);
  EXPECT_EQ(copy.GetActiveLightCount(), kMaxInstanceLights);
  // The copied list runs 4, 2, 20, 21, so index 3 is 21.
  EXPECT_EQ(copy.GetActiveLight(3), 21);
}

TEST(EnvInstanceDraw, DrawsOncePerFrameAndNeverWhenDisabled) {
  CEnvObject t;
  MakeBox(&t);
  Placed i(&t);
  int drawn = 0;
  // The lambda captures nothing, and the counter reaches it through HookData. It counts the draws
  // that really happen, not the calls to Draw.
  i.PreDrawHook = [](CEnvInstance*, void* n) { ++*static_cast<int*>(n); };
  i.HookData = &drawn;
  g_EnvInstanceGlobals.FrameNumber = 40;
  g_EnvInstanceGlobals.GameTime = 1234;
  EXPECT_FALSE(i.WasEverDrawn());
  i.Draw(nullptr);
  i.Draw(nullptr);
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(i.GetLastDrawnTime(), 1234u);
  EXPECT_FALSE(i.IsDrawnThisFrame());
  g_EnvInstanceGlobals.FrameNumber = 43;
  EXPECT_EQ(i.FramesSinceDrawn(), 3u);
  i.Disable();
  EXPECT_FALSE(i.IsDrawnThisFrame());
  // The frame has moved on from 40 to 43, so it is the disabled state and not the once-per-frame
  // rule that stops this draw.
  i.Draw(nullptr);
  EXPECT_EQ(drawn, 1);
  i.Enable();
  // Still frame 43, yet this one counts: the refused draw did not mark the frame as drawn.
  i.Draw(nullptr);
  EXPECT_EQ(drawn, 2);
}

// --- vertex animation --------------------------------------------------------------

TEST(EnvInstanceVertexAnim, StepWrapsStopsOrPauses) {
  // A step adds speed x time. 3 + 10 x 0.25 = 5.5 is past the end at 4 and wraps to 1.5; 1 - 2.5 =
  // -1.5 wraps up to 2.5. Stopping at the end also sets the speed to 0, while pausing leaves both
  // values alone.
  struct Case {
    float frame, speed, time;
    std::uint32_t flags;
    float wantFrame, wantSpeed;
  } cases[] = {
      {0, 10, 0.25f, 0, 2.5f, 10},                      // plain step
      {3, 10, 0.25f, 0, 1.5f, 10},                      // 5.5 wraps past 4 frames
      {3, 10, 0.25f, INSTF_VANIM_STOP_AT_END, 4, 0},    // stops on the last frame
      {1, -10, 0.25f, 0, 2.5f, -10},                    // -1.5 wraps from the end
      {1, 10, 0.25f, INSTF_VANIM_PAUSED, 1, 10},        // paused
  };
  CEnvObject t;
  MakeBox(&t);
  t.TemplateKind = OTYPE_VERTEXANIM;
  t.VertexAnimFrames = 5;  // four steps between five frames
  for (const Case& c : cases) {
    Placed i(&t);
    ASSERT_EQ(i.GetVertexAnimFrameCount(), 4);
    i.Flags = c.flags;
    i.SetVertexAnimFrame(c.frame);
    i.SetVertexAnimSpeed(c.speed);
    i.StepVertexAnim(c.time);
    EXPECT_FLOAT_EQ(i.GetVertexAnimFrame(), c.wantFrame) << c.frame << " " << c.speed << " " << c.flags;
    EXPECT_FLOAT_EQ(i.GetVertexAnimSpeed(), c.wantSpeed);
  }
  // Zero frames would give -1 steps; the count is held at 1, so wrapping by it still has a
  // positive length to work with.
  t.VertexAnimFrames = 0;
  Placed none(&t);
  EXPECT_EQ(none.GetVertexAnimFrameCount(), 1);
}

// --- bounds -------------------------------------------------------------------

TEST(EnvInstanceBounds, WorldBoxFollowsRotationAndScaleOnce) {
  CEnvObject t;
  MakeBox(&t);
  t.Bounds.Min = {-1, -2, -3};
  t.Bounds.Max = {1, 2, 3};
  const CVector3 scale{2, 1, 1};
  // Scale has to act before the turn. Turning first would put the z half-size of 3 on x and then
  // double it, giving 4 to 16 instead of 7 to 13.
  Placed i(&t, {10, 0, 0}, {0, 90, 0}, &scale);
  CVector3 lo, hi;
  i.UpdateWorldBox(&lo, &hi);
  // x half-size 2 (scaled) turns into z, z half-size 3 into x.
  ExpectNear(lo, {7, -2, -2});
  ExpectNear(hi, {13, 2, 2});
}

TEST(EnvInstanceBounds, GatherBoundsTakesStaticInstancesOfTheSubtree) {
  CEnvObject t;
  MakeBox(&t);
  Placed root(&t), far(&t, {100, 0, 0}), dynamic(&t, {-100, 0, 0}), excluded(&t, {0, 200, 0});
  dynamic.StateBits |= INSTS_DYNAMIC;
  excluded.Flags |= INSTF_NOT_IN_BOUNDS;
  for (CEnvInstance* i : {&far, &dynamic, &excluded}) root.AttachChild(i);
  // The box starts inside out, so the first instance gathered replaces all six limits.
  // GatherBounds only widens what it is given.
  CVector3 lo{1e8f, 1e8f, 1e8f}, hi{-1e8f, -1e8f, -1e8f};
  root.GatherBounds(&lo, &hi, false);
  // The dynamic instance at x -100 would have pulled the minimum to -101, and the excluded one at
  // y 200 would have raised the maximum to 201.
  ExpectNear(lo, {-1, -1, -1});
  ExpectNear(hi, {101, 1, 1});
  // The last argument lets instances marked INSTF_NOT_IN_BOUNDS in. The limits of the first call
  // are reused and only y grows, to 200 + 1.
  root.GatherBounds(&lo, &hi, true);
  ExpectNear(hi, {101, 201, 1});
}

// --- collision candidates ---------------------------------------------------------

TEST(EnvInstanceCollision, SolidsAreTestedInInstanceSpace) {
  // Solid types 2, 3 and 5 are checked against the box and 4 against the sphere. A query at z 14.5
  // with radius 1 reaches down to 13.5 and misses the face at 13, while one at 13.5 reaches 12.5
  // and hits.
  struct Case {
    int solid;
    CVector3 centre;
    float radius;
    bool hit;
  } cases[] = {
      {2, {0, 0, 13.5f}, 1.0f, true},   // box half-size 1 scaled by 3 reaches z 13
      {3, {0, 0, 14.5f}, 1.0f, false},
      {5, {0, 3.9f, 10}, 1.0f, true},
      {4, {0, 0, 15.9f}, 3.0f, true},   // spheres 3 + 3 apart by 5.9
      {4, {0, 0, 16.1f}, 3.0f, false},
      {4, {0, 0, 14.95f}, 2.0f, true},  // 4.95 < 3 + 2, though 4.95^2 > 3^2 + 2^2
  };
  for (const Case& c : cases) {
    CEnvObject t;
  MakeBox(&t, c.solid);
    const CVector3 scale{3, 3, 3};
    Placed i(&t, {0, 0, 10}, {}, &scale);
    CollisionCandidateTable table;
    // The return value says whether gathering may go on, not whether something was hit, so a miss
    // gives true as well. Hits are read from the table's count.
    EXPECT_TRUE(i.GatherCollisionCandidates({c.centre, c.centre, c.radius, false}, {}, &table));
    EXPECT_EQ(table.Count, c.hit ? 1 : 0) << c.solid << " " << c.centre.z;
    if (c.hit) {
      EXPECT_EQ(table.Entries[0].Instance, &i);
      // The stored sphere is in the instance's own space, where a scale of 3 shrinks the query's
      // radius to a third.
      EXPECT_NEAR(table.Entries[0].LocalSphere.Radius, c.radius / 3.0f, 1e-5f);
    }
  }
}

TEST(EnvInstanceCollision, SkippedInstancesAddNothing) {
  // Each query stands on the box and would be a hit without the condition under test. In the last
  // case group 0x4 shares a bit with mask 0x6, and that excludes the instance.
  struct Case {
    std::uint32_t flags, group, switches, mask;
  } cases[] = {
      {INSTF_DISABLED, 0, 0, 0},
      {INSTF_NOT_COLLIDABLE, 0, 0, 0},
      {INSTF_PASS_THROUGH, 0, kGatherSkipPassThrough, 0},
      {0, 0x4, 0, 0x6},
  };
  CEnvObject t;
  MakeBox(&t);
  for (const Case& c : cases) {
    Placed i(&t);
    i.Flags = c.flags;
    i.CollisionGroup = c.group;
    CollisionCandidateTable table;
    EXPECT_TRUE(i.GatherCollisionCandidates({{}, {}, 1.0f, false}, {c.switches, c.mask}, &table));
    EXPECT_EQ(table.Count, 0) << c.flags << " " << c.group;
  }
  // The same instance with the pass-through switch off is gathered.
  Placed i(&t);
  i.Flags = INSTF_PASS_THROUGH;
  CollisionCandidateTable table;
  i.GatherCollisionCandidates({{}, {}, 1.0f, false}, {}, &table);
  EXPECT_EQ(table.Count, 1);
}

TEST(EnvInstanceCollision, FullTableStopsTheGathering) {
  CEnvObject t;
  MakeBox(&t);
  Placed i(&t);
  CollisionCandidateTable table;
  // The same instance is added on every call, so the table does not look for duplicates and one
  // box is enough to fill it.
  for (int k = 0; k < kMaxCollisionCandidates; ++k)
    ASSERT_TRUE(i.GatherCollisionCandidates({{}, {}, 1.0f, false}, {}, &table));
  // False means that no room was left. The count stays at the limit and nothing is written past
  // the last entry.
  EXPECT_FALSE(i.GatherCollisionCandidates({{}, {}, 1.0f, false}, {}, &table));
  EXPECT_EQ(table.Count, kMaxCollisionCandidates);
}

TEST(EnvInstanceCollision, SweptQueryCoversItsPathAndUnknownSolidsAreReported) {
  CEnvObject t;
  MakeBox(&t);
  Placed i(&t);
  CollisionCandidateTable table;
  // Both end points are 9 away from the nearest face, far beyond the radius of 0.5, so only the
  // path between them can touch the box.
  EXPECT_TRUE(i.GatherCollisionCandidates({{-10, 0, 0}, {10, 0, 0}, 0.5f, true}, {}, &table));
  EXPECT_EQ(table.Count, 1);

  std::string box;
  // The hook answers IDIGNORE in place of a real dialog, which would hold up the test run until
  // somebody closed it.
  SetMessageBoxHook(
      [](HWND, const char* text, const char*, UINT, void* out) {
        *static_cast<std::string*>(out) += text;
        return IDIGNORE;
      },
      &box);
  CEnvObject odd;
  MakeBox(&odd, 7);
  Placed j(&odd);
  CollisionCandidateTable none;
  // An unknown type is reported and skipped, and gathering carries on with true.
  EXPECT_TRUE(j.GatherCollisionCandidates({{}, {}, 1.0f, false}, {}, &none));
  SetMessageBoxHook(nullptr, nullptr);
  EXPECT_EQ(none.Count, 0);
  EXPECT_NE(box.find("Unknown or unsupported solid collision type"), std::string::npos);
}

TEST(EnvInstanceIds, IdTextIsTheHexNameHash) {
  CEnvObject t;
  MakeBox(&t);
  Placed i(&t);
  i.NameHash = 0xBEEF01;
  EXPECT_STREQ(i.GetIdString(), "#0xBEEF01");
}

namespace {

// A hierarchical instance whose node matrices are plain translations.
struct TwoNodes : Placed {
  using Placed::Placed;
  // Indices other than 0 and 1 give null, so the callers have to cope with a node that has no
  // matrix.
  const CMatrix* GetNodeWorldMatrix(int node) const override {
    return node >= 0 && node < 2 ? &Nodes[node] : nullptr;
  }
  CMatrix Nodes[2]{};
};

}  // namespace

TEST(EnvInstanceNodes, NodeForPointMatchesTheNodeOrigin) {
  CEnvObject root, arm;
  MakeBox(&root);
  root.TemplateKind = OTYPE_TRANSFORMANIM;
  root.NodeIndex = 0;
  arm.NodeIndex = 1;
  // Nodes are found by following NextNode from the template, and each node's NodeIndex selects its
  // matrix.
  root.NextNode = &arm;
  TwoNodes i(&root);
  i.Nodes[0].SetIdentity();
  i.Nodes[1].SetIdentity();
  i.Nodes[1].SetTranslation({10, 20, 30});
  EXPECT_EQ(i.GetNodeForPoint({10, 20, 30}), 1);
  EXPECT_EQ(i.GetNodeForPoint({0, 0, 0}), 0);
  // Being 0.01 off on one axis is already too far, and -1 stands for no node.
  EXPECT_EQ(i.GetNodeForPoint({10, 20, 30.01f}), -1);
  // arm is destroyed before root, so the link to it is cut first.
  root.NextNode = nullptr;
}

TEST(EnvInstanceNodes, SwapObjectExchangesModelAndTexture) {
  CEnvObject intact, broken;
  MakeBox(&intact);
  MakeBox(&broken);
  broken.Sphere.Radius = 4.0f;
  Placed i(&intact);
  i.OverrideTexture = 3;
  // The sphere is computed once before the swap. The radius of 4 at the end then shows that
  // swapping makes the old result of 1 outdated.
  i.UpdateBoundingSphere();
  ObjectTemplatePair pair{&broken, 9};
  i.SwapObject(&pair);
  EXPECT_EQ(i.Template, &broken);
  EXPECT_EQ(i.OverrideTexture, 9u);
  // The pair comes back holding what the instance had, so the caller keeps the old model and
  // texture.
  EXPECT_EQ(pair.Template, &intact);
  EXPECT_EQ(pair.OverrideTexture, 3u);
  i.UpdateBoundingSphere();
  EXPECT_FLOAT_EQ(i.GetWorldSphere().Radius, 4.0f);
}

TEST(EnvInstanceSway, OffsetFollowsThePhaseAndThePhaseWraps) {
  struct Case {
    float phase, speed, time;
    float wantOffset, wantPhase;
  } cases[] = {
      {0, 90, 1, 0, 90},                       // sin(pi sin 0) = 0
      {90, 90, 1, 0, 180},                     // sin(pi sin 90) = sin(pi) = 0
      {30, 0, 1, 1.0f, 30},                    // sin(pi / 2) = 1
      {330, 60, 1, -1.0f, 30},                 // sin(-pi / 2) = -1; 390 wraps to 30
  };
  for (const Case& c : cases) {
    SwayRecord sway;
    sway.Phase = c.phase;
    sway.Speed = c.speed;
    sway.Amplitude = 20.0f;
    sway.Weights = {1, 0, 0.5f};
    SwayStep(&sway, c.time);
    EXPECT_NEAR(sway.Offset.x, c.wantOffset * 2.0f, 1e-4f) << c.phase;  // amplitude 20 x 0.1
    EXPECT_NEAR(sway.Offset.y, 0.0f, 1e-6f);
    EXPECT_NEAR(sway.Offset.z, c.wantOffset, 1e-4f) << c.phase;
    EXPECT_NEAR(sway.Phase, c.wantPhase, 1e-3f) << c.phase;
  }
}

TEST(EnvInstanceDraw, EachDrawEnablesItsOwnLightsInPlaceOfTheLast) {
  LightRecord lights[6]{};
  for (int k = 0; k < 4; ++k) lights[k].Flags = kLightOnDevice;  // 4 and 5 unused
  // The table's static pointer refers to this local array, so it is reset at the end of the test.
  CLightTable::Lights = lights;
  CLightTable::Count = 6;
  CEnvObject t;
  MakeBox(&t);
  Placed a(&t), b(&t);
  // Light 5 is not on the device, so drawing a enables only 1 and 3.
  for (int light : {1, 3, 5}) a.AddActiveLight(light);
  b.AddActiveLight(2);
  g_EnvInstanceGlobals.FrameNumber = 70;
  a.Draw(nullptr);
  ASSERT_EQ(CLightTable::ActiveCount, 2);
  EXPECT_EQ(CLightTable::Active[0], 1);
  EXPECT_EQ(CLightTable::Active[1], 3);
  // This is the same frame 70, but the once-per-frame rule holds for each instance separately.
  b.Draw(nullptr);
  ASSERT_EQ(CLightTable::ActiveCount, 1);
  EXPECT_EQ(CLightTable::Active[0], 2);
  EXPECT_FALSE(lights[1].Flags & kLightEnabledNow);
  EXPECT_TRUE(lights[2].Flags & kLightEnabledNow);
  CLightTable::ClearActive();
  CLightTable::Lights = nullptr;
  CLightTable::Count = 0;
}

// A switch's model carries no light list of its own: it is lit by the
// switched-on lights of the table that reach its sphere, in place of those a
// draw before it left on.
TEST(EnvInstanceDraw, AnInstanceLitByAllTakesTheLightsThatReachItsSphere) {
  CLightTable table(8);
  CColour white, black;
  white.r = white.g = white.b = white.a = 1.0f;
  black.a = 1.0f;
  // The lever stands at x 10. The near light is 40 away and within its range of 100, the far one
  // is 4990 away, and the third would reach at about 22 but is switched off.
  table.CreatePointLight({50.0f, 0, 0}, white, black, 100.0f, "near", 0);
  table.CreatePointLight({5000.0f, 0, 0}, white, black, 100.0f, "far", 1);
  table.CreatePointLight({0, 20.0f, 0}, white, black, 100.0f, "off", 2);
  table.SetSwitchedOn(2, false);
  CEnvObject t;
  MakeBox(&t);
  Placed lever(&t, {10.0f, 0, 0});
  lever.Flags |= INSTF_LIT_ALL;
  lever.AddActiveLight(2);  // a list it may hold is not its light
  CLightTable::AddActive(1);  // left on by the draw before
  g_EnvInstanceGlobals.FrameNumber = 71;
  lever.Draw(nullptr);
  ASSERT_EQ(CLightTable::ActiveCount, 1);
  EXPECT_EQ(CLightTable::Active[0], 0);
  EXPECT_TRUE(table.GetLight(0)->Flags & kLightEnabledNow);
  EXPECT_FALSE(table.GetLight(1)->Flags & kLightEnabledNow);
  EXPECT_EQ(lever.LastDrawnFrame, 71u);
  CLightTable::ClearActive();
}

namespace {

// The draw hooks are plain function pointers and their lambdas capture nothing, so results are
// collected in a global. A frame of -1 means that no vertex-animated template has been submitted.
struct Submitted {
  int meshes = 0;
  std::uint32_t texture = 0;
  float frame = -1.0f;
  int shadows = 0;
} g_Submitted;

}  // namespace

// Plain templates are submitted with the override texture (after a queued
// shadow when asked for), vertex-animated ones at the instance's frame.
TEST(EnvInstanceDraw, TemplatesAreSubmittedByKind) {
  EnvDrawHooks hooks;
  hooks.DrawMesh = [](CVBufferObject*, const void*, std::uint32_t texture, void*) {
    ++g_Submitted.meshes;
    g_Submitted.texture = texture;
    return 1;
  };
  hooks.DrawVertexAnimFrame = [](CEnvObject*, float frame, const void*) {
    g_Submitted.frame = frame;
    return 1;
  };
  hooks.QueueShadow = [](CEnvObject*) { ++g_Submitted.shadows; };
  SetDrawServices(hooks);
  g_Submitted = {};

  CVBufferObject mesh;
  CEnvObject plain, shadow;
  MakeBox(&plain);
  MakeBox(&shadow);
  plain.Mesh = &mesh;
  plain.Shared = 1;  // the node does not own the mesh
  plain.ShadowTemplate = &shadow;
  Placed crate(&plain);
  crate.OverrideTexture = 12;
  crate.Flags |= INSTF_QUEUED_SHADOW;
  g_EnvInstanceGlobals.FrameNumber = 90;
  crate.Draw(nullptr);
  EXPECT_EQ(g_Submitted.meshes, 1);
  EXPECT_EQ(g_Submitted.texture, 12u);
  EXPECT_EQ(g_Submitted.shadows, 1);
  // With the shadow light hook, the instance queues its shadow only when
  // the hook made its light current.
  for (int lit : {0, 1}) {
    // The unary plus turns both lambdas into function pointers, which gives the two branches a
    // common type.
    hooks.SetInstanceShadowLight = lit ? +[](const CEnvInstance* i) { return i->ShadowIndex >= 0 ? 1 : 0; }
                                       : +[](const CEnvInstance*) { return 0; };
    SetDrawServices(hooks);
    crate.ShadowIndex = 0;
    g_Submitted.shadows = 0;
    // Without a new frame number the crate would count as drawn already and the hooks would not be
    // reached.
    ++g_EnvInstanceGlobals.FrameNumber;
    crate.Draw(nullptr);
    EXPECT_EQ(g_Submitted.shadows, lit);
    // One mesh was submitted before the loop, so the unlit pass makes it 2 and the lit pass 3.
    EXPECT_EQ(g_Submitted.meshes, 2 + lit) << "drawn either way";
  }

  CEnvObject waving;
  MakeBox(&waving);
  waving.TemplateKind = OTYPE_VERTEXANIM;
  Placed flag(&waving);
  flag.SetVertexAnimFrame(2.5f);
  flag.Draw(nullptr);
  EXPECT_FLOAT_EQ(g_Submitted.frame, 2.5f);
  // Default hooks go back into the world's table, so tests that run later do not write into
  // g_Submitted.
  SetDrawServices(EnvDrawHooks{});
}
