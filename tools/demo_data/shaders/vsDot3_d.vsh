; vsDot3_d.vsh
;
; The dot-3 bump path's vertex shader, lit by:
;   directional light per pixel.
;
; Declaration: v0 position, v1 normal, v2 colour, v3 texture coordinates
; (stream 0); v4, v5, v6 the tangent, binormal and normal of the vertex's
; tangent frame (stream 1).
;
; Constants (object space):
;   c0            (0, 1, 0.5, 0.25)
;   c1            the ambient colour
;   c2-c5         world x view x projection, one column a register
;   light slot k (0 the light lit per pixel, 1 and 2 the lights lit per
;   vertex, in the order of the letters of the name) from c8 + 5k:
;     +0  position (w 1), or the direction towards the light (w 0)
;     +1  diffuse colour
;     +2  attenuation (a0, a1, a2) and the range in w
;     +3  spot: the direction it shines (w: cosine of half the outer cone)
;     +4  spot: cosine of half the inner cone, the falloff
;
; Out: oD0 the per-pixel light's direction in tangent space (as 0.5 + 0.5 L)
; with its attenuation in alpha; oD1 the ambient colour plus the per-vertex
; lights; oT0-oT2 the texture coordinates (surface, normal map, light
; texture); oT3 the vertex colour.
vs.1.1
m4x4 oPos, v0, c2
mov oT0.xy, v3
mov oT1.xy, v3
mov oT2.xy, v3
mov oT3, v2
mov r6, c1                  ; ambient, to which the vertex lights add
; the per-pixel light
mov r2, c8                 ; towards the light
mov r4.x, c0.y               ; no attenuation
dp3 r7.x, r2, v4              ; into tangent space
dp3 r7.y, r2, v5
dp3 r7.z, r2, v6
mad oD0.xyz, r7, c0.z, c0.z
mov oD0.w, r4.x
mov oD1, r6
