; vsDot3Reflect_d.vsh
;
; The vertex shader of the bump-mapped mirror (psDot3Reflect), lit by one
; directional light.
;
; Declaration: the dot-3 one (v0 position, v1 normal, v2 colour, v3 texture
; coordinates; v4, v5, v6 the tangent frame).
; Constants (object space): c0 (0, 1, 0.5, 0.25); c1 the ambient colour;
; c2-c5 world x view x projection, one column a register; c6 the eye's
; position; c8 the direction towards the light, c9 its colour.
; Out: oT0 the normal map's coordinates; oT1-oT3 the rows from tangent to
; object space with the vector to the eye in w; oD0 the light's direction
; in tangent space (as 0.5 + 0.5 L); oD1 ambient times the vertex colour.
vs.1.1
m4x4 oPos, v0, c2
mov oT0.xy, v3
sub r0, c6, v0                  ; to the eye
mov r1.x, v4.x
mov r1.y, v5.x
mov r1.z, v6.x
mov r1.w, r0.x
mov oT1, r1
mov r1.x, v4.y
mov r1.y, v5.y
mov r1.z, v6.y
mov r1.w, r0.y
mov oT2, r1
mov r1.x, v4.z
mov r1.y, v5.z
mov r1.z, v6.z
mov r1.w, r0.z
mov oT3, r1
dp3 r2.x, c8, v4                ; the light into tangent space
dp3 r2.y, c8, v5
dp3 r2.z, c8, v6
mad oD0.xyz, r2, c0.z, c0.z
mov oD0.w, c0.y
mul oD1, c1, v2
