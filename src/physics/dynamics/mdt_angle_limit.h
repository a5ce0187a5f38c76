// The angle limit: keeps the angle between an axis fixed in body 0 and an
// axis fixed in body 1 (the primary axes of the two frames) below a maximum.
#pragma once

#include "physics/dynamics/mdt_types.h"

struct MdtAngleLimit : MdtConstraint {
  MeReal maxAngle;
  MeReal cosMaxAngle;
  MeReal stiffness;
  MeReal damping;
};
using MdtAngleLimitID = MdtAngleLimit*;

// An angle limit from the world's pool; null when the pool is exhausted.
MdtAngleLimitID MdtAngleLimitCreate(MdtWorldID world);
// Maximum angle pi, rigid (stiffness and damping MeInfinity), frames identity.
void MdtAngleLimitReset(MdtAngleLimitID limit);
MdtConstraintID MdtAngleLimitGetConstraint(MdtAngleLimitID limit);
MdtAngleLimitID MdtAngleLimitDCast(MdtConstraintID c);
void MdtAngleLimitSetMaxAngle(MdtAngleLimitID limit, MeReal radians);
// The joint's two axes, in world coordinates: the primary (x0, y0, z0) and
// the second (x1, y1, z1), each normalised (a zero axis becomes (1, 0, 0)),
// stored in both bodies' frames as they stand now (in the world's for a
// missing body).  The limit keeps the primary axis carried by body 0 within
// the maximum angle of the one carried by body 1.  Set the bodies first.
void MdtAngleLimitSetAxes(MdtAngleLimitID limit, MeReal x0, MeReal y0, MeReal z0, MeReal x1, MeReal y1, MeReal z1);
MeReal MdtAngleLimitGetMaxAngle(MdtAngleLimitID limit);
void MdtAngleLimitSetStiffness(MdtAngleLimitID limit, MeReal k);
MeReal MdtAngleLimitGetStiffness(MdtAngleLimitID limit);
void MdtAngleLimitSetDamping(MdtAngleLimitID limit, MeReal d);
MeReal MdtAngleLimitGetDamping(MdtAngleLimitID limit);

// The angle limit's row builder (1 row, inactive inside the limit).
void MdtAngleLimitAddRows(keaConstraints* header, MdtConstraint* c, const MeReal* transforms, keaBody* states,
                          const MdtStepParams* params);
