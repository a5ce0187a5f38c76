// Wound marks on a soldier of the units level: the struck point is taken
// into the soldier's instance space, the space its deformed skin lies in, so
// the mark lands on the skin where the blow fell.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/skin/skin.h"
#include "scene/skin/skin_marks.h"
#include "scene/skin/skin_pose.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"

namespace {

CSkin* FirstSkin(CAnimObject* anim) {
  for (CEnvObject* node = anim->Template; node != nullptr; node = node->NextNode)
    if (CSkin* skin = SkinOfNode(node)) return skin;
  return nullptr;
}

TEST_F(UnitsLevelTest, AWoundMarkLandsOnTheSkinWhereTheSoldierWasStruck) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* s = nullptr;
  for (CHLOGrunt* g : Soldiers())
    if (g->GetAnimObject() != nullptr && FirstSkin(g->GetAnimObject()) != nullptr && g->IsDamageable()) {
      s = g;
      break;
    }
  ASSERT_NE(s, nullptr) << "the level has a soldier with a skin";
  Put(s, 0.0f, 0.0f, 30.0f);
  CAnimObject* anim = s->GetAnimObject();
  ASSERT_NE(anim->SkinMarks, nullptr) << "a soldier keeps a list of marks";
  anim->ClearSkinMarks();

  // The skin posed as the soldier stands: its vertices in the instance's space.
  CSkin* skin = FirstSkin(anim);
  anim->InvalidatePose();
  anim->EvaluatePose();
  skin->Render(anim->ModelMatrices.data(), static_cast<int>(anim->ModelMatrices.size()), skin->BoneNodes, nullptr, 0);
  RenderVertex* vertices = skin->LockCurrent();
  ASSERT_NE(vertices, nullptr);
  const int count = skin->Data.VertexCount;
  ASSERT_GT(count, 0);
  const int struck = count / 2;
  const CVector3 local{vertices[struck].x, vertices[struck].y, vertices[struck].z};
  skin->UnlockCurrent();

  // The blow falls on that vertex, seen in the world.
  CVector3 world;
  s->Instance->LocalToWorld(-1, local, &world);
  s->AddWoundMark(world);

  const SkinMarkList& marks = *anim->SkinMarks;
  bool marked = false;
  for (int k = 0; k < marks.Count; ++k) marked |= marks.Entries[static_cast<std::size_t>(k)].Vertex == struck;
  EXPECT_TRUE(marked) << "the struck vertex carries the mark (" << marks.Count << " vertices marked)";
}

}  // namespace
