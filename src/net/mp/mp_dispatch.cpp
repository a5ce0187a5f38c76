// The receiving side of the multiplayer layer: the game-message dispatch of
// host and client, the session (27) and event (26) handlers, and the
// senders.  Everything that comes from the network is checked before it is
// used: slots below 8 (and, at the host, the sender's own), queue ids 1..3,
// respawn points below the queue's count, records with known values; the
// host takes from a client only the kinds clients send.
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/system/debug_output.h"
#include "net/bits/bit_stream.h"
#include "net/messages/game_event_message.h"
#include "net/messages/game_message.h"
#include "net/mp/mp_callbacks.h"
#include "net/mp/mp_game_hooks.h"
#include "net/mp/mp_queues.h"
#include "net/mp/multiplayer.h"
#include "net/queues/net_message_record.h"
#include "net/session/net_session.h"
#include "net/session/player_table.h"
#include "platform/dplay8/dplay8_counters.h"

namespace {

// Both markers are the largest value of their field (8 and 4 bits), so they cannot collide with a
// slot from 0 to 7.
constexpr std::uint32_t kNoKiller = 255;
constexpr std::uint32_t kNoCaller = 15;
// The widths of the event message's fields that name objects and values.
constexpr int kStrikeObjectBits = 12;
constexpr int kLeaveObjectBits = 8;
constexpr int kNoticeBits = 8;
// A strike's target travels in whole units in 17 signed bits.
constexpr float kStrikeTargetLimit = 65536.0f;

// With 8 bits this accepts 0 to 255 and refuses -1 and 256. The width has to stay below 31 for the
// shift to fit an int.
bool FitsBits(int value, int bits) { return value >= 0 && value < (1 << bits); }

// The replication list of vehicles (object kind 0), which the world
// state's seats name.
constexpr int kVehicleList = 0;

// The length is bounded by the field, so a name that fills it without a terminator is still read
// correctly. The result is a copy and outlives changes to the record.
std::string NameOf(const MPPlayerRecord& r) { return std::string(r.name, strnlen(r.name, sizeof r.name)); }

// Kinds a client may send to the host.
bool ClientSendsSessionKind(std::uint32_t kind) {
  return kind == GSK_TEXT || kind == GSK_READY || kind == GSK_NOT_READY || kind == GSK_PLAYER_RECORD ||
         kind == GSK_WORLD_REQUEST;
}
// A kind missing here, such as a kill or a round reset, is refused in DispatchEvent when it comes
// from a client.
bool ClientSendsEventKind(std::uint32_t kind) {
  return kind == GEK_CHAT || kind == GEK_LOADOUT || kind == GEK_STRIKE || kind == GEK_LEAVE_OBJECT;
}

}  // namespace

// Finds who sent a message from the record's peer, not from anything the message says; the
// handlers compare the slot a message claims with this one. Gives -1 when there is no session,
// server or record.
int CMultiplayer::SenderSlot(const NetMessageRecord* record) const {
  if (session_ == nullptr || session_->GetServer() == nullptr || record == nullptr) return -1;
  return session_->GetServer()->GetPlayers().FindSlot(record->peer);
}

// The stream must stand just past the framing's first bit, as the type is read at once. A result
// of -1 means that the message was cut short, unknown or not accepted by a hook; a message refused
// for its contents is counted and still returns 0.
int CMultiplayer::DispatchGameMessage(NetMessageRecord* record, CBitStream* stream, bool atHost) {
  Scope current(this);
  std::uint32_t type = 0;
  if (!stream->ReadBits(&type, 5)) return -1;
  const int sender = atHost ? SenderSlot(record) : -1;
  switch (type) {
    case GMT_WELCOME: {
      std::uint32_t slot = 0;
      // Read before the host check, so a truncated welcome gives -1 on either side.
      if (!stream->ReadBits(&slot, 8)) return -1;
      if (atHost) return 0;
      if (slot >= 8) {
        ++refusedMessages_;
        DPlay8NoteDrop("welcome with a slot past the table", std::to_string(slot).c_str());
        return 0;
      }
      OnWelcome(static_cast<int>(slot));
      return 0;
    }
    case GMT_SESSION: {
      CGameMessage m;
      if (!m.Read(*stream)) return -1;
      return DispatchSession(m, sender, atHost);
    }
    case GMT_CHAT: {
      CGameEventMessage m;
      if (!m.Read(*stream)) return -1;
      return DispatchEvent(m, sender, atHost);
    }
    case GMT_PLAYER_INPUT:
      // Only the host steers remote soldiers, from their own players' input.
      if (!atHost || sender <= 0) return MPHooks().playerInput(-1, stream) ? 0 : -1;
      // The sender is 1 or higher here. Slot 0, an unknown sender and a client's copy went to the
      // hook as -1 above.
      return MPHooks().playerInput(sender, stream) ? 0 : -1;
    case GMT_GRUNT_STATE:
    case GMT_GRUNT_EVENT:
    case GMT_GRUNT_ITEM:
    case GMT_GRUNT_PAIR:
    case GMT_GRUNT_EVENT_TO_HOST:
    case GMT_DOOR_STATE:
    case GMT_VEHICLE_STATE:
    case GMT_VEHICLE_STATE2:
      // The second argument depends on the side: the host passes the slot of the sender, a client
      // its own slot.
      return MPHooks().unitMessage(type, atHost ? sender : localSlot_, record, stream) ? 0 : -1;
    default: return -1;
  }
}

// Takes over the slot the host assigned, starts its record afresh and answers with that record.
// The slot must be stored before SendPlayerRecord, which picks the record by it and, on a client,
// sends nothing while it is 0.
void CMultiplayer::OnWelcome(int slot) {
  welcomed_ = true;
  localSlot_ = slot;
  MPPlayerRecord& r = players_[slot];
  r.Empty(DefaultName());
  r.team = 0;
  r.character = 0;
  r.dead = 0;
  r.state = 1;
  SendPlayerRecord();
}

// Handles session news for both sides. Messages from remote clients pass three checks first: a
// known sender, a kind clients may send, and the sender's own slot. What follows is one switch,
// where a case applies the news, relays it or ignores it on the side it is not meant for.
int CMultiplayer::DispatchSession(CGameMessage& m, int sender, bool atHost) {
  const MPGameHooks& hooks = MPHooks();
  // Derived from the sender's slot and not from the message's own flag, which a client fills in
  // itself. Slot 0 is the host's own player.
  const bool fromClient = atHost && sender != 0;
  auto refuse = [this](const char* why, std::uint32_t what) {
    ++refusedMessages_;
    DPlay8NoteDrop(why, std::to_string(what).c_str());
    return 0;
  };
  if (fromClient) {
    if (sender < 0) return refuse("session message from a player without a slot", m.kind);
    if (!ClientSendsSessionKind(m.kind)) return refuse("session message kind a client does not send", m.kind);
    // The session kinds a client may send all carry a slot on the wire, so this never compares a
    // default value. A message from slot 3 that names slot 5 stops here.
    if (m.slot != static_cast<std::uint32_t>(sender)) return refuse("session message for another player's slot", m.slot);
  }
  switch (m.kind) {
    case GSK_TEXT: {
      if (m.slot >= 8) return refuse("text from a slot past the table", m.slot);
      // A client's text is not shown yet. SendText sends it on with the loopback word set, and the
      // branch below shows a text at the host when its sender is slot 0.
      if (atHost && fromClient) {
        SendText(m.text, static_cast<int>(m.slot));
        return 0;
      }
      char line[128];
      std::snprintf(line, sizeof line, "%s: %s", NameOf(players_[m.slot]).c_str(), m.text);
      hooks.showMessage(line);
      return 0;
    }
    case GSK_SETTINGS:
      if (atHost) return 0;
      settings_.ApplyReceived(m.settings);
      // The settings' requested-state word stays the host's (the lobby reads
      // it: 2 while the host sets up, 7 while a round runs); the state
      // machine follows only the host's state messages (requested_).
      hostRequestedState_ = m.settings.requestedState;
      // Seeded from the low byte of the seed alone: 0x1234 gives 0x34. Host and clients have to
      // use the same mask to draw the same numbers.
      random_.Seed(settings_.seed & 0xFF);
      return 0;
    case GSK_STATE:
      // Stored, like the winner below, before the new state is requested. At the round's end a
      // target of 0 or 1 names the team, and a larger one such as 3 gives kNoWinner.
      target_ = m.target;
      // The round's end names the winning team in its target word.
      if (m.state == MPS_ROUND_OVER) winningTeam_ = m.target <= 1 ? static_cast<int>(m.target) : kNoWinner;
      SetRequestedState(m.state);
      return 0;
    case GSK_READY: {
      if (m.slot >= 8) return refuse("ready from a slot past the table", m.slot);
      // A client takes no notice of readiness outside a running round; the host records it in any
      // state.
      if (!atHost && state_ != MPS_PLAYING_STATE) return 0;
      MPPlayerRecord& r = players_[m.slot];
      // A repeated ready changes nothing here, so it cannot put a player's state back to 2 by
      // itself.
      if (r.spawned == 0) {
        r.spawned = 1;
        r.state = 2;
      }
      if (atHost) {
        // Passes the news on to the clients. It goes out without loopback, so the host does not
        // receive its own copy and answer it again.
        SendReady(static_cast<int>(m.slot));
        const std::uint32_t bit = 1u << m.slot;
        // The bit lets each remote player enter a round once: slot 3 uses bit 0x8, and a second
        // ready finds it set. A not-ready message clears it. Slot 0 is left out, so roundEntered_
        // does not tell whether the host's own player is in the round.
        if (m.slot != 0 && requested_ == MPS_PLAYING_STATE && (roundEntered_ & bit) == 0) {
          roundEntered_ |= bit;
          if (hooks.soldierExists(static_cast<int>(m.slot)) && r.team != MPPlayerRecord::kNoTeam) {
            hooks.activateSoldier(static_cast<int>(m.slot));
            // The entries after the first three are zero, as the rest of a partly initialised
            // array is.
            std::int32_t block[16] = {hooks.soldierId(static_cast<int>(m.slot)), -1, GetSessionTime()};
            hooks.raiseEvent(53, block, 16);
          }
          // The player's round starts with its loadout.
          std::uint16_t loadout[CGameEventMessage::kListSize] = {};
          hooks.fillLoadout(static_cast<int>(m.slot), loadout);
          SendLoadout(static_cast<int>(m.slot), loadout);
          // Its machine learns what the players already in the round carry.
          SendLoadoutsOfTheRound(static_cast<int>(m.slot));
        }
      }
      return 0;
    }
    case GSK_NOT_READY:
      if (m.slot >= 8) return refuse("not-ready from a slot past the table", m.slot);
      players_[m.slot].state = 1;
      players_[m.slot].spawned = 0;
      // With the bit cleared, the player's next ready counts as a new entry into the round and
      // brings the loadouts again.
      roundEntered_ &= ~(1u << m.slot);
      if (atHost) SendNotReady(static_cast<int>(m.slot));
      return 0;
    case GSK_PLAYER_LEFT: {
      if (m.slot >= 8) return refuse("player-left for a slot past the table", m.slot);
      if (!atHost && static_cast<int>(m.slot) == localSlot_) return 0;
      // Copied before EmptySlot, because the notice at the end still needs the name.
      const std::string name = NameOf(players_[m.slot]);
      EmptySlot(static_cast<int>(m.slot));
      // What the soldier carried from the respawn queues goes back to them
      // before the soldier leaves the world.
      MPReleasePlayerItems(static_cast<int>(m.slot));
      hooks.removeSoldier(static_cast<int>(m.slot));
      if (state_ == MPS_PLAYING_STATE) ShowText(kTextPlayerLeft, name.c_str());
      return 0;
    }
    case GSK_PLAYER_RECORD: {
      if (!atHost) return 0;
      if (m.slot >= 8) return refuse("player record for a slot past the table", m.slot);
      // Slot 0 is the host's own record, which is not to be overwritten from a message.
      if (m.slot == 0) return 0;
      if (!m.record.IsValid()) return refuse("player record with values out of range", m.slot);
      // Copied field by field on purpose: deaths, score, dead and deathTime stay as the host
      // counted them, whatever the client's record says. The table sent afterwards passes the new
      // choices on to the other players.
      MPPlayerRecord& r = players_[m.slot];
      std::memcpy(r.name, m.record.name, sizeof r.name);
      r.name[sizeof r.name - 1] = '\0';
      r.team = m.record.team;
      r.character = m.record.character;
      r.pendingTeam = m.record.pendingTeam;
      r.pendingCharacter = m.record.pendingCharacter;
      r.state = m.record.state;
      SendPlayerTable();
      return 0;
    }
    case GSK_WORLD_STATE:
      if (atHost) return 0;
      // A refused block ends here, so the player is not marked as state 2 and no record goes back
      // to the host.
      if (!ApplyWorldState(m)) return 0;
      // The mask keeps the index inside the eight records; a slot of -1 would select record 7.
      players_[localSlot_ & 7].state = 2;
      SendPlayerRecord();
      return 0;
    case GSK_PLAYER_TABLE: {
      if (atHost) return 0;
      // All eight summaries are checked before the first is applied, so one bad entry leaves the
      // whole table unused.
      for (const PlayerSummary& p : m.table)
        if (!p.IsValid()) return refuse("player table with values out of range", p.state);
      for (int i = 0; i < 8; ++i) {
        const PlayerSummary& p = m.table[i];
        MPPlayerRecord& r = players_[i];
        // The host counts every death and point: a player who joined late
        // learns the ones counted before he came, and every machine's score
        // table shows the host's figures.
        if (p.state == 1 || p.state == 2) {
          r.deaths = p.deaths;
          r.score = p.score;
        }
        // A player's own record is the source of what the host knows, so it is not overwritten by
        // the host's older copy. In mission type 5 the pending team and character are the
        // exception and come from the host.
        if (i == localSlot_) {
          if (settings_.missionType == 5) {
            r.pendingTeam = p.pendingTeam;
            r.pendingCharacter = p.pendingCharacter;
          }
          continue;
        }
        // The old state is kept to notice an arrival: 0 to 1 shows the joined text once, while a
        // later table finds 1 already there. A player first seen in state 2 gives no text. The
        // name comes from the summary, as the record still holds the old one at that point.
        const std::uint32_t before = r.state;
        r.state = p.state;
        if (before == 0 && p.state == 1) ShowText(kTextPlayerJoined, p.name);
        if (p.state == 1 || p.state == 2) {
          MPCopyName(r.name, sizeof r.name, p.name);
          r.team = p.team;
          r.character = p.character;
          r.pendingTeam = p.pendingTeam;
          r.pendingCharacter = p.pendingCharacter;
        }
      }
      return 0;
    }
    case GSK_WORLD_REQUEST: {
      if (!atHost) return 0;
      if (m.slot >= 8) return refuse("world request for a slot past the table", m.slot);
      // The slot is copied out of the server's table and the answer addressed by player id, so
      // just the player who asked gets the block. A player id of 0 means that nobody sits there.
      PlayerSlot slot{};
      if (session_->GetServer()->GetPlayers().CopySlot(static_cast<int>(m.slot), &slot) && slot.playerId != 0)
        SendWorldState(slot.playerId);
      return 0;
    }
    default: return 0;
  }
}

// Brings a client's level up to the host's state in two passes: first everything that could be out
// of range is checked, then it is applied. A false result from the checks means that nothing in
// the level was touched.
bool CMultiplayer::ApplyWorldState(const CGameMessage& m) {
  const MPWorldBlock& w = m.world;
  auto refuse = [this](const char* why, std::uint32_t what) {
    ++refusedMessages_;
    DPlay8NoteDrop(why, std::to_string(what).c_str());
    return false;
  };
  if (w.size != MPWorldBlock::kSize) return refuse("world state of another size", w.size);
  // Every object the block names must be one of this level's lists (built in
  // the same order on every machine); checked before anything is applied.
  auto destroyed = [&w](int list, int i) {
    // List 0 is one 32-bit word, list 2 an array of such words: object 37 of list 2 is bit 5 of
    // word 1.
    return list == 0 ? ((w.destroyedList0 >> i) & 1) != 0 : ((w.destroyedList2[i / 32] >> (i % 32)) & 1) != 0;
  };
  // Bits past the end of the level's list must be clear. With 20 objects in list 0, a set bit from
  // 20 to 31 refuses the block.
  for (int i = lists_.Count(0); i < 32; ++i)
    if (destroyed(0, i)) return refuse("world state destroying an object past list 0", static_cast<std::uint32_t>(i));
  for (int i = lists_.Count(2); i < 64; ++i)
    if (destroyed(2, i)) return refuse("world state destroying an object past list 2", static_cast<std::uint32_t>(i));
  for (int slot = 0; slot < 8; ++slot)
    if (w.seats[slot].inVehicle != 0 && lists_.ObjectAt(w.seats[slot].vehicle, kVehicleList) == nullptr)
      return refuse("world state seating a soldier in a vehicle past list 0", w.seats[slot].vehicle);
  const MPGameHooks& hooks = MPHooks();
  for (int i = 0; i < 32; ++i)
    if (destroyed(0, i)) hooks.destroyObject(0, i);
  for (int i = 0; i < 64; ++i)
    if (destroyed(2, i)) hooks.destroyObject(2, i);
  MPReadQueueBlocks(w);
  // The local soldier is skipped, so the block cannot seat a player on his own machine.
  for (int slot = 0; slot < 8; ++slot)
    if (slot != localSlot_ && w.seats[slot].inVehicle != 0) hooks.putIntoVehicle(slot, w.seats[slot].vehicle);
  ++worldStatesApplied_;
  return true;
}

// At the host an event usually passes through here twice. A client's event is checked and sent
// again to everyone, and the copy that returns to the host with the flag cleared reaches the
// switch and takes effect. Clients apply what the host sends and ignore an event still flagged as
// a client's.
int CMultiplayer::DispatchEvent(CGameEventMessage& m, int sender, bool atHost) {
  const MPGameHooks& hooks = MPHooks();
  // A slot of the session's players: below the count of players, or above it
  // with a player in it (the transport gives a newcomer the first free slot,
  // so once a player has left, the ones after him sit at or past the count).
  auto holdsPlayer = [this](std::uint32_t slot) {
    // With a count of 3, slot 5 passes if its state is not 0. The test against 8 comes first and
    // guards the array index.
    return slot < 8 && (slot < settings_.playerCount || players_[slot].state != 0);
  };
  const bool fromClient = atHost && sender != 0;
  auto refuse = [this](const char* why, std::uint32_t what) {
    ++refusedMessages_;
    DPlay8NoteDrop(why, std::to_string(what).c_str());
    return 0;
  };
  if (fromClient) {
    if (sender < 0) return refuse("event message from a player without a slot", m.kind);
    if (!ClientSendsEventKind(m.kind)) return refuse("event message kind a client does not send", m.kind);
    // The sender's own slot sits in b for chat and strikes, and in a for loadouts and
    // leave-object. A new client kind needs its place added here.
    const std::uint32_t claimed = m.kind == GEK_CHAT ? m.b : (m.kind == GEK_STRIKE ? m.b : m.a);
    // A strike may name nobody as its caller, so the marker 15 is let through without matching the
    // sender.
    const bool noCaller = m.kind == GEK_STRIKE && claimed == kNoCaller;
    if (!noCaller && claimed != static_cast<std::uint32_t>(sender))
      return refuse("event message for another player's slot", claimed);
  }
  if (fromClient || m.fromClient != 0) {
    // The host acts on a client's event by sending it again to everyone.
    if (!atHost) return 0;
    // Left set, the flag would send the host's own looped-back copy into this branch again, and
    // the event would be relayed without end instead of reaching the switch.
    m.fromClient = 0;
    SendMessage(m, 0, 1, 1, m.kind == GEK_CHAT ? 0 : 1);
    return 0;
  }
  switch (m.kind) {
    case GEK_CHAT: {
      if (m.b >= 8) return refuse("chat from a slot past the table", m.b);
      char line[80];
      std::snprintf(line, sizeof line, "%s: %s", NameOf(players_[m.b]).c_str(), m.text);
      // The channel is filtered where the chat arrives: 2 is shown to everyone, any other value
      // just to a player whose team has that number.
      if (m.a == 2 || m.a == players_[localSlot_ & 7].team) hooks.showChat(line);
      return 0;
    }
    case GEK_KILL: {
      if (!holdsPlayer(m.a)) return refuse("kill of a slot past the players", m.a);
      // The killer is merely held to the table, not to the players present. One without a team
      // gets no score below.
      if (m.b != kNoKiller && m.b >= 8) return refuse("kill by a slot past the table", m.b);
      MPPlayerRecord& victim = players_[m.a];
      victim.deaths += 1;
      victim.dead = 1;
      victim.deathTime = m.c;
      const int mode = GetGameMode();
      if (m.b != kNoKiller && players_[m.b].team != MPPlayerRecord::kNoTeam) {
        MPPlayerRecord& killer = players_[m.b];
        // A kill gives 1 point, but outside mode 1 a kill within the team costs 2: a score of 3
        // drops to 1. In mode 1 the teams are not compared.
        if (killer.team != victim.team || mode == 1)
          killer.score += 1;
        else
          killer.score -= 2;
      }
      if (victim.team != MPPlayerRecord::kNoTeam) {
        const bool local = static_cast<int>(m.a) == localSlot_;
        // An id of 0 means no text, which is the case in mode 1 when the local player is the
        // victim. In other modes the victim's team, compared with the local player's, decides
        // between the enemy and friend texts.
        std::uint32_t id;
        if (mode != 1)
          id = victim.team != players_[localSlot_ & 7].team ? kTextKilledEnemy : kTextKilledFriend;
        else
          id = local ? 0 : kTextKilledEnemy;
        if (id != 0) ShowText(id, NameOf(victim).c_str());
      }
      // A dead local player watching the victim moves on to the next player.
      if (spectator_ && watchedSlot_ == static_cast<int>(m.a)) WatchNextPlayer();
      // The host's table goes out with the new figures: one it sent before
      // it heard its own kill message (a player came or went meanwhile)
      // would otherwise leave the players with the old ones.
      if (atHost) SendPlayerTable();
      return 0;
    }
    case GEK_LOADOUT: {
      if (!holdsPlayer(m.a)) return refuse("loadout for a slot past the players", m.a);
      MPPlayerRecord& r = players_[m.a];
      // A loadout is also the moment a respawn takes hold, so a team or character chosen earlier
      // moves from the pending fields into the record here, and the pending fields are emptied for
      // the next choice.
      if (r.pendingCharacter != MPPlayerRecord::kNoCharacter) r.character = r.pendingCharacter;
      if (r.pendingTeam != MPPlayerRecord::kNoTeam) {
        // Compared before the team is overwritten on the next line; afterwards the two would be
        // equal and the death time would never be cleared.
        if (r.pendingTeam != r.team) r.deathTime = 0;
        r.team = r.pendingTeam;
      }
      r.pendingCharacter = MPPlayerRecord::kNoCharacter;
      r.pendingTeam = MPPlayerRecord::kNoTeam;
      r.dead = 0;
      const bool local = static_cast<int>(m.a) == localSlot_;
      if (hooks.soldierExists(static_cast<int>(m.a)))
        hooks.respawnSoldier(static_cast<int>(m.a), GetTeamArmy(r.team == 1 ? 1 : 0), r.character,
                             atHost ? nullptr : m.list, local);
      // A client learns that its round has begun from its own loadout, not from those of other
      // players.
      if (local) roundStarted_ = true;
      return 0;
    }
    case GEK_ITEM_RESPAWNED:
      if (atHost) return 0;
      // The queue code does the range check itself; a false answer is counted like the other
      // refusals.
      if (!MPQueueOnRespawn(m.c, m.b, m.a)) return refuse("item respawn with a queue or point out of range", m.c);
      return 0;
    case GEK_STRIKE: {
      if (m.b != kNoCaller && m.b >= 8) return refuse("strike by a slot past the table", m.b);
      const float target[3] = {m.x, m.y, m.z};
      hooks.addStrike(static_cast<int>(m.a), target);
      // The event's value depends on the caller's team, so a strike without a caller raises none.
      if (m.b != kNoCaller) {
        std::int32_t block[16] = {players_[m.b].team == 0 ? 51 : 50};
        hooks.raiseEvent(54, block, 16);
      }
      return 0;
    }
    case GEK_MISSION_NOTICE: {
      std::int32_t block[16] = {static_cast<std::int32_t>(m.a)};
      hooks.raiseEvent(54, block, 16);
      return 0;
    }
    case GEK_ROUND_RESET: {
      // SendRoundReset has already cleared these totals on the sending machine; doing it again is
      // harmless, as it just sets zeros.
      ClearRoundTotals();
      hooks.resetList2Objects();
      std::int32_t none[16] = {};
      hooks.raiseEvent(57, none, 16);
      for (int slot = 0; slot < 8; ++slot) {
        if (players_[slot].team == MPPlayerRecord::kNoTeam || !hooks.soldierExists(slot)) continue;
        std::int32_t block[16] = {hooks.soldierId(slot), -1, GetSessionTime()};
        hooks.raiseEvent(53, block, 16);
      }
      if (atHost) {
        SetRequestedState(MPS_LEAVE);
        // The host restarts the session timer for the next round. Event times above were taken
        // before this, on the old clock.
        if (session_->GetServer() != nullptr) session_->GetServer()->GetTimer().Reset();
      } else {
        state_ = MPS_LEAVE;
        // The round's end is over: kept as the request, it would take the
        // lobby straight back to the scores until the host's next round.
        SetRequestedState(MPS_LEAVE);
      }
      hooks.resetRoundData();
      return 0;
    }
    case GEK_LEAVE_OBJECT:
      if (m.a >= 8) return refuse("leave-object for a slot past the table", m.a);
      hooks.leaveObject(static_cast<int>(m.a), static_cast<int>(m.b));
      return 0;
    default: return 0;
  }
}

// Clears the death figures of all eight records. The score is not among them and keeps its value.
void CMultiplayer::ClearRoundTotals() {
  for (MPPlayerRecord& r : players_) {
    r.dead = 0;
    r.deathTime = 0;
    r.deaths = 0;
  }
}

// --- senders -------------------------------------------------------------------

int CMultiplayer::SendMessage(CNetMessage& message, std::uint32_t timeout, std::uint32_t guaranteed,
                              std::uint32_t loopback, std::uint32_t urgent, std::uint32_t peer) {
  // The senders end in this method, which builds the record and queues the message as host or
  // client. It makes the running check itself, so a sender without one is still stopped here, with
  // -1.
  if (!running_ || session_ == nullptr) return -1;
  NetMessageRecord record;
  // Blank has to come before the assignments below, since it resets the record.
  record.Blank();
  record.kind = NetMessageRecord::kKindOutgoing;
  record.timeout = timeout;
  record.guaranteed = guaranteed;
  record.loopback = loopback;
  record.urgent = urgent;
  record.peer = peer;
  return CNetMessage::Send(message, session_, IsHost(), record);
}

void CMultiplayer::SendSessionState(std::uint32_t state, std::uint32_t target) {
  // Announcing any other state ends the repetition of the round-over message.
  if (state != MPS_ROUND_OVER) repeatingRoundOver_ = false;
  CGameMessage m(GSK_STATE);
  m.state = state;
  m.target = target;
  // The loopback word is set, so the host takes on the state in DispatchSession just as its
  // clients do.
  SendMessage(m, 0, 1, 1, 1);
}

void CMultiplayer::SendPlayerSettings() {
  if (!running_) return;
  // The host name and player count are refreshed in settings_ before it is copied into the
  // message; after the copy they would miss this send.
  MPCopyName(settings_.hostName, sizeof settings_.hostName, players_[localSlot_ & 7].name);
  if (IsHost()) settings_.playerCount = static_cast<std::uint8_t>(session_->GetServer()->GetPlayerCount());
  CGameMessage m(GSK_SETTINGS);
  m.settings = settings_;
  SendMessage(m, 0, 1, 0, 1);
}

void CMultiplayer::SendText(const char* text, int slot) {
  CGameMessage m(GSK_TEXT);
  m.fromClient = IsHost() ? 0 : 1;
  m.slot = static_cast<std::uint32_t>(slot);
  m.SetText(text);
  const int latency = GetLatency();
  // Text is sent without the guarantee and with the latency as its timeout, so a latency of 80
  // gives a timeout of 80, and a negative one gives 0.
  SendMessage(m, latency > 0 ? static_cast<std::uint32_t>(latency) : 0, 0, IsHost() ? 1 : 0, 0);
}

void CMultiplayer::SendPlayerRecord() {
  if (!running_) return;
  // A client still at slot 0 has no slot of its own yet, and slot 0 is the host's, so nothing is
  // sent.
  if (!IsHost() && localSlot_ == 0) return;
  if (settings_.missionType == 5) players_[localSlot_ & 7].team = 0;
  CGameMessage m(GSK_PLAYER_RECORD);
  m.fromClient = IsHost() ? 0 : 1;
  m.slot = static_cast<std::uint32_t>(localSlot_);
  m.record = players_[localSlot_ & 7];
  SendMessage(m, 0, 1, 0, 1);
}

void CMultiplayer::SendPlayerTable() {
  if (!running_) return;
  // In mission type 5 everyone plays on team 0. This changes the layer's own records too, not just
  // the copies in the message.
  if (settings_.missionType == 5)
    for (MPPlayerRecord& r : players_) r.team = 0;
  CGameMessage m(GSK_PLAYER_TABLE);
  for (int i = 0; i < 8; ++i) m.table[i] = PlayerSummary::Of(players_[i]);
  SendMessage(m, 0, 1, 0, 1);
}

void CMultiplayer::SendReady(int slot) { SendReadiness(GSK_READY, slot); }

void CMultiplayer::SendNotReady(int slot) { SendReadiness(GSK_NOT_READY, slot); }

// A negative slot means the local player, whose spawned flag is then updated as well. With a slot
// given, as when the host passes on a client's news, the records are left to the caller.
void CMultiplayer::SendReadiness(std::uint32_t kind, int slot) {
  if (!running_) return;
  CGameMessage m(kind);
  m.fromClient = IsHost() ? 0 : 1;
  m.slot = static_cast<std::uint32_t>(slot < 0 ? localSlot_ : slot);
  // The local player's own news also marks it spawned or not.
  if (slot < 0) players_[localSlot_ & 7].spawned = kind == GSK_READY ? 1 : 0;
  SendMessage(m, 0, 1, 0, 1);
}

void CMultiplayer::SendPlayerLeft(int slot) {
  CGameMessage m(GSK_PLAYER_LEFT);
  m.slot = static_cast<std::uint32_t>(slot);
  SendMessage(m, 0, 1, 0, 1);
}

// On a client the slot must be the player's own, since the host refuses a request that names
// another.
void CMultiplayer::SendWorldRequest(int slot) {
  if (!running_) return;
  CGameMessage m(GSK_WORLD_REQUEST);
  m.fromClient = IsHost() ? 0 : 1;
  m.slot = static_cast<std::uint32_t>(slot);
  SendMessage(m, 0, 1, 0, 1);
}

// Describes the level as it stands now, for one player: who sits in which vehicle, the item queues
// and the destroyed objects. ApplyWorldState is the receiving end and refuses whatever breaks its
// limits.
void CMultiplayer::SendWorldState(std::uint32_t playerId) {
  if (!running_) return;
  const MPGameHooks& hooks = MPHooks();
  CGameMessage m(GSK_WORLD_STATE);
  MPWorldBlock& w = m.world;
  for (int slot = 0; slot < 8; ++slot) {
    const int vehicle = hooks.soldierVehicle(slot);
    // Vehicle 0 is a real index, so a separate flag tells a seated soldier from one on foot, for
    // whom the hook gives a negative number.
    if (vehicle >= 0) {
      w.seats[slot].inVehicle = 1;
      w.seats[slot].vehicle = static_cast<std::uint16_t>(vehicle);
    }
  }
  MPWriteQueueBlocks(w);
  // Stops at the width of the bitmap and at the end of the list. Bits past the list stay 0, which
  // the receiver insists on.
  for (int i = 0; i < 32 && i < lists_.Count(0); ++i)
    if (hooks.objectDestroyed(0, i)) w.destroyedList0 |= 1u << i;
  // Object 40 goes to word 1, bit 8.
  for (int i = 0; i < 64 && i < lists_.Count(2); ++i)
    if (hooks.objectDestroyed(2, i)) w.destroyedList2[i / 32] |= 1u << (i % 32);
  SendMessage(m, 0, 1, 0, 1, playerId);
}

void CMultiplayer::SendLoadoutsOfTheRound(int newcomer) {
  if (!running_ || !IsHost() || newcomer <= 0 || newcomer >= 8) return;
  PlayerSlot player{};
  // An empty slot and one that is merely reserved have no player to send to.
  if (!session_->GetServer()->GetPlayers().CopySlot(newcomer, &player) || player.playerId == 0 ||
      player.playerId == CPlayerTable::kReserveMarker)
    return;
  const MPGameHooks& hooks = MPHooks();
  for (int slot = 0; slot < 8; ++slot) {
    const MPPlayerRecord& r = players_[slot];
    // The local slot is tested separately, because slot 0 gets no bit in roundEntered_ when it
    // becomes ready.
    const bool inRound = slot == localSlot_ || (roundEntered_ & (1u << slot)) != 0;
    if (slot == newcomer || !inRound || r.state != 2 || r.dead != 0 || r.team == MPPlayerRecord::kNoTeam ||
        !hooks.soldierExists(slot))
      continue;
    // The from-client flag stays 0, so the newcomer treats it as an ordinary loadout and respawns
    // that soldier on his machine. It goes to him alone, without loopback.
    CGameEventMessage m(GEK_LOADOUT);
    m.a = static_cast<std::uint32_t>(slot);
    hooks.fillLoadout(slot, m.list);
    SendMessage(m, 0, 1, 0, 1, player.playerId);
  }
}

void CMultiplayer::SendChatMessage(const char* text, int channel, int slot) {
  if (!running_) return;
  CGameEventMessage m(GEK_CHAT);
  m.fromClient = IsHost() ? 0 : 1;
  m.a = static_cast<std::uint32_t>(channel);
  m.b = static_cast<std::uint32_t>(slot < 0 ? localSlot_ : slot);
  m.SetText(text);
  // Loopback is set at the host alone. A client sees its own chat when the host's relayed copy
  // comes back.
  SendMessage(m, 0, 1, IsHost() ? 1 : 0, 0);
}

void CMultiplayer::SendKill(int victim, int killer, std::uint32_t value) {
  // Kills count only in a network game whose requested state is playing, so one that happens in
  // the lobby or after the round is not announced.
  if (!running_ || !networkGame_ || requested_ != MPS_PLAYING_STATE) return;
  CGameEventMessage m(GEK_KILL);
  m.fromClient = IsHost() ? 0 : 1;
  m.a = static_cast<std::uint32_t>(victim);
  m.b = killer < 0 ? kNoKiller : static_cast<std::uint32_t>(killer);
  m.c = value;
  SendMessage(m, 0, 1, IsHost() ? 1 : 0, 1);
}

void CMultiplayer::SendLoadout(int slot, const std::uint16_t* entries) {
  if (!running_) return;
  CGameEventMessage m(GEK_LOADOUT);
  m.fromClient = IsHost() ? 0 : 1;
  m.a = static_cast<std::uint32_t>(slot);
  // Without entries the list stays all zeros, which means that no item is carried.
  if (entries != nullptr) std::memcpy(m.list, entries, sizeof m.list);
  // A soldier entering the round is respawned (which announces its items)
  // and then named ready in the same frame: one message says it.
  static_assert(sizeof loadoutSent_[0] == sizeof m.list, "a remembered loadout holds the message's list");
  if (slot >= 0 && slot < 8) {
    const std::uint32_t bit = 1u << slot;
    // The bit is needed besides the comparison: a remembered list that was never filled could
    // equal an empty loadout, and the first send would be dropped. Just the last loadout of each
    // slot is remembered, so going back to an earlier one is sent again.
    if ((loadoutsSent_ & bit) != 0 && std::memcmp(loadoutSent_[slot], m.list, sizeof m.list) == 0) return;
    loadoutsSent_ |= bit;
    std::memcpy(loadoutSent_[slot], m.list, sizeof m.list);
  }
  SendMessage(m, 0, 1, IsHost() ? 1 : 0, 1);
}

bool CMultiplayer::SendStrike(int slot, int strikeObject, const float target[3]) {
  if (!running_ || !networkGame_ || requested_ != MPS_PLAYING_STATE) return false;
  // A slot of -1 is allowed and stands for no caller; it becomes 15 in the message.
  if (slot < -1 || slot >= 8) return RefuseSend("strike: calling slot outside 0-7", slot);
  if (!FitsBits(strikeObject, kStrikeObjectBits))
    return RefuseSend("strike: object index does not fit 12 bits", strikeObject);
  // The range test is negated so that a NaN coordinate, for which both comparisons are false, is
  // refused too.
  for (int axis = 0; axis < 3; ++axis)
    if (!(target[axis] > -kStrikeTargetLimit && target[axis] < kStrikeTargetLimit))
      return RefuseSend("strike: target outside the 17-bit range", target[axis]);
  CGameEventMessage m(GEK_STRIKE);
  m.fromClient = IsHost() ? 0 : 1;
  m.a = static_cast<std::uint32_t>(strikeObject);
  m.b = slot < 0 ? kNoCaller : static_cast<std::uint32_t>(slot);
  m.x = target[0];
  m.y = target[1];
  m.z = target[2];
  // True tells the caller that the strike was queued, not that it has arrived or taken effect.
  return SendMessage(m, 0, 1, IsHost() ? 1 : 0, 1) == 0;
}

bool CMultiplayer::SendMissionNotice(int value) {
  if (!running_ || !networkGame_ || requested_ != MPS_PLAYING_STATE) return false;
  // Refused instead of sent in a cut form: 255 still goes out, 256 does not.
  if (!FitsBits(value, kNoticeBits)) return RefuseSend("mission notice: value does not fit 8 bits", value);
  CGameEventMessage m(GEK_MISSION_NOTICE);
  m.fromClient = IsHost() ? 0 : 1;
  m.a = static_cast<std::uint32_t>(value);
  return SendMessage(m, 0, 1, IsHost() ? 1 : 0, 1) == 0;
}

// Asks only that the layer is running, not that a round is being played, since it is sent after a
// round has ended. Ends the round-over repetition and clears the sender's totals at once, without
// waiting for the message.
void CMultiplayer::SendRoundReset(std::uint32_t value) {
  if (!running_) return;
  repeatingRoundOver_ = false;
  ClearRoundTotals();
  CGameEventMessage m(GEK_ROUND_RESET);
  m.fromClient = IsHost() ? 0 : 1;
  m.a = value;
  SendMessage(m, 0, 1, IsHost() ? 1 : 0, 1);
}

bool CMultiplayer::SendLeaveObject(int object, int slot) {
  if (!running_ || !networkGame_ || requested_ != MPS_PLAYING_STATE) return false;
  if (slot < 0 || slot >= 8) return RefuseSend("leave-object: slot outside 0-7", slot);
  // The message names the object in 8 bits: an index past 255 would name
  // another object.
  if (!FitsBits(object, kLeaveObjectBits)) return RefuseSend("leave-object: object index does not fit 8 bits", object);
  CGameEventMessage m(GEK_LEAVE_OBJECT);
  m.fromClient = IsHost() ? 0 : 1;
  // The order turns round here: the method takes the object first, while the message carries the
  // slot in a, where DispatchEvent looks for the sender's own slot.
  m.a = static_cast<std::uint32_t>(slot);
  m.b = static_cast<std::uint32_t>(object);
  return SendMessage(m, 0, 1, IsHost() ? 1 : 0, 1) == 0;
}

// Takes a double so that whole numbers and coordinates share one trace format. The result is
// always false, so a sender can return it directly.
bool CMultiplayer::RefuseSend(const char* why, double value) {
  ++refusedSends_;
  DebugTrace("Multiplayer: not sent, %s (%g)\n", why, value);
  return false;
}
