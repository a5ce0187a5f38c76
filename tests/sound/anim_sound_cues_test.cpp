// Sound cues along an animated object's channel 0: each cue played once a
// cycle at the object, through the sound manager's play log.
#include "sound/anim_sound_cues.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/text/hash.h"
#include "sound/sound_manager.h"
#include "world/animation/anim_fixture.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_object.h"

namespace {

constexpr int kNodes = 3;

// A template of three nodes in a chain, without meshes.
class Skeleton {
 public:
  Skeleton() {
    const char* names[kNodes] = {"BIP01", "BIP01 PELVIS", "BIP01 SPINE"};
    for (int i = 0; i < kNodes; ++i) {
      CEnvObject* n = NewEnvObjectNode();
      n->TemplateKind = OTYPE_TRANSFORMANIM;
      n->NodeIndex = i;
      n->NodeName = names[i];
      n->NameHash = HashString(names[i]);
      n->ParentNode = nodes_.empty() ? nullptr : nodes_.back();
      if (!nodes_.empty()) nodes_.back()->NextNode = n;
      nodes_.push_back(n);
    }
  }
  ~Skeleton() { FreeEnvObjectTemplate(nodes_.front()); }
  Skeleton(const Skeleton&) = delete;
  Skeleton& operator=(const Skeleton&) = delete;
  CEnvObject* Root() const { return nodes_.front(); }

 private:
  std::vector<CEnvObject*> nodes_;
};

std::unique_ptr<CAnimObject> MakeObject(const Skeleton& s, const CVector3& position = {0.5f, -0.25f, 1.0f}) {
  auto o = std::make_unique<CAnimObject>();
  o->Init(nullptr, EnvInstanceModules{}, 0, 0, s.Root(), nullptr, CVector3{10.0f, 30.0f, 5.0f}, position, 0x1234u,
          nullptr);
  return o;
}

// The events the manager has been asked to play, in order, from its play
// log (a manager without a device plays nothing but logs every request).
std::vector<int> PlayedEvents(const CSoundManager& sounds, std::vector<CVector3>* where = nullptr) {
  std::vector<int> events;
  for (const SoundPlayRecord& r : sounds.PlayLog()) {
    events.push_back(r.event);
    if (where != nullptr) where->push_back(r.position);
  }
  return events;
}

TEST(AnimSoundCues, PlayOnceEachPerCycleAtTheObject) {
  Skeleton s;
  auto o = MakeObject(s, {3.0f, 4.0f, 5.0f});
  AnimSet walk;
  anim_fixture::Fill(&walk, kNodes, 10, 10);  // ten keys at ten a second: a one-second cycle
  ASSERT_EQ(o->StartAnim(0, &walk, kAnimRepeatLoop, 0, 0.0f), 1);
  CSoundBank bank;
  const AnimSoundCue cues[] = {{1, 0.25f}, {-1, 0.6f}, {0, -1.0f}};
  CSoundManager sounds;
  sounds.SetPlayLog(true);
  CAnimSoundCues list(cues, &bank, 2);

  // Steps of 0.1 s over two and a half cycles: each cue once a cycle, in
  // order, the negative one as the default sound.
  int played = 0;
  for (int step = 0; step < 25; ++step) {
    o->Update(0.1f);
    played += list.Update(*o, &sounds);
  }
  std::vector<CVector3> where;
  EXPECT_EQ(PlayedEvents(sounds, &where), (std::vector<int>{1, 2, 1, 2, 1}));
  EXPECT_EQ(played, 5);
  for (const CVector3& p : where) {
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 4.0f);
    EXPECT_FLOAT_EQ(p.z, 5.0f);
  }
}

TEST(AnimSoundCues, AStepJumpsOverAllPlayAndNothingPlaysWithoutAFrameRate) {
  Skeleton s;
  auto o = MakeObject(s);
  AnimSet walk;
  anim_fixture::Fill(&walk, kNodes, 10, 10);
  const AnimSoundCue cues[] = {{0, 0.1f}, {1, 0.2f}, {2, 0.3f}, {0, -1.0f}};
  CSoundBank bank;
  CSoundManager sounds;
  sounds.SetPlayLog(true);
  CAnimSoundCues list(cues, &bank, 0);

  EXPECT_EQ(list.Update(*o, &sounds), 0);  // no animation on channel 0
  ASSERT_EQ(o->StartAnim(0, &walk, kAnimRepeatLoop, 0, 0.0f), 1);
  o->Update(0.5f);
  EXPECT_EQ(list.Update(*o, &sounds), 3);
  EXPECT_EQ(PlayedEvents(sounds), (std::vector<int>{0, 1, 2}));
  // Done, and the time has not wrapped: nothing more until it does.
  o->Update(0.3f);
  EXPECT_EQ(list.Update(*o, &sounds), 0);
  o->Update(0.35f);  // wraps to 0.15 s
  EXPECT_EQ(list.Update(*o, &sounds), 1);
  // Restart plays the first cue again at once once due.
  list.Restart();
  EXPECT_EQ(list.Update(*o, &sounds), 1);
}

}  // namespace
