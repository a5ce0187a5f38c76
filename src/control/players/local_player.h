// A local player: a person at this machine who steers one soldier of the
// squad.  The record holds that person's view of the controls (per-action
// states from the key bindings, the analogue axes, the mouse), the soldier it
// controls, its camera controller and the small toggles of play.  A soldier
// no local player controls is left to its own AI.  Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "control/bindings/input_action.h"
#include "control/players/player_input_msg.h"
#include "render/geometry/vector3.h"
#include "units/soldier/soldier_controls.h"

struct AimLineResult;
class CEffectInstance;
class CHLO;
class CHLOGrunt;
class CPlayerCamera;

// Per-action flags (the same bits as a joystick input's).
enum ActionState : std::uint32_t {
  ACTION_STATE_UP = 1,
  ACTION_STATE_PRESSED = 2,  // went down this frame
  ACTION_STATE_DOWN = 4,
  ACTION_STATE_RELEASED = 8,  // went up this frame
};

// Controller flag bits: which of the player's bindings are live.
enum ControllerFlags : std::uint32_t {
  CONTROLLER_KEYBOARD_MOUSE = 1,
  CONTROLLER_JOYSTICK = 2,
};

// Whether PAUSE may pause the game (1 unless the mission script forbids it).
extern std::int32_t g_PauseAllowed;
void SetPauseAllowed(int allowed);

// The soldier screen, for the joystick bindings the key-binding screen
// leaves out and the cursor re-centre of the game screen.
inline constexpr int kScreenInGame = 14;
inline constexpr int kScreenKeyBinding = 33;

// What the soldier reads of the record (the axes, the mode, the pop-ups, the
// aim words ...) is its SoldierControls part, declared with the units.
class CLocalPlayer : public SoldierControls {
 public:
  // Action states up, mouse divisors 200, first draw 1, no controller slot,
  // squared mouse response on, everything else 0.
  CLocalPlayer();
  virtual ~CLocalPlayer() = default;
  CLocalPlayer(const CLocalPlayer&) = delete;
  CLocalPlayer& operator=(const CLocalPlayer&) = delete;

  // Clears the control state (run by the table's Add): axes, toggles and
  // pop-up words 0, the first-person view, the aim line, the squad's advance
  // target and the designator's lock cleared, no soldier, input enabled,
  // steering; keyboard and mouse
  // bindings live (and the world's mouse-control flag set), joystick
  // bindings too when a joystick exists.
  void Reset();
  // 1: keyboard and mouse bindings live, joystick bindings not, the world's
  // mouse-control flag set; 0 the other way round.
  void SetControllerType(int keyboard);

  // The binding checks of this record's binding row and controller slot.
  // `mode` is one ActionState bit; false without a controller slot.
  bool TestAction(int action, std::uint32_t mode);
  bool IsActionPressed(int action) { return TestAction(action, ACTION_STATE_PRESSED); }
  bool IsActionDown(int action) { return TestAction(action, ACTION_STATE_DOWN); }
  bool IsActionReleased(int action) { return TestAction(action, ACTION_STATE_RELEASED); }
  bool IsActionUp(int action) { return TestAction(action, ACTION_STATE_UP); }
  // The analogue value of a pair of actions (the negative one first; the
  // positive one kNoAction for a single action): a joystick axis while it is
  // moved, else -1 or +1 from the keys; 0 without a controller slot.
  float GetAxisValue(int negativeAction, int positiveAction);
  // This frame's state of an action (ActionState bits).
  std::uint32_t GetActionState(int action) const {
    return action >= 0 && action < kInputActionCount ? actionStates[action] : ACTION_STATE_UP;
  }

  // The per-frame sampling: axes, action states, mouse turn and pitch, the
  // cursor re-centre, then the control of the soldier.
  void SampleInput();
  // Every action state back to up.
  void ResetActionStates();
  // The frame's control of the soldier, in its fixed order.
  void ProcessControl();
  // Changes the control mode (only with a soldier that a player may control).
  void SetControlMode(int mode);
  // The hit marker: shown for 1000 ms of game time from now, pointing at `source`.
  void SetHitMarker(const CVector3& source);
  // A soldier is attached and a player may control it (capability 5).
  bool IsControllable() const;

  // --- The soldier this player steers -----------------------------------------------
  // Attaches the player to `soldier` (null: to none): the old soldier's link
  // and steering are cleared, the camera chases the new one.
  void AttachToGrunt(CHLOGrunt* soldier);
  // Level start: the controllable living soldier of the local side, this
  // player's own, with the lowest squad position 0..3 that no player has yet
  // (none when there is none).
  void AttachToFirstSquadMember();
  // Whether the local side has a soldier of this player's he could control.
  bool HasControllableUnit() const;
  // Whether the soldier is this player's: its squad (the view of the split
  // screen it was given to; 0 without a split) is this player's binding row.
  bool OwnsSoldier(const CHLOGrunt* soldier) const;
  // Switches to squad member n (1..4); 1 on success.  The mission may refuse
  // (event 43 answered 0).
  int SwitchToSquadMember(int n);
  // Switches to the next (or previous) eligible squad member; 1 on success.
  int SwitchToAdjacent(bool backwards, bool allowDying);
  // Another living member of the squad, or null.
  CHLOGrunt* FindOtherLivingSquadMember() const;
  // The death watch of the controlled soldier (each frame while controlled).
  void CheckDeath();
  // The stance key and the speed step of the soldier.
  void StanceKey();
  void StanceSpeedStepCommand();
  // The aim line from the soldier's eye along its facing: fills the aim
  // words above and gives the HUD's tracking reticle its aim point.
  // A gunner's line runs from his seat's gun along it.
  void UpdateAimLine();
  // The words above from the line's result, and the HUD's aim point.
  void TakeAimLine(const AimLineResult& hit);
  // NEXT_GRUNT, PREV_GRUNT and GRUNT_1..4: switches by key.
  void SwitchKeys();
  // The screen toggles, first in the frame's control: PAUSE between the game
  // (14) and the pause screen (15); OBJECTIVES between the game and the
  // objective screen (13, event 32 with the new word); the zoom of the
  // objective screen; the up and down keys of the briefing and objective
  // views.  Each toggle waits while a screen change is pending.
  // The inventory key opens the inventory pop-up (event 76 may refuse;
  // sound 13); while it is open the mode keys cycle the fire mode (event 69
  // may refuse; sound 1878).
  void InventoryKey();
  void InventoryCommands();
  // The context action of the frame (control/commands/context_actions.cpp):
  // what ACTION would do now goes into `contextAction` (the prompt shows
  // it), and ACTION pressed performs it.  True when ACTION went to the
  // mission's own code (event 19): the frame's command work stops there.
  bool ProcessPlayerCommands();
  // The squad orders while ORDER is held (control/commands/order_commands.cpp):
  // the squad-wide toggles, the order pop-up and its squad mate, and member
  // n's follow or halt; each asks the mission's permission bits (event 71).
  void OrderCommands();
  // GO (control/commands/go_command.cpp): with another living squad member
  // and bit 32 of the mission's permission bits (event 71), the soldier
  // switches his whole squad's fire at will.  Single player only, not while
  // the order pop-up is open.
  void GoCommand();
  // The aiming step, last in the frame's control (control/aim/player_aim.cpp):
  // the head view key and the zoom (event 65 when it changed), the switch
  // into and out of the first-person view, the aim of that view or of the
  // torso in the chase view, then the aim line.
  void Aim();
  void ThirdPersonAim();
  // Into the first-person view: the camera in mode 2 at the soldier's eyes,
  // control mode 1, the soldier not collidable, the field of view of the
  // camera hold (50) or of a zooming sight.
  void EnterFirstPerson();
  // Back to the previous camera mode (retargeted on the soldier when asked),
  // control mode 0, collision, field of view 70 and the mouse pitch restored.
  void LeaveFirstPerson(bool retarget);
  // One frame of the first-person view: the turn and pitch from the head
  // axes or the mouse, handed to the soldier and to the camera.
  void FirstPersonAim();
  // The zoom keys and the wheel on a zooming sight in the first-person view;
  // true when the field of view changed.
  bool ZoomStep();
  // HEAD_TOGGLE flips the head view; a soldier down, or aboard and not a
  // gunner, has none.
  void HeadViewToggle();
  // While the order pop-up is open: the direction the advance order's mate
  // will face, as an offset from the camera's heading (the direction stick,
  // or the rotate keys at 150 degrees a second).
  void UpdateAdvanceHeading();
  // The head view switched on (the script's call), unless the soldier is
  // left to his AI (control mode 2) while the world runs.
  void ForceHeadView();
  // Outside the first-person view, the peek keys give the camera its side
  // view: 1 while PEEK_LEFT is down, 2 while PEEK_RIGHT is, else 0 (the
  // camera is told when the state changes).
  void PeekCommand();
  // Whether the object the aim line meets is within its own range: moved
  // off its place in the last update pass (false when it meets none).
  bool IsAimedObjectInRange() const;
  // Head view off and out of the first-person view (unless the camera is held).
  void ResetCamera();
  // The camera hold of the advance order: on keeps the head view and forces
  // it on; off gives it back (and leaves the first-person view without it).
  void SetCameraHold(int on);
  // Fires the camera projectile (control/players/camera_projectile.h) from
  // this player's movie camera along its view; the round, or null when the
  // player has no camera, the pool is full or the game clock is stopped.
  CEffectInstance* FireCameraProjectile();
  // On the play screen, the HUD label of the soldier (his label text id,
  // below 0xFFFF when he has one) centred across the player's view and in
  // the height of its upper quarter: at alpha 127, and again at 255 in the
  // first half of each second of game time (control/hud/selection_label.cpp).
  void DrawSelectionLabel();
  // Around the drawing of this player's view: in the first-person view his
  // soldier (and its vehicle) are left out of the picture.
  void HideOwnBody();
  void ShowOwnBody();
  // TARGET_LEFT, TARGET_RIGHT and TARGET_NEXT step the soldier's current
  // target (not in the first-person view, nor while the AI steers).
  void TargetCommands();
  // Order key inactive, no selection, the order pop-up closed.
  void CloseOrderMenu();
  // Every other living member of the squad follows the soldier, or holds.
  void OrderAllFollow();
  void OrderAllHold();
  // The squad lies down when any member is up, else gets up.
  void OrderAllProne();
  // Sends a squad mate to the order target point (a route; its answer when
  // there is no point or no route).
  void OrderAdvanceTo(CHLOGrunt* unit);
  void TogglePause();
  void ToggleObjectives();
  void ObjectiveScreenInput();
  // Network game only: the score key switches between play and the in-game
  // multiplayer menu; in a running round the chat keys open the chat entries.
  // Nothing on the screens that own their keys.
  void ProcessNetworkScreenKeys();
  void BriefingScreenInput();

  // A client's input step: builds this frame's input message and sends it
  // to the host when any field changed since the last one sent.  Only in a
  // network game in the playing state, on a client, while the world runs.
  void SendInputState();
  // The input message this frame would send (the candidate of SendInputState).
  PlayerInputMsg BuildInputState();
  // Plays rumble pattern n (-1: nothing) at `strength` (0..1, clamped) on
  // this player's controller; nothing while the world is paused unless the
  // options screen (4) is up.  A running pattern of higher priority stays.
  void StartRumble(int n, float strength);

  // --- Fields -------------------------------------------------------------------
  CPlayerCamera* camera = nullptr;
  std::int32_t inputEnabled = 0;
  std::uint32_t controllerFlags = 0;
  float previousTurn = 0.0f;
  float previousForward = 0.0f;
  float previousAimYaw = 0.0f;
  float previousAimPitch = 0.0f;
  std::uint32_t actionStates[kInputActionCount];
  std::uint32_t actionDownTimes[kInputActionCount];
  std::int32_t orderKeyActive = 0;
  std::int32_t stanceKeyConsumed = 0;
  std::uint32_t switchDeadline = 0;
  std::int32_t headView = 0;
  std::int32_t objectivesShown = 0;
  std::int32_t paused = 0;
  std::int32_t contextAction = 0;
  std::int32_t firstDraw = 1;
  CVector3 orderTargetPoint{};
  std::uint32_t zoomStepTime = 0;
  float yawRate = 0.0f;
  std::int32_t invertJoystickPitch = 0;
  std::int32_t bindingRow = 0;
  std::int32_t controllerSlot = -1;
  CHLO* orderMenuSelection = nullptr;
  std::uint32_t firstPersonStartTime = 0;
  std::int32_t cameraHold = 0;
  std::int32_t savedHeadView = 0;
  std::int32_t squadFollowState = 0;
  CHLO* contextTarget = nullptr;
  // What the world's detection found beside the code: the switch (5), the
  // ladder end (6: ladder, end), the seat and role offered (7, 12).
  void* contextSwitch = nullptr;
  std::int32_t contextLadder[2] = {-1, 0};
  std::int32_t contextSeat = -1;
  std::int32_t contextRole = 3;
  void* menus[3] = {};
  // The give/take partner and its id (the pointer is used only while the
  // id still names it: the partner may be deleted while the pop-up is open).
  CHLOGrunt* giveTakePartner = nullptr;
  std::int32_t giveTakePartnerId = -1;
  // Set when the goggles were switched in the inventory pop-up's opening.
  std::int32_t goggleToggled = 0;
  std::int32_t savedCollisionState = 0;
  float cameraHeadingOffset = 0.0f;
  std::uint32_t hitMarkerExpiry = 0;
  CVector3 hitMarkerSource{};
  // The last input message sent to the host.
  PlayerInputMsg inputMessage;
  float mouseXDivisor = 200.0f;
  float mouseYDivisor = 200.0f;
  std::int32_t invertMouse = 0;
  float mousePitchDelta = 0.0f;
  std::uint8_t waitForStanceRelease = 0;
  float zoomFogOffsets[2] = {};
  // The menus' auto-repeat of the four directions (up, down, left, right:
  // 0 up, 1 held) and the real-clock time of the next repeat; kept across
  // screens and resets.
  std::uint8_t menuRepeat[4] = {};
  std::uint32_t menuRepeatTime = 0;
  // The aim line of this frame is filled by UpdateAimLine (aimHitPoint,
  // aimDistance, aimedObjectId).
  std::int32_t closeAim = 0;
  // The first-person view: its angles (pitch, yaw, roll; degrees) relative
  // to the soldier on foot, in a seat the world angles of the seat's gun
  // (`firstPersonInSeat` 1 while they are), the object it looks at (-1
  // none) and since when, and what HideOwnBody did (1 hid the soldier, 2
  // its vehicle, 4 widened the fog by the zoom's fog offsets).
  CVector3 firstPersonAngles{};
  // The sway of a scoped rifle's sight this frame (pitch, yaw, roll;
  // degrees), added to the view's angles; the scope's sway marks follow it.
  CVector3 weaponSway{};
  std::int32_t firstPersonInSeat = 0;
  std::int32_t lookTargetId = -1;
  std::uint32_t lookTargetTime = 0;
  std::int32_t ownBodyHidden = 0;
  // The camera's side view the peek keys gave (0 none, 1 left, 2 right).
  std::int32_t peekState = 0;
  // The looping sound of a scoped rifle's sight while the first-person
  // view looks through it (a sound manager loop handle, 0 none).
  std::uint32_t scopeLoopSound = 0;
  // Starts or stops that loop as the view and the item in hand say.
  void FollowScopeLoop();
  // The designator's lock: when it began (0: no lock), whether its
  // confirmation has played, and the last beep.
  std::uint32_t lockStartTime = 0;
  std::int32_t lockConfirmed = 0;
  std::uint32_t lastLockBeep = 0;
  // When the designator last found its aimed object standing within its
  // range (0 at level start); it asks nothing until 5000 ms after it.
  std::uint32_t designatorCheckTime = 0;

 private:
  // The action state step of every action (in the sampling pass, a control
  // used while the soldier is left to its AI gives control back).
  void UpdateActionStates(bool sampling);
  // The mouse step: turn from sideways motion, an accumulated pitch.
  void SampleMouse();
  // A joystick axis binding's value: the last slot of the action bound to an
  // axis input wins; found says whether any was.
  float AxisBindingValue(int action, bool* found);
  // Whether any key bound to the action is down (sets keyUsed).
  bool ActionKeyDown(int action);
};
