/*
 * Takes a list of particle emitters through reading from level text, spawning particles as the
 * clock runs, writing back, saving and restoring. Tests get emitters by reading text built with
 * Record or by taking a spare one from FindFree and setting its fields. Step moves the clock, and
 * list_.Update then spawns through g_ParticlePool, which has to point at the fixture's pool. Where
 * an exact result is wanted, minimum and maximum are set equal.
 */
#include "world/effects/particle_emitters.h"

#include <cmath>
#include <memory>
#include <string>

#include "effects_fixture.h"
#include "world/objects/hlo_test_world_fixture.h"
#include "foundation/byte_reader.h"
#include "world/effects/particle_pool.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_text_cursor.h"
#include "world/regions/region_list.h"

namespace effects_test {
namespace {

// A version-53 record: countdown, position, type, velocities, size, targets,
// rate, region, lifetimes, running time, delays, instance, flags, name, colour.
std::string Record(int type, const char* instance = "-NULL_OBJECT-", const char* delays = "0.5 1.0",
                   int flags = 0x1) {
  // Flags are printed in decimal, 0x13 as 19. Some tests find fields by their text, such as " 500
  // 900 " or " 12.5 0 ", and replace them, so these numbers and the single spaces between them
  // must stay.
  return "* 0.25 10 20 30 " + std::to_string(type) + " -1 2 -3 1 4 3 150 200 300 12.5 0 500 900 0 " + delays +
         " " + instance + " " + std::to_string(flags) + " \"smoke\" 0.5 0.25 0.125 0.75\r\n";
}

class EmittersTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    pool_ = std::make_unique<CParticlePool>(g_ParticleTypes, 50000, &clock_);
    ASSERT_TRUE(pool_->CreatePools(buffer_.get()));
    g_ParticlePool = pool_.get();
    g_EffectsHooks.ViewCount = 1;
    g_EffectsHooks.ViewPositions[0] = CVector3{0, 0, 0};
    g_EffectsHooks.FogEnd = 1000.0f;
  }
  void TearDown() override {
    g_ParticlePool = nullptr;
    EffectsTest::TearDown();
  }
  bool Read(const std::string& text, int version = 53) {
    EnvTextCursor cursor(text.c_str());
    const bool ok = list_.ReadSection(cursor, version, env_);
    // The token after the section shows where the cursor stopped. Clearing first leaves rest_
    // empty if the text ends there, instead of holding a token from an earlier call.
    rest_.clear();
    char token[64];
    if (cursor.Token(token)) rest_ = token;
    return ok;
  }
  int Loaded() {
    int n = 0;
    for (int i = 0; i < list_.GetCount(); ++i)
      if (list_.Get(i)->Flags & PEF_FROM_LEVEL) ++n;
    return n;
  }
  int AliveParticles() { return pool_->GetLiveCount(); }

  std::unique_ptr<CParticlePool> pool_;
  CParticleEmitterList list_;
  std::string rest_;  // the token after the section
};

TEST_F(EmittersTest, SectionReadsRecordsAndWritesThemBack) {
  ASSERT_TRUE(Read("<EMIT>\r\n" + Record(6) + Record(9, "-NULL_OBJECT-", "0.3 0.6", 0x13) + "</EMIT>\r\nNEXT"));
  EXPECT_EQ(rest_, "NEXT");
  ASSERT_EQ(Loaded(), 2);
  const ParticleEmitter& e = *list_.Get(0);
  EXPECT_EQ(e.Type, 6);
  EXPECT_FLOAT_EQ(e.Countdown, 0.25f);
  EXPECT_FLOAT_EQ(e.Position.y, 20.0f);
  EXPECT_FLOAT_EQ(e.MinVelocity.z, -3.0f);
  EXPECT_FLOAT_EQ(e.MaxVelocity.y, 4.0f);
  EXPECT_FLOAT_EQ(e.MinTargetSize, 200.0f);
  EXPECT_FLOAT_EQ(e.MaxTargetSize, 300.0f);
  EXPECT_FLOAT_EQ(e.SizeRate, 12.5f);
  EXPECT_FLOAT_EQ(e.MaxLifetime, 900.0f);
  EXPECT_FLOAT_EQ(e.Colour[3], 0.75f);
  EXPECT_STREQ(e.Name, "smoke");
  // The text holds only 0x1. Reading adds the mark of a level emitter and remembers that it was
  // running at the start, the state a later load of saved states falls back to.
  EXPECT_EQ(e.Flags, PEF_RUNNING | PEF_RUNNING_AT_START | PEF_FROM_LEVEL);
  EXPECT_EQ(list_.Get(1)->Flags, 0x13u | PEF_RUNNING_AT_START | PEF_FROM_LEVEL);

  std::string written;
  list_.WriteSection(&written);
  CParticleEmitterList again;
  EnvTextCursor cursor(written.c_str());
  ASSERT_TRUE(again.ReadSection(cursor, 53, nullptr));
  for (int i = 0; i < 2; ++i) {
    const ParticleEmitter& a = *list_.Get(i);
    const ParticleEmitter& b = *again.Get(i);
    EXPECT_EQ(a.Type, b.Type);
    EXPECT_EQ(a.Flags, b.Flags);
    EXPECT_FLOAT_EQ(a.InitialCountdown, b.InitialCountdown);
    EXPECT_FLOAT_EQ(a.MaxDelay, b.MaxDelay);
    EXPECT_FLOAT_EQ(a.SizeRate, b.SizeRate);
    EXPECT_FLOAT_EQ(a.Colour[1], b.Colour[1]);
    EXPECT_FLOAT_EQ(a.Position.z, b.Position.z);
  }
}

TEST_F(EmittersTest, OlderVersionsTakeTheTypesRateAndEarlierOnesHaveNoSection) {
  // At version 52 a record has no rate and no region: the lifetimes 500 900 follow directly after
  // the target sizes 200 300.
  const std::string old = "* 0.25 10 20 30 6 -1 2 -3 1 4 3 150 200 300 500 900 0 0.5 1.0 -NULL_OBJECT- 1 \"s\" 1 1 1 1";
  ASSERT_TRUE(Read("<EMIT> " + old + " </EMIT>", 52));
  EXPECT_FLOAT_EQ(list_.Get(0)->SizeRate, g_ParticleTypes[6].SizeRate);
  EXPECT_FLOAT_EQ(list_.Get(0)->MaxDelay, 1.0f);
  CParticleEmitterList none;
  EnvTextCursor cursor("<EMIT> </EMIT>");
  // At version 37 reading succeeds without touching the text: the cursor stays at 0 even though
  // the opening mark is there.
  EXPECT_TRUE(none.ReadSection(cursor, 37, nullptr));
  EXPECT_EQ(cursor.Offset(), 0u);
}

TEST_F(EmittersTest, TooSmallDelaysAreRaised) {
  // The shortest delay is 0.2 s. In the first record both ends lie below it and both become 0.2;
  // in the second only the minimum moves, so the range is 0.2 to 0.5.
  ASSERT_TRUE(Read("<EMIT> " + Record(6, "-NULL_OBJECT-", "0.1 0.15") + Record(6, "-NULL_OBJECT-", "0.1 0.5") +
                   "</EMIT>"));
  EXPECT_FLOAT_EQ(list_.Get(0)->MinDelay, 0.2f);
  EXPECT_FLOAT_EQ(list_.Get(0)->MaxDelay, 0.2f);
  EXPECT_FLOAT_EQ(list_.Get(1)->MinDelay, 0.2f);
  EXPECT_FLOAT_EQ(list_.Get(1)->MaxDelay, 0.5f);
}

// Lifetimes a level asks for are kept within what a timed particle lives,
// as delays are kept above the shortest: an absurd one (read from a damaged
// level) gives particles a lifetime their word holds, and a sound one is
// read as it stands.
TEST_F(EmittersTest, LifetimesBeyondAParticlesLongestAreBroughtWithinIt) {
  struct Case {
    const char* lives;
    float min, max;
  };
  const float longest = static_cast<float>(kParticleMaxAgeMs);
  // The rows cover sound values, a maximum alone over the limit, and both over it. A negative
  // minimum stays as read, since only the upper end is held.
  const Case cases[] = {
      {"500 900", 500.0f, 900.0f},
      {"1000 10000000000", 1000.0f, longest},
      {"10000000000 1000000000000", longest, longest},
      {"300000000000000000000000000000000000000 300000000000000000000000000000000000000", longest, longest},
      {"15000 20000", longest, longest},
      {"-50 900", -50.0f, 900.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lives);
    std::string record = Record(6);
    const std::size_t at = record.find(" 500 900 ");
    ASSERT_NE(at, std::string::npos);
    record.replace(at + 1, 7, c.lives);
    list_.ResetAll();
    ASSERT_TRUE(Read("<EMIT> " + record + "</EMIT>"));
    ASSERT_EQ(Loaded(), 1);
    ParticleEmitter* e = list_.Get(0);
    EXPECT_FLOAT_EQ(e->MinLifetime, c.min);
    EXPECT_FLOAT_EQ(e->MaxLifetime, c.max);
    // Its particles, spawned near the view, live within the same bounds.
    e->Position = CVector3{0, 0, 0};
    for (int n = 0; n < 8; ++n) {
      // A countdown below zero makes the emitter due at once, without moving the clock; eight
      // rounds sample several lifetimes from the range.
      e->Countdown = -1.0f;
      list_.Update();
    }
    ASSERT_GT(AliveParticles(), 0);
    for (int i = 0; i < pool_->GetCapacity(); ++i) {
      const CParticle* p = pool_->GetParticle(i);
      if (p->State == PARTICLE_ALIVE) {
        EXPECT_LE(p->Lifetime, kParticleMaxAgeMs);
      }
    }
    pool_->ResetAll();
  }
}

TEST_F(EmittersTest, DamagedRecordsAreSkippedWholeAndTheSectionStillEnds) {
  CEnvInstance* crate = Place("Crate01", NewBoxTemplate("crate", 50.0f), CVector3{0, 0, 0});
  ASSERT_NE(crate, nullptr);
  struct Case {
    const char* what;
    std::string bad;
  };
  const Case cases[] = {
      {"type past the table", Record(19)},
      {"negative type", Record(-2)},
      {"missing instance", Record(6, "NoSuchCrate")},
      {"word for a number", "* 0.25 10 twenty 30 6 -1 2 -3 1 4 3 150 200 300 12.5 0 500 900 0 0.5 1 "
                            "-NULL_OBJECT- 1 \"x\" 1 1 1 1\r\n"},
      {"record cut short", "* 0.25 10 20 30 6 -1 2\r\n"},
      {"stray words", "garbage words here\r\n"},
  };
  for (const Case& c : cases) {
    list_.ResetAll();
    // The damaged record stands between two good ones. The second good one must land in slot 1,
    // which shows that a skipped record uses up no slot and that reading picks up again at the
    // right place.
    ASSERT_TRUE(Read("<EMIT>\r\n" + Record(6) + c.bad + Record(9, "Crate01") + "</EMIT>\r\nNEXT")) << c.what;
    EXPECT_EQ(rest_, "NEXT") << c.what;
    EXPECT_EQ(Loaded(), 2) << c.what;
    EXPECT_EQ(list_.Get(1)->Type, 9) << c.what;
    EXPECT_EQ(list_.Get(1)->Instance, crate) << c.what;
    EXPECT_EQ(list_.GetSkippedRecords(), 1) << c.what;
  }
  EXPECT_FALSE(Read("<EMI> " + Record(6) + "</EMIT>"));
  list_.ResetAll();
  EXPECT_FALSE(Read("<EMIT> " + Record(6) + Record(7)));  // no end: what was whole is kept
  EXPECT_EQ(Loaded(), 2);
}

// Instance names of the level file run to 127 characters, and so do the
// names the emitters are given: an emitter on such an instance, or with such
// a name, is read like any other.
TEST_F(EmittersTest, LongInstanceAndEmitterNamesAreReadWhole) {
  const std::string instance(127, 'c');
  const std::string named(100, 'n');
  CEnvInstance* crate = Place(instance.c_str(), NewBoxTemplate("crate", 50.0f), CVector3{0, 0, 0});
  ASSERT_NE(crate, nullptr);
  std::string record = Record(9, instance.c_str());
  record.replace(record.find("\"smoke\""), 7, "\"" + named + "\"");
  ASSERT_TRUE(Read("<EMIT>\r\n" + Record(6) + record + "</EMIT>\r\nNEXT"));
  EXPECT_EQ(rest_, "NEXT");
  EXPECT_EQ(list_.GetSkippedRecords(), 0);
  ASSERT_EQ(Loaded(), 2);
  EXPECT_EQ(list_.Get(1)->Instance, crate);
  EXPECT_EQ(std::string(list_.Get(1)->Name), named);

  // Written back, the record names its instance in full.
  std::string written;
  list_.WriteSection(&written);
  EXPECT_NE(written.find(" " + instance + " "), std::string::npos);
}

TEST_F(EmittersTest, MoreRecordsThanTheListAreReadPast) {
  std::string text = "<EMIT> ";
  // i % 19 keeps each type within the table, 0 to 18. With 40 slots the last five records are read
  // but not kept, so slot 39 must still hold record 39, of type 39 - 38 = 1.
  for (int i = 0; i < 45; ++i) text += Record(i % 19);
  ASSERT_TRUE(Read(text + "</EMIT> NEXT")) << list_.GetSkippedRecords();
  EXPECT_EQ(rest_, "NEXT");
  EXPECT_EQ(Loaded(), 40);
  EXPECT_EQ(list_.Get(39)->Type, 39 % 19);
}

TEST_F(EmittersTest, FarEmitterStaysDueAndEmitsWhenAViewComesNear) {
  // FindFree hands out an emitter that is already running, so the tests set only what they need.
  ParticleEmitter* e = list_.FindFree();
  ASSERT_NE(e, nullptr);
  e->Type = 9;
  e->Position = CVector3{5000, 0, 0};  // 1183 units is the reach (√1.4 × 1000)
  e->MinDelay = e->MaxDelay = 0.5f;
  e->MinLifetime = e->MaxLifetime = 300.0f;
  // The view is 5000 units away. Half a second passes and the countdown falls below zero, but
  // nothing is spawned and no new delay begins.
  for (int i = 0; i < 5; ++i) {
    Step(100);
    list_.Update();
  }
  EXPECT_EQ(AliveParticles(), 0);
  EXPECT_LT(e->Countdown, 0.0f);
  // Now the distance is 1000, less than 1183. A single particle comes, and the countdown starts
  // again at the full 0.5 s instead of carrying the overdue time along.
  g_EffectsHooks.ViewPositions[0] = CVector3{4000, 0, 0};
  Step(10);
  list_.Update();
  EXPECT_EQ(AliveParticles(), 1);
  EXPECT_FLOAT_EQ(e->Countdown, 0.5f);
  const CParticle* p = pool_->GetParticle(0);
  EXPECT_EQ(p->Lifetime, 300u);
  EXPECT_NE(p->Flags & PF_MOVING, 0u);
  EXPECT_EQ(p->Flags & PF_GROWING, 0u);
}

TEST_F(EmittersTest, LimitedEmitterWithNoRunningTimeEmitsOnceThenStops) {
  ParticleEmitter* e = list_.FindFree();
  e->Type = 9;
  e->Flags |= PEF_LIMITED;
  e->RunningTime = e->RunningTimeLeft = 0.0f;
  // A delay of 10 ms is over at each 20 ms step, so the second update spawns nothing because the
  // emitter stopped, not because it was waiting.
  e->MinDelay = e->MaxDelay = 0.01f;
  Step(20);
  list_.Update();
  EXPECT_EQ(AliveParticles(), 1);
  Step(20);
  list_.Update();
  EXPECT_EQ(e->Flags & PEF_RUNNING, 0u);
  EXPECT_EQ(AliveParticles(), 1);
  EXPECT_TRUE(list_.Restart(0));
  EXPECT_NE(e->Flags & PEF_RUNNING, 0u);
  EXPECT_FALSE(list_.Restart(40));
}

TEST_F(EmittersTest, ParticlesTakeVelocityColourAndTargetSizeFromTheEmitter) {
  ParticleEmitter* e = list_.FindFree();
  e->Type = 6;
  e->MinVelocity = CVector3{10, 20, 30};
  e->MaxVelocity = CVector3{10, 20, 30};
  e->Size = 200.0f;
  e->MinTargetSize = e->MaxTargetSize = 600.0f;
  e->MinLifetime = e->MaxLifetime = 2000.0f;
  e->Colour[0] = 1.0f;
  e->Colour[1] = 0.5f;
  e->Colour[2] = 0.0f;
  e->Colour[3] = 0.25f;
  e->Flags |= PEF_COLOURED | PEF_TARGET_SIZE | PEF_RATE_FROM_LIFETIME;
  Step(10);
  list_.Update();
  const CParticle* p = pool_->GetParticle(0);
  EXPECT_FLOAT_EQ(p->Velocity.y, 20.0f);
  // Alpha comes first, then red, green and blue, each times 255 and cut to a whole number: 0.25
  // gives 63 or 3F, 0.5 gives 127 or 7F.
  EXPECT_EQ(p->Colour, 0x3FFF7F00u);
  EXPECT_NE(p->Flags & PF_COLOURED, 0u);
  EXPECT_FLOAT_EQ(p->Size, 200.0f);
  EXPECT_FLOAT_EQ(p->TargetSize, 600.0f);
  EXPECT_FLOAT_EQ(p->SizeRate, 200.0f);  // (600 - 200) × 1000 / 2000
}

TEST_F(EmittersTest, AnObjectStandingOnTheEmitterBlowsItsParticlesSideways) {
  TestWorld world;
  TestObject tank(TestRecord(HLO_VEHICLE, 0, 0, 1, true, 300.0f));
  const CVector3 at = tank.GetPosition();
  ParticleEmitter* e = list_.FindFree();
  e->Type = 9;
  e->MinVelocity = e->MaxVelocity = CVector3{10, 20, 30};
  e->Position = CVector3{at.x, at.y - 50.0f, at.z};
  ParticleEmitter* far = list_.FindFree();
  far->Position = CVector3{at.x + 500.0f, at.y - 50.0f, at.z};
  // The radius is 100: e lies 50 below the object and is caught, far is over 500 away and is not.
  list_.Disturb(&tank, 100.0f);
  EXPECT_EQ(e->DisturbingObject, &tank);
  EXPECT_EQ(far->DisturbingObject, nullptr);
  // Exactly on it: closeness 1, no rise and six times the sideways speed.
  e->Position = at;
  Step(10);
  list_.Update();
  const CParticle* p = pool_->GetParticle(0);
  EXPECT_FLOAT_EQ(p->Velocity.x, 60.0f);
  EXPECT_FLOAT_EQ(p->Velocity.y, 0.0f);
  EXPECT_FLOAT_EQ(p->Velocity.z, 180.0f);
  // Once the object has gone out of reach the emitter forgets it.
  e->Position = CVector3{at.x + 400.0f, at.y, at.z};
  e->Countdown = -1.0f;
  Step(10);
  list_.Update();
  EXPECT_EQ(e->DisturbingObject, nullptr);
  // Index 2 is the second particle of e: the first update filled slot 0 for e and slot 1 for far.
  // With no object near, the emitter's own upward speed of 20 is back.
  EXPECT_FLOAT_EQ(pool_->GetParticle(2)->Velocity.y, 20.0f);
}

TEST_F(EmittersTest, SavedStatesRestoreTheLevelEmitters) {
  ASSERT_TRUE(Read("<EMIT> " + Record(6) + Record(7, "-NULL_OBJECT-", "0.5 1", 0) + "</EMIT>"));
  list_.Get(1)->Flags |= PEF_RUNNING;
  list_.Get(1)->RunningTimeLeft = 7.0f;
  ParticleEmitter* runtime = list_.FindFree();  // not from the level: not saved
  ASSERT_EQ(runtime, list_.Get(2));
  list_.Get(0)->Countdown = 0.125f;
  list_.Get(0)->Flags &= ~PEF_RUNNING;
  ByteWriter out;
  list_.SaveStates(out, 40);
  EXPECT_EQ(out.Size(), 40u * kEmitterStateBytes);

  CParticleEmitterList copy;
  // The saved states do not stand alone: the copy first reads the same level text, and the states
  // then go on top of it.
  const std::string section = "<EMIT> " + Record(6) + Record(7, "-NULL_OBJECT-", "0.5 1", 0) + "</EMIT>";
  EnvTextCursor cursor(section.c_str());
  ASSERT_TRUE(copy.ReadSection(cursor, 53, nullptr));
  ByteReader in(out.Data().data(), out.Size());
  ASSERT_TRUE(copy.LoadStates(in, 40));
  EXPECT_FLOAT_EQ(copy.Get(0)->Countdown, 0.125f);
  EXPECT_EQ(copy.Get(0)->Flags & PEF_RUNNING, 0u);
  EXPECT_NE(copy.Get(1)->Flags & PEF_RUNNING, 0u);
  EXPECT_FLOAT_EQ(copy.Get(1)->RunningTimeLeft, 7.0f);
  EXPECT_EQ(copy.Get(2)->Flags, 0u);

  // A record naming no slot is skipped; a cut buffer is reported.
  out.PatchU32(0, 5000);
  ByteReader again(out.Data().data(), out.Size());
  EXPECT_TRUE(copy.LoadStates(again, 40));
  // Loading first puts level emitters back as the level started them, so slot 0, stopped by the
  // earlier load, runs again once its record is dropped.
  EXPECT_NE(copy.Get(0)->Flags & PEF_RUNNING, 0u);  // back to its level-start state
  ByteReader cut(out.Data().data(), 20);
  EXPECT_FALSE(copy.LoadStates(cut, 40));
}

// An emitter spread over a region of the level: a spare emitter taken from
// it when it is stopped places its particles itself, and the region goes
// with its level, so that a record restarted after the level's reset never
// reaches the freed region.
TEST_F(EmittersTest, ARegionIsNeitherHandedOnWithASpareEmitterNorKeptPastItsLevel) {
  // Static because the hook below is a lambda without captures, which cannot reach ordinary
  // locals.
  static CRegionList* regions = nullptr;
  auto owned = std::make_unique<CRegionList>();
  regions = owned.get();
  EnvTextCursor regionText("2 REGION near 1 0 0 0 10 REGION far 1 800 0 0 10 ENDREGIONS");
  ASSERT_TRUE(regions->ReadText(regionText, 53));
  g_EffectsHooks.FindRegionById = [](int id) { return regions != nullptr ? regions->GetRegion(id) : nullptr; };
  // Stopped (flags 0) and spread over region 1, far along x.
  std::string stopped = Record(9, "-NULL_OBJECT-", "0.5 1.0", 0);
  // The number after the rate is the region; 1 is the one named far, around x = 800.
  stopped.replace(stopped.find(" 12.5 0 "), 8, " 12.5 1 ");
  const std::string section = "<EMIT> " + stopped + "</EMIT>";
  ASSERT_TRUE(Read(section));
  ASSERT_EQ(list_.Get(0)->Region, regions->GetRegion(1));

  ParticleEmitter* spare = list_.FindFree();
  // A stopped level emitter counts as spare. Had it kept the region, the particle would appear
  // near x = 800 instead of at 100.
  ASSERT_EQ(spare, list_.Get(0));
  spare->Position = CVector3{100, 0, 0};
  Step(10);
  list_.Update();
  ASSERT_EQ(AliveParticles(), 1);
  EXPECT_FLOAT_EQ(pool_->GetParticle(0)->Position.x, 100.0f);

  ASSERT_TRUE(Read(section));
  // The reset comes before the regions are freed: the emitter lets go of its region but keeps its
  // record, so Restart can still run it.
  list_.ResetAll();
  owned.reset();
  regions = nullptr;
  ASSERT_TRUE(list_.Restart(0));
  // 300 ms outlast the record's first countdown of 0.25 s, so the emitter is due.
  Step(300);
  list_.Update();
  ASSERT_EQ(AliveParticles(), 2);
  EXPECT_FLOAT_EQ(pool_->GetParticle(1)->Position.x, 10.0f);  // the record's own point
}

}  // namespace
}  // namespace effects_test
