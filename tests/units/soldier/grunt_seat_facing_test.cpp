// A rider faces the way his seat faces, turned from it as a soldier on foot
// facing straight ahead is turned from the world: as he boards the squad's
// jeep (whichever way the jeep stands), through the aim resets a cut-scene
// gives every soldier, and when his soldier's record and the jeep's are
// read back from a saved game.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/byte_reader.h"
#include "shell/game/object_records.h"
#include "units/seat_turn.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_save_tail.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/units_level_fixture.h"
#include "units/vehicle/vehicle.h"
#include "units/vehicle/vehicle_save_tail.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

// The squad's jeep, parked empty; a guard of the level who boards it and a
// soldier on foot who shows how a soldier facing straight ahead is turned.
constexpr int kJeepId = 131;
constexpr int kRiderId = 120;
constexpr int kWalkerId = 100;
// Within this of the seat's way (the jeep settles a little in its frames).
constexpr float kTolerance = 1.0f;

class GruntSeatFacingTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    if (HasFatalFailure()) return;
    Wake({kJeepId, kRiderId});
    jeep_ = AsVehicle(Object(kJeepId));
    rider_ = Soldier(kRiderId);
    CHLOGrunt* walker = Soldier(kWalkerId);
    ASSERT_TRUE(jeep_ != nullptr && rider_ != nullptr && walker != nullptr);
    straight_ = seat_turn::OnFoot(walker, 0.0f);
    // The jeep's first update puts it under its car dynamics, which then
    // turn it by its body's matrix.
    RunFrames(1);
  }
  // The jeep turned to `heading` where it stands, its parts and riders with it.
  void TurnJeep(float heading) {
    jeep_->Instance->SetMatrixAngles(CVector3{0.0f, heading, 0.0f});
    jeep_->PlaceParts();
    jeep_->Instance->UpdateRelativeChildren();
    RunFrames(1);
    ASSERT_NEAR(seat_turn::Apart(jeep_->Heading(), heading), 0.0f, 1.0f) << "the jeep turned";
  }
  void Board() {
    rider_->SetMovementState(MS_STAND);
    ASSERT_EQ(rider_->EnterVehicle(jeep_, CREW_DRIVER, 0, true), 1);
    ASSERT_EQ(jeep_->GetDriver(), rider_);
  }
  ::testing::AssertionResult FacesHisSeat() const {
    const float turn = seat_turn::FromSeat(rider_);
    if (std::isnan(turn)) return ::testing::AssertionFailure() << "not on a seat";
    const float off = seat_turn::Apart(turn, straight_);
    if (std::fabs(off) <= kTolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "turned " << off << " from his seat's way (heading of the jeep "
                                         << jeep_->Heading() << ")";
  }
  CHLOVehicle* jeep_ = nullptr;
  CHLOGrunt* rider_ = nullptr;
  float straight_ = 0.0f;
};

TEST_F(GruntSeatFacingTest, ARiderFacesHisSeatAsHeBoardsAndThroughACutScenesAimResets) {
  for (const float heading : {0.0f, 100.0f, 230.0f}) {
    SCOPED_TRACE(heading);
    if (rider_->vehicle != nullptr) {
      ASSERT_EQ(rider_->ExitVehicle(false, true), 1);
    }
    ASSERT_NO_FATAL_FAILURE(TurnJeep(heading));
    ASSERT_NO_FATAL_FAILURE(Board());
    EXPECT_TRUE(FacesHisSeat()) << "as he sits down";
    RunFrames(3);
    EXPECT_TRUE(FacesHisSeat()) << "riding";
    // A cut-scene puts every soldier's aim straight at its start and again
    // at its end.
    rider_->ResetAimRotation();
    EXPECT_TRUE(FacesHisSeat()) << "after the aim reset";
    rider_->ResetAimRotation();
    RunFrames(3);
    EXPECT_TRUE(FacesHisSeat()) << "riding after the second aim reset";
  }
}

TEST_F(GruntSeatFacingTest, ARiderReadBackFromASavedGameFacesHisSeat) {
  InstallVehicleSaveTail();
  InstallSoldierSaveTail();
  ASSERT_NO_FATAL_FAILURE(TurnJeep(140.0f));
  ASSERT_NO_FATAL_FAILURE(Board());
  RunFrames(3);
  ASSERT_TRUE(FacesHisSeat());
  const float heading = jeep_->Heading();
  ByteWriter soldierRecord, jeepRecord;
  SaveObject(rider_, soldierRecord);
  SaveObject(jeep_, jeepRecord);
  // Out and away, facing elsewhere, as the fresh level of a restore has him.
  ASSERT_EQ(rider_->ExitVehicle(false, true), 1);
  rider_->SetRotation(CVector3{0.0f, 75.0f, 0.0f});
  RunFrames(1);
  ByteReader soldierIn(soldierRecord.Data().data(), soldierRecord.Data().size());
  ByteReader jeepIn(jeepRecord.Data().data(), jeepRecord.Data().size());
  ASSERT_TRUE(LoadObject(rider_, soldierIn));
  ASSERT_TRUE(LoadObject(jeep_, jeepIn));
  SettleObject(rider_);
  SettleObject(jeep_);
  ASSERT_EQ(jeep_->GetDriver(), rider_);
  ASSERT_NEAR(seat_turn::Apart(jeep_->Heading(), heading), 0.0f, 1.0f) << "the jeep as saved";
  EXPECT_TRUE(FacesHisSeat()) << "as read back";
  RunFrames(3);
  EXPECT_TRUE(FacesHisSeat()) << "riding on";
  rider_->ResetAimRotation();
  RunFrames(1);
  EXPECT_TRUE(FacesHisSeat()) << "after a cut-scene's aim reset";
}

}  // namespace
