/*
 * Keeps a fixed table of camera records and moves, aims and shows them. Setters only store
 * settings in a record. Update then walks the table: UpdateCamera settles which camera takes or
 * leaves a viewport, and Pose computes the wanted position and target for its kind. Moves end in
 * MoveBy, which may collide with the world, or in JumpBy, which does not. ApplyViewport hands the
 * shown camera's result to the render camera, so it belongs after Update. Both stages share
 * shown_, the link between viewports and records, and the CAMA_RUNNING flag that goes with it.
 */
#include "world/cameras/movie_camera.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/maths/angles.h"
#include "foundation/maths/random_tables.h"
#include "foundation/system/debug_output.h"
#include "foundation/time/timer.h"
#include "render/geometry/camera.h"
#include "render/geometry/geometry_ops.h"
#include "render/volumes/sphere.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/regions/region_list.h"

using namespace geom;

namespace {
// The sphere a colliding camera moves as (world units).
constexpr float kCameraRadius = 20.0f;
// Moves shorter than this (squared) are ignored, and targets nearer than it do not turn the camera.
constexpr float kMinMoveSquared = 0.1f;
// A colliding move longer than this only writes a debug trace; the move is still carried out.
constexpr float kLargeMove = 1000.0f;
}  // namespace

// Returns the mean of the last kSmoothingSamples samples. The first sample after a clear fills the
// whole ring, so the mean starts exactly there instead of being dragged towards zero. A later jump
// of distance d then shifts the result by d / kSmoothingSamples per call.
CVector3 SmoothingBuffer::Add(const CVector3& sample) {
  if (Count == 0) {
    for (CVector3& s : Samples) s = sample;
    // Count goes straight from 0 to full, so the division below is right from the first call.
    Count = kSmoothingSamples;
    Next = 0;
  } else {
    Samples[Next] = sample;
  }
  Next = (Next + 1) % kSmoothingSamples;
  CVector3 sum{0, 0, 0};
  for (const CVector3& s : Samples) sum = sum + s;
  return sum * (1.0f / kSmoothingSamples);
}

CMovieCamera::CMovieCamera(CCamera* renderCamera) : render_(renderCamera) { Reset(); }

// Puts the records and viewports back to their empty state, with -1 meaning no camera. The world,
// clock and render pointers are not touched, so SetWorld need not be called again.
void CMovieCamera::Reset() {
  for (int n = 0; n < kMaxMovieCameras; ++n) records_[n] = MovieCameraRecord{};
  for (int v = 0; v < kMovieViewports; ++v) {
    shown_[v] = pending_[v] = viewCameras_[v] = -1;
    smoothingLock_[v] = 0;
    smoothPosition_[v].Clear();
    smoothTarget_[v].Clear();
  }
  active_ = -1;
  jump_ = 0;
  override_ = 0;
  triggersEnabled_ = 1;
  triggerCamera_ = -1;
}

void CMovieCamera::SetWorld(CEnvironment* environment, CRegionList* regions, const EnvWaypointList* waypoints) {
  environment_ = environment;
  regions_ = regions;
  waypoints_ = waypoints;
}

// Game time in ms. Without a clock it stays 0, so timed effects do not advance.
std::uint32_t CMovieCamera::Now() const { return clock_ != nullptr ? clock_->GetGameTime() : 0u; }

// Bounds check shared by the setters: an index out of range gives null and the setter does
// nothing. It does not test CAMA_IN_USE, so a free slot can be written too, but InitRecord wipes
// that when the slot is handed out.
MovieCameraRecord* CMovieCamera::Rec(int n) { return n >= 0 && n < kMaxMovieCameras ? &records_[n] : nullptr; }

MovieCameraRecord* CMovieCamera::GetCameraRecord(int n) { return Rec(n); }

const MovieCameraRecord* CMovieCamera::GetCameraRecord(int n) const {
  return n >= 0 && n < kMaxMovieCameras ? &records_[n] : nullptr;
}

bool CMovieCamera::IsUsed(int n) const {
  const MovieCameraRecord* r = GetCameraRecord(n);
  return r != nullptr && (r->FlagsA & CAMA_IN_USE) != 0;
}

// --- records -------------------------------------------------------------------------

void CMovieCamera::InitRecord(MovieCameraRecord& r, int n, const char* name) {
  // Wiping first matters because DeleteCamera clears only FlagsA, so a reused slot still holds the
  // former camera's callbacks, tracks and regions.
  r = MovieCameraRecord{};
  if (name != nullptr && name[0] != 0)
    std::snprintf(r.Name, sizeof(r.Name), "%s", name);
  else
    std::snprintf(r.Name, sizeof(r.Name), "CAMERA%d", n);
  r.FlagsA = CAMA_IN_USE | CAMA_POSE_AFRESH | CAMA_COLLISION;
  r.FlagsB = CAMB_SMOOTH;
  r.Kind = CAMFREE;
  r.FieldOfView = 70.0f;
}

// Takes the lowest free slot and returns its index, or -1 when the table is full.
int CMovieCamera::CreateCamera(const char* name) {
  for (int n = 0; n < kMaxMovieCameras; ++n) {
    if (records_[n].FlagsA & CAMA_IN_USE) continue;
    InitRecord(records_[n], n, name);
    return n;
  }
  return -1;
}

// Exact, case-sensitive match. Names are not kept unique, so with duplicates the lowest slot wins.
int CMovieCamera::FindCamera(const char* name) const {
  if (name == nullptr) return -1;
  for (int n = 0; n < kMaxMovieCameras; ++n)
    if ((records_[n].FlagsA & CAMA_IN_USE) && std::strcmp(records_[n].Name, name) == 0) return n;
  return -1;
}

void CMovieCamera::SetName(int n, const char* name) {
  if (MovieCameraRecord* r = Rec(n)) std::snprintf(r->Name, sizeof(r->Name), "%s", name != nullptr ? name : "");
}

const char* CMovieCamera::GetName(int n) const {
  const MovieCameraRecord* r = GetCameraRecord(n);
  return r != nullptr ? r->Name : "";
}

void CMovieCamera::MarkCamera(int n) {
  if (MovieCameraRecord* r = Rec(n)) r->FlagsA |= CAMA_MARKED;
}

void CMovieCamera::UnmarkCamera(int n) {
  if (MovieCameraRecord* r = Rec(n)) r->FlagsA &= ~CAMA_MARKED;
}

// Marks are left in place, so a camera that must go in a later pass has to be unmarked first.
void CMovieCamera::ClearUnmarked() {
  for (int n = 0; n < kMaxMovieCameras; ++n)
    if (!(records_[n].FlagsA & CAMA_MARKED)) DeleteCamera(n);
}

// Detaches the camera from the viewports before freeing the slot, because shown_, pending_ and
// viewCameras_ hold plain indices that would otherwise pass to the next camera created there.
// StopViewport also releases triggerCamera_.
void CMovieCamera::DeleteCamera(int n) {
  MovieCameraRecord* r = Rec(n);
  if (r == nullptr) return;
  const int v = GetViewport(n);
  if (v >= 0) StopViewport(v);
  for (int k = 0; k < kMovieViewports; ++k) {
    if (pending_[k] == n) pending_[k] = -1;
    if (viewCameras_[k] == n) viewCameras_[k] = -1;
  }
  if (active_ == n) active_ = -1;
  r->FlagsA = 0;
}

// Returns the former active camera so that the caller can put it back later.
int CMovieCamera::SetActiveCamera(int n) {
  const int previous = active_;
  active_ = n;
  return previous;
}

// --- pose ---------------------------------------------------------------------------------

void CMovieCamera::SetPosition(int n, const CVector3& position) {
  // BasePosition is the origin for the dolly and the place StopCamera returns to, so it moves
  // along. This places the camera directly, with no collision test and no zone update.
  if (MovieCameraRecord* r = Rec(n)) r->BasePosition = r->Position = r->Desired = position;
}

void CMovieCamera::GetPosition(int n, CVector3* out) const {
  const MovieCameraRecord* r = GetCameraRecord(n);
  // While the override is on, this position is reported for whichever n is asked, even an invalid
  // one. CanSee and ApplyViewport read through here and so follow it, while the record's own
  // Position stays as it was.
  if (override_ == 1)
    *out = overridePosition_;
  else
    *out = r != nullptr ? r->Position : CVector3{0, 0, 0};
}

void CMovieCamera::SetOverride(bool on, const CVector3& position) {
  override_ = on ? 1 : 0;
  overridePosition_ = position;
}

namespace {
// Brings an angle into [0, 360).  A tiny negative angle plus 360 rounds to
// 360 itself in floats, which is 0.
float Wrap360(float a) {
  // The result of fmod keeps the sign of its input: -450 becomes -90 here and 270 on the next
  // line.
  a = std::fmod(a, 360.0f);
  if (a < 0.0f) a += 360.0f;
  return a >= 360.0f ? 0.0f : a;
}
}  // namespace

void CMovieCamera::TurnBy(int n, const CVector3& delta) {
  if (MovieCameraRecord* r = Rec(n))
    r->Angles = {Wrap360(r->Angles.x + delta.x), Wrap360(r->Angles.y + delta.y), Wrap360(r->Angles.z + delta.z)};
}

// Stored as given; only TurnBy wraps the angles.
void CMovieCamera::SetAngles(int n, const CVector3& angles) {
  if (MovieCameraRecord* r = Rec(n)) r->Angles = angles;
}

void CMovieCamera::LookAlong(int n, const CVector3& direction) {
  // The direction is treated as a point seen from the origin, so only its heading counts, not its
  // length.
  if (MovieCameraRecord* r = Rec(n)) AnglesBetweenPoints(direction, CVector3{0, 0, 0}, &r->Angles);
}

namespace {
// Drops the motion flags and follow frame of the former kind, which would otherwise go on steering
// the new one. Object, offsets and callbacks survive, so callers set those they need after this
// call.
void ChangeKind(MovieCameraRecord& r, int kind) {
  r.Kind = kind;
  r.HasFollowFrame = false;
  r.FlagsA &= ~CAMA_MOTION_MASK;
  r.FlagsA |= CAMA_POSE_AFRESH;
}
}  // namespace

void CMovieCamera::MakeFree(int n) {
  if (MovieCameraRecord* r = Rec(n)) ChangeKind(*r, CAMFREE);
}

void CMovieCamera::SetTargetPosition(int n, const CVector3& point) {
  if (MovieCameraRecord* r = Rec(n)) {
    ChangeKind(*r, CAMTARGPOS);
    r->TargetPoint = point;
  }
}

void CMovieCamera::SetTargetObject(int n, CEnvInstance* object) {
  if (MovieCameraRecord* r = Rec(n)) {
    ChangeKind(*r, CAMTARGOBJ);
    r->Object = object;
  }
}

void CMovieCamera::SetChaseObject(int n, CEnvInstance* object) {
  if (MovieCameraRecord* r = Rec(n)) {
    ChangeKind(*r, CAMCHASEOBJ);
    r->Object = object;
    // Default offsets in the chased object's own axes, turned by ComputeChasePose. SetTargetOffset
    // and SetChaseOffset must therefore be called after this method, or their values are
    // overwritten.
    r->TargetOffset = {0.0f, 50.0f, 0.0f};
    r->ChaseOffset = {0.0f, 150.0f, 300.0f};
    SetZoneFromObject(n, object);
  }
}

void CMovieCamera::SetTargetPoint(int n, const CVector3& point) {
  if (MovieCameraRecord* r = Rec(n)) r->TargetPoint = point;
}

void CMovieCamera::SetTargetOffset(int n, const CVector3& offset) {
  if (MovieCameraRecord* r = Rec(n)) r->TargetOffset = offset;
}

void CMovieCamera::SetChaseOffset(int n, const CVector3& offset) {
  if (MovieCameraRecord* r = Rec(n)) r->ChaseOffset = offset;
}

void CMovieCamera::SetChasedObject(int n, CEnvInstance* object) {
  if (MovieCameraRecord* r = Rec(n)) r->Object = object;
}

void CMovieCamera::SetLookAtObject(int n, CEnvInstance* object) {
  if (MovieCameraRecord* r = Rec(n)) r->LookAtObject = object;
}

void CMovieCamera::SetZoneFromObject(int n, CEnvInstance* instance) {
  // The zone is the root of the instance's hierarchy, not the instance itself. Null leaves the
  // camera without a zone, and a colliding move then starts from the environment's root.
  if (MovieCameraRecord* r = Rec(n)) r->Zone = instance != nullptr ? instance->GetRoot() : nullptr;
}

CEnvInstance* CMovieCamera::GetZone(int n) const {
  const MovieCameraRecord* r = GetCameraRecord(n);
  return r != nullptr ? r->Zone : nullptr;
}

void CMovieCamera::ClearMotionFlags(int n) {
  if (MovieCameraRecord* r = Rec(n)) r->FlagsA &= ~static_cast<std::uint32_t>(CAMA_MOTION_MASK);
}

// --- timed effects, sources, triggers ------------------------------------------------------

void CMovieCamera::StartShake(int n, float magnitude, float delay, float duration) {
  MovieCameraRecord* r = Rec(n);
  // A shake in progress is not restarted, so ShakeBase cannot be captured from an already shaken
  // position.
  if (r == nullptr || (r->FlagsA & CAMA_SHAKE)) return;
  r->ShakeMagnitude = magnitude;
  // A fresh value has no time stamp; RunEffects stamps it when the camera is next posed, and the
  // delay counts from then.
  r->Shake = CameraTimedValue{};
  r->Shake.Delay = delay;
  r->Shake.Duration = duration;
  r->ShakeBase = r->Position;
  r->FlagsA |= CAMA_SHAKE;
}

void CMovieCamera::SetFieldOfView(int n, float degrees) {
  if (MovieCameraRecord* r = Rec(n)) {
    r->FieldOfView = degrees;
    // A ramp left on would overwrite this value on the next posed frame.
    r->FlagsA &= ~CAMA_FOV_RAMP;
  }
}

float CMovieCamera::GetFieldOfView(int n) const {
  const MovieCameraRecord* r = GetCameraRecord(n);
  return r != nullptr ? r->FieldOfView : 0.0f;
}

void CMovieCamera::StartFieldOfViewRamp(int n, float from, float to, float delay, float duration) {
  MovieCameraRecord* r = Rec(n);
  if (r == nullptr) return;
  r->FovRamp = CameraTimedValue{from, to, delay, duration, 0, false};
  // Shows the starting angle at once, rather than keeping the old one until the camera is next
  // posed.
  r->FieldOfView = from;
  r->FlagsA |= CAMA_FOV_RAMP;
}

void CMovieCamera::StartDolly(int n, float startDistance, float endDistance, float delay, float duration,
                              const CVector3& direction) {
  MovieCameraRecord* r = Rec(n);
  if (r == nullptr) return;
  // The distances are measured from BasePosition along the direction, which is not normalised
  // here: a direction of length 2 doubles them.
  r->Dolly = CameraTimedValue{startDistance, endDistance, delay, duration, 0, false};
  r->DollyDirection = direction;
  r->FlagsA |= CAMA_DOLLY;
}

// Returns 1 when added, or 0 for a bad index, a null callback or a full list. Once a camera has a
// source, PoseFree ignores its position track and ComputeChasePose ignores its chase offset.
int CMovieCamera::AddSource(int n, CameraSourceCallback callback, float weight, void* parameter) {
  MovieCameraRecord* r = Rec(n);
  if (r == nullptr || callback == nullptr || r->SourceCount >= kMaxCameraSources) return 0;
  r->Sources[r->SourceCount++] = {callback, weight, parameter};
  return 1;
}

void CMovieCamera::RemoveSource(int n, CameraSourceCallback callback) {
  MovieCameraRecord* r = Rec(n);
  if (r == nullptr) return;
  for (int i = 0; i < r->SourceCount; ++i) {
    if (r->Sources[i].Callback != callback) continue;
    // Closes the gap so that the used entries stay packed from 0 to SourceCount - 1. Only the
    // first match goes; a callback added twice needs two calls.
    for (int k = i + 1; k < r->SourceCount; ++k) r->Sources[k - 1] = r->Sources[k];
    --r->SourceCount;
    return;
  }
}

void CMovieCamera::ClearSources(int n) {
  if (MovieCameraRecord* r = Rec(n)) r->SourceCount = 0;
}

void CMovieCamera::SetTargetCallback(int n, CameraTargetCallback callback) {
  if (MovieCameraRecord* r = Rec(n)) r->TargetCallback = callback;
}

void CMovieCamera::SetPostCallback(int n, CameraPostCallback callback, void* parameter) {
  if (MovieCameraRecord* r = Rec(n)) {
    r->PostCallback = callback;
    r->PostParameter = parameter;
  }
}

void CMovieCamera::SetRegionTrigger(int n, int region) {
  MovieCameraRecord* r = Rec(n);
  if (r == nullptr) return;
  // Region and distance triggers exclude each other, so the last one set wins. Repeated calls
  // collect regions; a duplicate or one beyond kMaxCameraRegions is not added.
  r->FlagsA = (r->FlagsA | CAMA_REGION_TRIGGER) & ~CAMA_DISTANCE_TRIGGER;
  for (int i = 0; i < r->RegionCount; ++i)
    if (r->Regions[i] == region) return;
  if (r->RegionCount < kMaxCameraRegions) r->Regions[r->RegionCount++] = region;
}

void CMovieCamera::SetDistanceTrigger(int n, float distance) {
  MovieCameraRecord* r = Rec(n);
  if (r == nullptr) return;
  // The same distance serves both ways: the camera starts when the tracked object is within it and
  // gives way when the object is beyond it.
  r->FlagsA = (r->FlagsA | CAMA_DISTANCE_TRIGGER) & ~CAMA_REGION_TRIGGER;
  r->TriggerDistance = distance;
}

void CMovieCamera::SetTimeLimit(int n, float ms) {
  if (MovieCameraRecord* r = Rec(n)) {
    r->TimeLimit = ms;
    // While this flag is set, UpdateCamera checks the time instead of the region or distance exit,
    // so leaving the region no longer ends the camera.
    r->FlagsB |= CAMB_TIME_LIMIT;
  }
}

void CMovieCamera::ClearTriggers(int n) {
  if (MovieCameraRecord* r = Rec(n)) {
    r->FlagsA &= ~(CAMA_REGION_TRIGGER | CAMA_DISTANCE_TRIGGER);
    r->FlagsB &= ~CAMB_TIME_LIMIT;
    r->RegionCount = 0;
    r->CurrentRegion = -1;
  }
}

void CMovieCamera::SetAngleLimits(int n, std::uint32_t limits) {
  if (MovieCameraRecord* r = Rec(n)) r->AngleLimits = limits;
}

void CMovieCamera::SetFollowMode(int n, std::uint32_t mode) {
  if (MovieCameraRecord* r = Rec(n)) r->FollowMode = mode;
}

void CMovieCamera::SetFollowFrame(int n, const CMatrix& frame) {
  if (MovieCameraRecord* r = Rec(n)) {
    r->FollowFrame = frame;
    r->HasFollowFrame = true;
  }
}

void CMovieCamera::ClearFollowFrame(int n) {
  if (MovieCameraRecord* r = Rec(n)) r->HasFollowFrame = false;
}

void CMovieCamera::SetAimMode(int n, bool on) {
  // In aim mode a CAMTARGOBJ camera looks at the default look-at object, if there is one, instead
  // of its own Object.
  if (MovieCameraRecord* r = Rec(n)) r->FlagsA = on ? r->FlagsA | CAMA_AIM_MODE : r->FlagsA & ~CAMA_AIM_MODE;
}

void CMovieCamera::SetWorldCollision(int n, bool on) {
  if (MovieCameraRecord* r = Rec(n)) r->FlagsA = on ? r->FlagsA | CAMA_COLLISION : r->FlagsA & ~CAMA_COLLISION;
}

void CMovieCamera::SetUnstick(int n) {
  // Stays set until MoveBy gets the camera to within one unit of where it was sent.
  if (MovieCameraRecord* r = Rec(n)) r->FlagsB |= CAMB_UNSTICK;
}

// --- viewports ---------------------------------------------------------------------------------

void CMovieCamera::StartCamera(int v, int n) {
  MovieCameraRecord* r = Rec(n);
  if (r == nullptr || v < 0 || v >= kMovieViewports || !(r->FlagsA & CAMA_IN_USE)) return;
  // A camera with CAMB_NO_RESTART starts once; later calls are ignored and the viewport keeps what
  // it shows.
  if ((r->FlagsB & (CAMB_NO_RESTART | CAMB_STARTED)) == (CAMB_NO_RESTART | CAMB_STARTED)) return;
  r->FlagsB |= CAMB_STARTED;
  r->StartTime = Now();
  const int before = shown_[v];
  // Restarting the camera already shown keeps its PreviousCamera, so it never becomes its own
  // predecessor.
  if (before != n) {
    r->PreviousCamera = before;
    StopViewport(v);
  }
  // A camera can be shown in one viewport only.
  const int elsewhere = GetViewport(n);
  // Only the link is cut. StopViewport would also clear triggerCamera_, though this camera goes on
  // running in its new viewport.
  if (elsewhere >= 0 && elsewhere != v) shown_[elsewhere] = -1;
  shown_[v] = n;
  // The buffers still hold the last camera's samples. Emptied, they make ComputeChasePose below
  // return the unsmoothed pose, and the camera snaps there instead of gliding in from the old
  // view.
  smoothPosition_[v].Clear();
  smoothTarget_[v].Clear();
  if (r->Kind == CAMCHASEOBJ && r->Object != nullptr) {
    ComputeChasePose(n, v);
    r->Position = r->Desired;
  }
  // Drops the sample just added, so smoothing begins afresh with the first posed frame.
  smoothPosition_[v].Clear();
  smoothTarget_[v].Clear();
  r->FlagsA |= CAMA_RUNNING;
}

// Leaves the viewport showing nothing. Releasing triggerCamera_ lets another trigger fire, since
// UpdateCamera allows one triggered camera at a time.
void CMovieCamera::StopViewport(int v) {
  if (v < 0 || v >= kMovieViewports) return;
  const int n = shown_[v];
  if (n >= 0) records_[n].FlagsA &= ~CAMA_RUNNING;
  if (n >= 0 && n == triggerCamera_) triggerCamera_ = -1;
  shown_[v] = -1;
}

// Only files a request. UpdateCamera carries it out, and only while there is a tracked object.
void CMovieCamera::SetViewportCamera(int v, int n) {
  if (v >= 0 && v < kMovieViewports) pending_[v] = n;
}

void CMovieCamera::ClearViewportCamera(int v) {
  if (v >= 0 && v < kMovieViewports) pending_[v] = -1;
}

void CMovieCamera::ResetViewportBlend(int v) {
  if (v < 0 || v >= kMovieViewports) return;
  smoothPosition_[v].Clear();
  smoothTarget_[v].Clear();
}

int CMovieCamera::GetViewportCamera(int v) const { return v >= 0 && v < kMovieViewports ? shown_[v] : -1; }

// Returns the viewport showing n, or -1. Idle viewports hold -1 themselves, so the test on n keeps
// a negative index from matching one of them.
int CMovieCamera::GetViewport(int n) const {
  for (int v = 0; v < kMovieViewports; ++v)
    if (shown_[v] == n && n >= 0) return v;
  return -1;
}

int CMovieCamera::GetViewCamera(int v) const { return v >= 0 && v < kMovieViewports ? viewCameras_[v] : -1; }

void CMovieCamera::SetViewCamera(int v, int n) {
  if (v >= 0 && v < kMovieViewports) viewCameras_[v] = n;
}

void CMovieCamera::StopCamera(int n) {
  MovieCameraRecord* r = Rec(n);
  if (r == nullptr) return;
  // Ends the camera's motion, not its display: it goes back to BasePosition and keeps its
  // viewport. The field of view stays at the value the ramp had reached.
  r->Position = r->Desired = r->BasePosition;
  r->FlagsA &= ~(CAMA_POSITION_SPLINE | CAMA_POSITION_LINES | CAMA_TARGET_SPLINE | CAMA_TARGET_LINES |
                 CAMA_SHAKE | CAMA_DOLLY | CAMA_FOV_RAMP);
  r->PositionTrack.Progress = r->TargetTrack.Progress = 0.0f;
  r->PositionTrack.Stamped = r->TargetTrack.Stamped = false;
}

void CMovieCamera::StopAll() {
  for (int n = 0; n < kMaxMovieCameras; ++n)
    if (records_[n].FlagsA & CAMA_IN_USE) StopCamera(n);
}

// Turns camera a into a CAMTARGPOS camera that travels from its own pose to b's in ms. The end
// pose is copied now, so later movement of b is not followed.
void CMovieCamera::BlendCameras(int a, int b, float ms) {
  MovieCameraRecord* ra = Rec(a);
  const MovieCameraRecord* rb = GetCameraRecord(b);
  if (ra == nullptr || rb == nullptr) return;
  // Where a looks now: its target, or a point ahead along its angles.
  CVector3 lookA = ra->TargetPoint;
  // A free camera is steered by its angles and its TargetPoint may be stale, so a point 100 units
  // ahead stands for its view.
  if (ra->Kind == CAMFREE) {
    lookA = ra->Position;
    AddDirection(&lookA, ra->Angles.x, ra->Angles.y, 100.0f);
  }
  CVector3 lookB = rb->TargetPoint;
  if (rb->Kind == CAMFREE) {
    lookB = rb->Position;
    AddDirection(&lookB, rb->Angles.x, rb->Angles.y, 100.0f);
  }
  ra->BlendPositions[0] = ra->Position;
  ra->BlendPositions[1] = rb->Position;
  ra->BlendTargets[0] = lookA;
  ra->BlendTargets[1] = lookB;
  // Has to come before the track calls: it changes the kind and clears the motion flags, and must
  // not undo what they set up.
  SetTargetPosition(a, lookA);
  SetPositionTrackPoints(a, ra->BlendPositions, 2, false, TRACK_TIMED);
  SetTargetTrackPoints(a, ra->BlendTargets, 2, false, TRACK_TIMED);
  SetPositionTrackSpeed(a, ms, 0.0f, 0.0f);
  SetTargetTrackSpeed(a, ms, 0.0f, 0.0f);
}

// --- objects and regions ------------------------------------------------------------------------

bool CMovieCamera::ObjectPosition(const CEnvInstance* object, CVector3* out) const {
  // On null, out keeps its value. Callers rely on this, either by testing the result or by
  // preparing a default first.
  if (object == nullptr) return false;
  object->GetPosition(out);
  return true;
}

// Turns an offset from the object's axes into world axes; callers add the position themselves.
// Without an object the offset is taken as already being in world axes.
CVector3 CMovieCamera::InObjectFrame(const CEnvInstance* object, const CVector3& offset) const {
  CVector3 out = offset;
  if (object != nullptr) object->GetWorldMatrix().RotateVector(offset, &out);
  return out;
}

bool CMovieCamera::RegionHolds(int region, const CVector3& point) const {
  const CRegion* r = regions_ != nullptr ? regions_->GetRegion(region) : nullptr;
  return r != nullptr && r->ContainsPoint(point);
}

int CMovieCamera::FindByObject(const CEnvInstance* object) const {
  for (int n = 0; n < kMaxMovieCameras; ++n)
    if ((records_[n].FlagsA & CAMA_IN_USE) && records_[n].Object == object) return n;
  return -1;
}

// Clears at most one vanished object per call and returns 1 if it did, so a caller that wants them
// all gone repeats it until it returns 0.
int CMovieCamera::DropMissingObjects() {
  if (environment_ == nullptr) return 0;
  for (int n = 0; n < kMaxMovieCameras; ++n) {
    MovieCameraRecord& r = records_[n];
    if ((r.FlagsA & CAMA_IN_USE) && r.Object != nullptr && !environment_->ContainsInstance(r.Object)) {
      r.Object = nullptr;
      return 1;
    }
  }
  return 0;
}

bool CMovieCamera::CanSee(int n, const CVector3& point) const {
  CVector3 from;
  GetPosition(n, &from);
  return CanSeeFrom(n, from, point);
}

bool CMovieCamera::CanSeeFrom(int n, const CVector3& from, const CVector3& point) const {
  // With no world loaded nothing can block the view.
  if (environment_ == nullptr) return true;
  const MovieCameraRecord* r = GetCameraRecord(n);
  return environment_->LineOfSight(r != nullptr ? r->Zone : nullptr, from, point, nullptr, nullptr, 8, nullptr) == 1;
}

// --- the frame -----------------------------------------------------------------------------------

void CMovieCamera::Update() {
  // Slots are updated in index order, so a camera started by a lower slot is posed in the same
  // frame, while one started by a higher slot waits for the next.
  for (int n = 0; n < kMaxMovieCameras; ++n)
    if (records_[n].FlagsA & (CAMA_IN_USE | CAMA_RUNNING)) UpdateCamera(n);
}

void CMovieCamera::StartByTrigger(int v, int n) {
  MovieCameraRecord& r = records_[n];
  r.FlagsB |= CAMB_STARTED;
  r.StartTime = Now();
  if ((r.FlagsB & CAMB_OVERLAY) && overlay_ != nullptr) overlay_(v, true);
  // A camera that may not start again still takes the screen the first time.
  const std::uint32_t noRestart = r.FlagsB & CAMB_NO_RESTART;
  r.FlagsB &= ~CAMB_NO_RESTART;
  // Both CAMB_STARTED and CAMB_NO_RESTART would make StartCamera return at once. The second flag
  // is lifted for this call and then put back, so later starts are refused.
  StartCamera(v, n);
  r.FlagsB |= noRestart;
  triggerCamera_ = n;
}

void CMovieCamera::ReturnToPrevious(int v, int n) {
  MovieCameraRecord& r = records_[n];
  if ((r.FlagsB & CAMB_OVERLAY) && overlay_ != nullptr) overlay_(v, false);
  const int previous = r.PreviousCamera;
  if (triggerCamera_ == n) triggerCamera_ = -1;
  // The previous camera may have been deleted since, hence the IsUsed test.
  if (previous >= 0 && previous != n && IsUsed(previous)) {
    StartCamera(v, previous);
    // StartCamera can refuse the previous camera because of CAMB_NO_RESTART. Then n is still shown
    // and must be taken off here, or it would never leave.
    if (shown_[v] == n) StopViewport(v);
  } else {
    StopViewport(v);
  }
}

void CMovieCamera::UpdateCamera(int n) {
  MovieCameraRecord& r = records_[n];
  CVector3 tracked{};
  // Without a tracked object no camera is started or ended here; running ones are still posed.
  const bool haveTracked = ObjectPosition(tracked_, &tracked);
  if (r.FlagsA & CAMA_RUNNING) {
    const int v = GetViewport(n);
    if (v >= 0 && haveTracked) {
      // The exits are tried in a fixed order, and only the first that applies is looked at: a
      // pending camera, then time limit, region, distance.
      if (pending_[v] >= 0 && pending_[v] != n) {
        const int next = pending_[v];
        pending_[v] = -1;
        if ((r.FlagsB & CAMB_OVERLAY) && overlay_ != nullptr) overlay_(v, false);
        StartCamera(v, next);
      } else if ((r.FlagsB & CAMB_TIME_LIMIT) && triggersEnabled_) {
        // Unsigned subtraction survives a wrap of the clock: a start at 4294967290 and a time of
        // 10 give 16 ms.
        if (static_cast<float>(static_cast<std::int32_t>(Now() - r.StartTime)) > r.TimeLimit) ReturnToPrevious(v, n);
      } else if ((r.FlagsA & CAMA_REGION_TRIGGER) && triggersEnabled_) {
        // Leaving the current region ends the camera only if none of its other regions holds the
        // tracked object; otherwise that region becomes the current one.
        if (!RegionHolds(r.CurrentRegion, tracked)) {
          int found = -1;
          for (int i = 0; i < r.RegionCount && found < 0; ++i)
            if (RegionHolds(r.Regions[i], tracked)) found = r.Regions[i];
          if (found >= 0)
            r.CurrentRegion = found;
          else
            ReturnToPrevious(v, n);
        }
      } else if ((r.FlagsA & CAMA_DISTANCE_TRIGGER) && triggersEnabled_) {
        // Squares are compared to avoid a root. With a distance of 200, an object 250 away gives
        // 62500 > 40000 and ends the camera. At exactly 200 it stays, matching the <= of the start
        // test below.
        if (LengthSq(tracked - r.Position) > r.TriggerDistance * r.TriggerDistance) ReturnToPrevious(v, n);
      }
    }
  } else if (haveTracked) {
    bool started = false;
    for (int v = 0; v < kMovieViewports; ++v) {
      if (pending_[v] != n) continue;
      pending_[v] = -1;
      if ((r.FlagsB & CAMB_OVERLAY) && overlay_ != nullptr) overlay_(v, true);
      StartCamera(v, n);
      started = true;
    }
    const bool blocked = (r.FlagsB & (CAMB_NO_RESTART | CAMB_STARTED)) == (CAMB_NO_RESTART | CAMB_STARTED);
    // A requested camera has already started above. Triggers wait while another triggered camera
    // holds the screen, and they use viewport 0 only.
    if (!started && !blocked && triggersEnabled_ && triggerCamera_ < 0) {
      bool fire = false;
      if (r.FlagsA & CAMA_REGION_TRIGGER) {
        for (int i = 0; i < r.RegionCount && !fire; ++i) {
          if (RegionHolds(r.Regions[i], tracked)) {
            r.CurrentRegion = r.Regions[i];
            fire = true;
          }
        }
      } else if (r.FlagsA & CAMA_DISTANCE_TRIGGER) {
        fire = LengthSq(tracked - r.Position) <= r.TriggerDistance * r.TriggerDistance;
      }
      if (fire) StartByTrigger(0, n);
    }
  }
  // The flag is read again because the steps above may have started this camera or taken it off
  // the screen.
  if (r.FlagsA & CAMA_RUNNING) Pose(n);
}

void CMovieCamera::Pose(int n) {
  MovieCameraRecord& r = records_[n];
  switch (r.Kind) {
    case CAMFREE:
      PoseFree(n);
      break;
    case CAMTARGPOS:
    case CAMTARGOBJ:
      // The rail flag counts only for CAMTARGOBJ. A camera in no viewport uses the smoothing
      // buffers of viewport 0.
      if (r.Kind == CAMTARGOBJ && (r.FlagsB & CAMB_RAIL))
        PoseRail(n, GetViewport(n) < 0 ? 0 : GetViewport(n));
      else
        PoseAimed(n);
      break;
    case CAMCHASEOBJ: {
      const int v = GetViewport(n) < 0 ? 0 : GetViewport(n);
      if (r.Object == nullptr) break;
      ComputeChasePose(n, v);
      const CVector3 d = r.Desired - r.Position;
      // A one-shot request: the next chase camera posed goes to its place without collision, and
      // later frames move normally.
      if (jump_) {
        JumpBy(n, d);
        jump_ = 0;
      } else {
        MoveBy(n, d);
      }
      // Aims from the position actually reached, which collision may have kept short of Desired. A
      // target almost on top of the camera gives no usable direction, so the angles are kept.
      if (LengthSq(r.TargetPoint - r.Position) > kMinMoveSquared) AimAt(r, r.TargetPoint);
      break;
    }
    default:
      break;
  }
}

void CMovieCamera::AimAt(MovieCameraRecord& r, const CVector3& target) {
  AnglesBetweenPoints(target, r.Position, &r.Angles);
}

void CMovieCamera::PoseFree(int n) {
  MovieCameraRecord& r = records_[n];
  CVector3 desired = r.Position;
  // Sources take precedence over a track. The result is their weighted mean: x values 0 and 100
  // with weights 1 and 3 give 75. Weights that sum to zero leave the camera where it is.
  if (r.SourceCount > 0) {
    CVector3 sum{0, 0, 0};
    float weights = 0.0f;
    for (int i = 0; i < r.SourceCount; ++i) {
      CVector3 p{0, 0, 0};
      r.Sources[i].Callback(r.Sources[i].Parameter, &p);
      sum = sum + p * r.Sources[i].Weight;
      weights += r.Sources[i].Weight;
    }
    if (weights != 0.0f) desired = sum * (1.0f / weights);
  } else if (r.FlagsA & (CAMA_POSITION_SPLINE | CAMA_POSITION_LINES)) {
    FollowTrack(r.PositionTrack, (r.FlagsA & CAMA_POSITION_SPLINE) != 0, &desired);
  }
  RunEffects(r, &desired);
  // Records the wanted place before collision; Position may end up elsewhere. A free camera's
  // angles are not changed here.
  r.Desired = desired;
  const CVector3 d = desired - r.Position;
  if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f) MoveBy(n, d);
}

void CMovieCamera::PoseAimed(int n) {
  MovieCameraRecord& r = records_[n];
  CVector3 desired = r.Position;
  if (r.FlagsA & (CAMA_POSITION_SPLINE | CAMA_POSITION_LINES))
    FollowTrack(r.PositionTrack, (r.FlagsA & CAMA_POSITION_SPLINE) != 0, &desired);
  // For CAMTARGOBJ the block below normally replaces this point; the track's target holds for
  // CAMTARGPOS.
  if (r.FlagsA & (CAMA_TARGET_SPLINE | CAMA_TARGET_LINES))
    FollowTrack(r.TargetTrack, (r.FlagsA & CAMA_TARGET_SPLINE) != 0, &r.TargetPoint);
  if (r.Kind == CAMTARGOBJ) {
    const CEnvInstance* object = (r.FlagsA & CAMA_AIM_MODE) && defaultLookAt_ != nullptr ? defaultLookAt_ : r.Object;
    CVector3 p;
    if (r.TargetCallback != nullptr)
      r.TargetCallback(n, &r.TargetPoint);
    else if (ObjectPosition(object, &p))
      r.TargetPoint = p + InObjectFrame(object, r.TargetOffset);
  }
  MoveAndAim(n, r, desired);
}

// Rail mode: every segment of every rail is cut with the sphere of the rail
// radius about the target.  For a segment a + t (b - a), |a + t d - c|² = r²
// gives d·d t² + 2 d·(a - c) t + |a - c|² - r² = 0; roots in [0, 1] are cuts.
void CMovieCamera::PoseRail(int n, int v) {
  MovieCameraRecord& r = records_[n];
  CVector3 target = r.TargetPoint;
  CVector3 p;
  if (r.TargetCallback != nullptr)
    r.TargetCallback(n, &target);
  else if (ObjectPosition(r.Object, &p))
    target = p + InObjectFrame(r.Object, r.TargetOffset);
  // In rail mode the track's Speed field holds the squared radius, which is why it is subtracted
  // from a squared length below.
  const float radiusSq = r.PositionTrack.Speed;
  // Room for eight cuts over all rails; further ones are ignored.
  CVector3 cuts[8];
  int cutCount = 0;
  float nearestSq = -1.0f;
  CVector3 nearest{};
  for (int k = 0; k < r.PositionTrack.RailCount; ++k) {
    const int start = r.PositionTrack.Rails[k];
    const int length = ChainLength(start);
    CameraTrack rail;
    rail.Mode = TRACK_WAYPOINTS;
    rail.StartWaypoint = start;
    for (int s = 0; s + 1 < length; ++s) {
      const CVector3 a = WaypointPoint(rail, s), b = WaypointPoint(rail, s + 1);
      const CVector3 d = b - a, ac = a - target;
      const float qa = Dot(d, d), qb = 2.0f * Dot(d, ac), qc = Dot(ac, ac) - radiusSq;
      // Two waypoints at the same place give no direction and would cause a division by zero
      // below.
      if (qa <= 0.0f) continue;
      // Example: a = (0,0,0), b = (10,0,0), target (5,0,0) and squared radius 9 give qa = 100, qb
      // = -100, qc = 16. Then disc = 3600, the roots are 0.2 and 0.8, and the cuts lie at x = 2
      // and x = 8, each 3 from the target.
      const float disc = qb * qb - 4.0f * qa * qc;
      if (disc == 0.0f) {
        const float t = -qb / (2.0f * qa);
        if (t >= 0.0f && t <= 1.0f && cutCount < 8) cuts[cutCount++] = a + d * t;
      } else if (disc > 0.0f) {
        const float root = std::sqrt(disc);
        for (float t : {(-qb - root) / (2.0f * qa), (-qb + root) / (2.0f * qa)})
          if (t >= 0.0f && t <= 1.0f && cutCount < 8) cuts[cutCount++] = a + d * t;
      }
      // The nearest rail point matters only when nothing is cut, so the search stops at the first
      // cut. The target is projected onto the segment and t clamped to its ends.
      if (cutCount == 0) {
        float t = -Dot(ac, d) / qa;
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        const CVector3 q = a + d * t;
        const float distSq = LengthSq(q - target);
        if (nearestSq < 0.0f || distSq < nearestSq) {
          nearestSq = distSq;
          nearest = q;
        }
      }
    }
  }
  // Stored in the record, so the point outlives the frame that found it.
  if (cutCount == 0 && nearestSq >= 0.0f) {
    r.RailNearest = nearest;
    r.HasRailNearest = true;
  }
  CVector3 desired = r.Position;
  if (cutCount >= 2) {
    // The cut whose yaw seen from the target is nearest the look-at object's yaw.
    CVector3 facing{0, 0, 0};
    if (defaultLookAt_ != nullptr) defaultLookAt_->GetRotation(&facing);
    float best = 1e9f;
    for (int i = 0; i < cutCount; ++i) {
      CVector3 angles;
      AnglesBetweenPoints(cuts[i], target, &angles);
      const float diff = std::fabs(AngleDifference(angles.y, facing.y));
      if (diff < best) {
        best = diff;
        desired = cuts[i];
      }
    }
  } else if (r.HasRailNearest) {
    desired = r.RailNearest;
  } else if (cutCount == 1) {
    desired = cuts[0];
  }
  // Rail cameras are smoothed whether or not CAMB_SMOOTH is set, which softens the switch from one
  // cut or rail to another.
  desired = smoothPosition_[v].Add(desired);
  r.TargetPoint = smoothTarget_[v].Add(target);
  MoveAndAim(n, r, desired);
}

void CMovieCamera::MoveAndAim(int n, MovieCameraRecord& r, CVector3 desired) {
  RunEffects(r, &desired);
  r.Desired = desired;
  MoveBy(n, desired - r.Position);
  // Aiming comes after the move, since collision may have stopped the camera short of the wanted
  // place.
  if (LengthSq(r.TargetPoint - r.Position) > kMinMoveSquared) AimAt(r, r.TargetPoint);
}

// Fills in Desired and TargetPoint without changing Position. Pose then moves there, while
// StartCamera snaps there. Each smoothed call adds a sample to the viewport's buffers, so an extra
// call per frame shortens the smoothing.
void CMovieCamera::ComputeChasePose(int n, int v) {
  MovieCameraRecord& r = records_[n];
  CVector3 objectPosition{0, 0, 0};
  ObjectPosition(r.Object, &objectPosition);
  // The offsets' origin and axes: the follow frame's while one is set, else
  // the chased object's.
  CVector3 origin = objectPosition;
  // Row 3 of the matrix is its translation.
  if (r.HasFollowFrame) origin = {r.FollowFrame.m[3][0], r.FollowFrame.m[3][1], r.FollowFrame.m[3][2]};
  // The base point: moved by the shared side offset, turned into the
  // chased object's frame.
  origin = origin + InObjectFrame(r.Object, pivot_);
  auto placed = [&](const CVector3& offset) {
    if (!r.HasFollowFrame) return origin + InObjectFrame(r.Object, offset);
    CVector3 turned = offset;
    r.FollowFrame.RotateVector(offset, &turned);
    return origin + turned;
  };
  CVector3 desired;
  if (r.SourceCount > 0) {
    CVector3 sum{0, 0, 0};
    float weights = 0.0f;
    for (int i = 0; i < r.SourceCount; ++i) {
      CVector3 p{0, 0, 0};
      r.Sources[i].Callback(r.Sources[i].Parameter, &p);
      sum = sum + p * r.Sources[i].Weight;
      weights += r.Sources[i].Weight;
    }
    // Weights that sum to zero fall back to the object's position.
    desired = weights != 0.0f ? sum * (1.0f / weights) : objectPosition;
  } else {
    desired = placed(r.ChaseOffset);
  }
  CVector3 target;
  if (r.TargetCallback != nullptr) {
    // Unlike in PoseAimed, the callback does not receive the last target, so it has to write the
    // whole vector.
    r.TargetCallback(n, &target);
  } else if (r.FlagsB & CAMB_LOOK_AT) {
    const CEnvInstance* other = r.LookAtObject != nullptr ? r.LookAtObject : defaultLookAt_;
    CVector3 p{0, 0, 0};
    ObjectPosition(other, &p);
    target = p + InObjectFrame(other, r.TargetOffset);
  } else {
    target = placed(r.TargetOffset);
  }
  // Runs before smoothing, so whatever it changes is averaged over the following frames as well.
  if (r.PostCallback != nullptr) r.PostCallback(n, &desired, &target, r.PostParameter);
  if ((r.FlagsB & CAMB_SMOOTH) && v >= 0 && v < kMovieViewports) {
    desired = smoothPosition_[v].Add(desired);
    target = smoothTarget_[v].Add(target);
    if (environment_ != nullptr && r.Zone != nullptr) r.Zone = environment_->ZoneAfterMove(r.Zone, r.Position, desired);
  }
  r.Desired = desired;
  r.TargetPoint = target;
}

// Dolly, shake and field-of-view ramp, on the game clock (ms).
void CMovieCamera::RunEffects(MovieCameraRecord& r, CVector3* desired) {
  // Works on the wanted position before the camera moves, so collision still applies to the
  // outcome. The dolly runs before the shake because it replaces the position outright.
  const std::uint32_t now = Now();
  auto elapsed = [now](CameraTimedValue& e) {
    // Time starts at the first posed frame, not at the call that set the effect up.
    if (!e.Stamped) {
      e.StartTime = now;
      e.Stamped = true;
    }
    // Negative while the delay is running.
    return static_cast<float>(static_cast<std::int32_t>(now - e.StartTime)) - e.Delay;
  };
  if (r.FlagsA & CAMA_DOLLY) {
    float t = elapsed(r.Dolly);
    // Example: from 0 to 100 with delay 500 and duration 2000, 1500 ms after the stamp t is 1000,
    // f is 0.5 and the distance 50. Past the end the dolly holds its last distance until
    // StopCamera clears the flag.
    t = t < 0.0f ? 0.0f : t > r.Dolly.Duration ? r.Dolly.Duration : t;
    const float f = r.Dolly.Duration > 0.0f ? t / r.Dolly.Duration : 1.0f;
    const float distance = r.Dolly.Start + (r.Dolly.End - r.Dolly.Start) * f;
    *desired = r.BasePosition + r.DollyDirection * distance;
  }
  if (r.FlagsA & CAMA_SHAKE) {
    const float t = elapsed(r.Shake);
    if (t <= r.Shake.Duration) {
      if (t >= 0.0f) {
        const float phase = r.Shake.Duration > 0.0f ? t / r.Shake.Duration : 1.0f;
        // A quarter cosine fades the shake out: a magnitude of 10 starts at 10, is about 7.07
        // halfway and reaches 0 at the end.
        const float amplitude = std::cos(phase * 1.5707964f) * r.ShakeMagnitude;
        if (amplitude > 0.001f) {
          // Each axis gets its own random offset. With CAMA_POSE_AFRESH it is added to the place
          // where the shake began, so offsets do not pile up from frame to frame.
          const CVector3 offset{RandomFloatRange(-amplitude, amplitude), RandomFloatRange(-amplitude, amplitude),
                                RandomFloatRange(-amplitude, amplitude)};
          *desired = ((r.FlagsA & CAMA_POSE_AFRESH) ? r.ShakeBase : *desired) + offset;
        }
      }
    } else {
      // Lets StartShake accept a new shake; the next line removes the last random offset.
      r.FlagsA &= ~CAMA_SHAKE;
      if (r.FlagsA & CAMA_POSE_AFRESH) *desired = r.ShakeBase;
    }
  }
  if (r.FlagsA & CAMA_FOV_RAMP) {
    float t = elapsed(r.FovRamp);
    t = t < 0.0f ? 0.0f : t > r.FovRamp.Duration ? r.FovRamp.Duration : t;
    // Example: from 70 to 40 over 1000 ms gives 62.5 at 250 ms. The flag stays set, so the end
    // value is written each frame until SetFieldOfView or StopCamera clears it.
    r.FieldOfView = r.FovRamp.Duration > 0.0f
                        ? r.FovRamp.Start + (r.FovRamp.End - r.FovRamp.Start) * t / r.FovRamp.Duration
                        : r.FovRamp.End;
  }
}

void CMovieCamera::MoveBy(int n, const CVector3& d) {
  MovieCameraRecord& r = records_[n];
  // A skipped small step is not lost where the caller measures from Position to a wanted place,
  // since the gap grows until it is large enough.
  if (LengthSq(d) <= kMinMoveSquared) return;
  const CVector3 aimed = r.Position + d;
  if ((r.FlagsA & CAMA_COLLISION) && environment_ != nullptr) {
    if (LengthSq(d) > kLargeMove * kLargeMove) DebugTrace("LARGE MOVIE CAMREA VELOCITY !!\n");
    CSphere sphere;
    sphere.Set(r.Position, kCameraRadius);
    // A camera without a zone starts its collision test from the root instance.
    CEnvInstance* zone = r.Zone != nullptr ? r.Zone : environment_->RootInstance;
    CEnvInstance* after = environment_->MoveSphere(zone, &sphere, d, (r.FlagsB & CAMB_UNSTICK) ? 4u : 0u, nullptr);
    // A camera that had no zone and is still in the root keeps none; it gains one only on entering
    // another instance.
    if (r.Zone != nullptr || after != environment_->RootInstance) r.Zone = after;
    // The centre of the moved sphere is what collision allowed, which may differ from the aimed
    // place.
    r.Position = sphere.Centre;
    if (LengthSq(aimed - r.Position) < 1.0f) r.FlagsB &= ~CAMB_UNSTICK;
    return;
  }
  JumpBy(n, d);
}

// Moves without a collision test, but still carries the zone along so that later moves and the
// view start from the right instance.
void CMovieCamera::JumpBy(int n, const CVector3& d) {
  MovieCameraRecord& r = records_[n];
  const CVector3 from = r.Position;
  r.Position = r.Position + d;
  if (environment_ != nullptr && r.Zone != nullptr) r.Zone = environment_->ZoneAfterMove(r.Zone, from, r.Position);
}

void CMovieCamera::ApplyViewport(int v) {
  const int n = GetViewportCamera(v);
  // With no camera shown, the render camera keeps its last view.
  if (n < 0 || render_ == nullptr) return;
  const MovieCameraRecord& r = records_[n];
  if (environment_ != nullptr && r.Zone != nullptr) environment_->SetViewInstance(r.Zone);
  CVector3 position;
  // Read through GetPosition so that the override applies. The angles and field of view still come
  // from the record.
  GetPosition(n, &position);
  // The clip distances are passed back unchanged; only the field of view is the movie camera's to
  // set.
  render_->SetProjection(r.FieldOfView, render_->GetNearClip(), render_->GetFarClip());
  render_->SetView(position, r.Angles);
}
