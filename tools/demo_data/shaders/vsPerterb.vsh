; vsPerterb.vsh
;
; The mesh draw's reflection path: the part's own texture, its coordinates
; perturbed by the direction the eye sees the vertex in and by the normal,
; so that the picture on the surface moves as a reflection does; lit by the
; first directional light.
;
; Declaration: v0 position, v3 normal, v5 colour, v7 texture coordinates.
; Constants (object space): c0 (0, 1, 0.5, 0.25); c2-c5 world x view x
; projection, one column a register; c8 the reflection record's constant
; (x the eye's share, y the normal's share of the perturbation); c9 the
; direction towards the light, c10 its diffuse and c11 its ambient colour;
; c13 the eye's position negated and turned by the record's matrix.
vs.1.1
m4x4 oPos, v0, c2
add r0, v0, c13                 ; from the eye to the vertex
dp3 r0.w, r0, r0
rsq r0.w, r0.w
mul r0.xyz, r0, r0.w
mul r1.xy, r0.xz, c8.x
mad r1.xy, v3.xz, c8.y, r1
add oT0.xy, v7, r1
dp3 r2.x, v3, c9                ; N . L
max r2.x, r2.x, c0.x
mad r3, c10, r2.x, c11
mul oD0.xyz, r3, v5
mov oD0.w, v5.w
