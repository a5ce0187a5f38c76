// The camera projectile: a small round fired from where a local player's
// movie camera stands, along its view.  It strikes lightly (5) whatever it
// meets and alerts everyone within 1000 for two seconds.  Its impact callback
// has callback code 101, so a round in flight at a save flies on after the
// load.
#pragma once

class CEffectInstance;
struct WorldHit;

// The round's flight: a kind-102 instance (collides, bounces) at 60000
// units a second, ending 500 ms after it leaves.
inline constexpr float kCameraProjectileSpeed = 60000.0f;
inline constexpr unsigned kCameraProjectileLifeMs = 500;
// What it does where it strikes.
inline constexpr int kCameraProjectileDamage = 5;
inline constexpr int kCameraProjectileDamageKind = 4;
inline constexpr float kCameraProjectileAlertRadius = 1000.0f;
inline constexpr unsigned kCameraProjectileAlertMs = 2000;

// The impact callback (code 101): a soldier takes 5 of damage kind 4 where
// he was struck; a bird tumbles; a vehicle, building or mover takes its own
// hit of 5;
// a plain instance of the level takes 5 (breakable ones break in time);
// then an alert sphere of radius 1000 lasting 2000 ms at the struck point.
// Without a hit (the round's time ran out) nothing is struck or alerted.
void ApplyProjectileImpact(CEffectInstance* effect, const WorldHit* hit);
