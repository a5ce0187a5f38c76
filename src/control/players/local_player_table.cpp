/*
 * Keeps the local players' records packed from index 0, so count_ is both the number in use and
 * the index Add fills next. Adding a player shares the controllers out again for the whole table,
 * and UpdateAll does so when the pad count differs from the one last used, before the records
 * sample their input.
 */
#include "control/players/local_player_table.h"

#include "control/input/input.h"

CLocalPlayerTable g_LocalPlayers;

CLocalPlayer* CLocalPlayerTable::Add() {
  // A fifth player has no record.
  if (count_ >= kLocalPlayerCount) return nullptr;
  CLocalPlayer* p = &records_[count_];
  p->Reset();
  p->bindingRow = count_;
  p->controllerSlot = count_;
  // Player i's HUD sits in view i.
  p->hudSlot = count_;
  // Raised before the controllers are shared out, because AssignControllers goes by count_ and
  // would otherwise pass over the new record.
  ++count_;
  AssignControllers();
  return p;
}

void CLocalPlayerTable::AssignControllers() {
  const int pads = g_Input ? g_Input->GetJoystickCount() : 0;
  assignedPads_ = pads;
  if (count_ == 1) {
    CLocalPlayer& only = records_[0];
    only.controllerSlot = 0;
    only.controllerFlags |= CONTROLLER_KEYBOARD_MOUSE;
    if (pads > 0) only.controllerFlags |= CONTROLLER_JOYSTICK;
    return;
  }
  for (int i = 0; i < count_; ++i) {
    CLocalPlayer& p = records_[i];
    if (i == 0) {
      p.controllerSlot = 0;
      p.controllerFlags = CONTROLLER_KEYBOARD_MOUSE;
    } else {
      // With 3 players and 3 pads, players 1 and 2 take slots 1 and 2; with 2 pads they take 0 and
      // 1.
      p.controllerSlot = pads >= count_ ? i : i - 1;
      p.controllerFlags = CONTROLLER_JOYSTICK;
    }
  }
}

void CLocalPlayerTable::RemoveAll() {
  for (int i = 0; i < count_; ++i) {
    CLocalPlayer& p = records_[i];
    // The pop-ups close with the level.
    p.InventoryPopup = p.GiveTakePopup = p.VehiclePopup = p.OrderPopup = 0;
    p.giveTakePartner = nullptr;
    p.giveTakePartnerId = -1;
  }
  // The soldiers and cameras go with the level: no record keeps them.
  for (CLocalPlayer& p : records_) {
    p.Soldier = nullptr;
    p.camera = nullptr;
  }
  // Must come before count_ is zeroed: the reset loops over count_ records and would touch none
  // afterwards.
  ResetActionStates();
  count_ = 0;
  assignedPads_ = -1;
}

void CLocalPlayerTable::UpdateAll() {
  if (count_ > 0 && g_Input && g_Input->GetJoystickCount() != assignedPads_) AssignControllers();
  for (int i = 0; i < count_; ++i) records_[i].SampleInput();
}

void CLocalPlayerTable::SuppressStanceUntilRelease() {
  for (int i = 0; i < count_; ++i) records_[i].waitForStanceRelease = 1;
}

void CLocalPlayerTable::ResetActionStates() {
  for (int i = 0; i < count_; ++i) records_[i].ResetActionStates();
}

void CLocalPlayerTable::DrawAll() {
  for (int i = 0; i < count_; ++i) records_[i].DrawSelectionLabel();
}

CLocalPlayer* CLocalPlayerTable::Get(int i) { return i >= 0 && i < count_ ? &records_[i] : nullptr; }

CLocalPlayer* CLocalPlayerTable::Record(int i) { return i >= 0 && i < kLocalPlayerCount ? &records_[i] : nullptr; }
