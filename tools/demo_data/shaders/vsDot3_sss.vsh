; vsDot3_sss.vsh
;
; The dot-3 bump path's vertex shader, lit by:
;   spot light per pixel
;   spot light per vertex
;   spot light per vertex.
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
sub r2, c8, v0             ; towards the light
dp3 r3.w, r2, r2            ; distance squared
rsq r3.y, r3.w
mul r2.xyz, r2, r3.y        ; normalised
mul r3.z, r3.w, r3.y        ; distance
mad r4.x, c10.y, r3.z, c10.x   ; a0 + a1 d
mad r4.x, c10.z, r3.w, r4.x     ; + a2 d squared
rcp r4.x, r4.x
sge r4.y, c10.w, r3.z          ; nothing past the range
mul r4.x, r4.x, r4.y
dp3 r5.x, -r2, c11           ; cosine to the spot's axis
sub r5.x, r5.x, c11.w
sub r5.z, c12.x, c11.w      ; inner less outer
rcp r5.z, r5.z
mul r5.y, r5.x, r5.z
max r5.y, r5.y, c0.x
min r5.y, r5.y, c0.y        ; 0 outside, 1 inside the inner cone
mov r5.x, c0.y
mov r5.w, c12.y             ; the falloff as the power
lit r5, r5
mul r4.x, r4.x, r5.z
dp3 r7.x, r2, v4              ; into tangent space
dp3 r7.y, r2, v5
dp3 r7.z, r2, v6
mad oD0.xyz, r7, c0.z, c0.z
mov oD0.w, r4.x
; per-vertex light 1 (spot)
sub r2, c13, v0             ; towards the light
dp3 r3.w, r2, r2            ; distance squared
rsq r3.y, r3.w
mul r2.xyz, r2, r3.y        ; normalised
mul r3.z, r3.w, r3.y        ; distance
mad r4.x, c15.y, r3.z, c15.x   ; a0 + a1 d
mad r4.x, c15.z, r3.w, r4.x     ; + a2 d squared
rcp r4.x, r4.x
sge r4.y, c15.w, r3.z          ; nothing past the range
mul r4.x, r4.x, r4.y
dp3 r5.x, -r2, c16           ; cosine to the spot's axis
sub r5.x, r5.x, c16.w
sub r5.z, c17.x, c16.w      ; inner less outer
rcp r5.z, r5.z
mul r5.y, r5.x, r5.z
max r5.y, r5.y, c0.x
min r5.y, r5.y, c0.y        ; 0 outside, 1 inside the inner cone
mov r5.x, c0.y
mov r5.w, c17.y             ; the falloff as the power
lit r5, r5
mul r4.x, r4.x, r5.z
dp3 r3.x, v1, r2
max r3.x, r3.x, c0.x
mul r3.x, r3.x, r4.x
mad r6.xyz, c14, r3.x, r6
; per-vertex light 2 (spot)
sub r2, c18, v0             ; towards the light
dp3 r3.w, r2, r2            ; distance squared
rsq r3.y, r3.w
mul r2.xyz, r2, r3.y        ; normalised
mul r3.z, r3.w, r3.y        ; distance
mad r4.x, c20.y, r3.z, c20.x   ; a0 + a1 d
mad r4.x, c20.z, r3.w, r4.x     ; + a2 d squared
rcp r4.x, r4.x
sge r4.y, c20.w, r3.z          ; nothing past the range
mul r4.x, r4.x, r4.y
dp3 r5.x, -r2, c21           ; cosine to the spot's axis
sub r5.x, r5.x, c21.w
sub r5.z, c22.x, c21.w      ; inner less outer
rcp r5.z, r5.z
mul r5.y, r5.x, r5.z
max r5.y, r5.y, c0.x
min r5.y, r5.y, c0.y        ; 0 outside, 1 inside the inner cone
mov r5.x, c0.y
mov r5.w, c22.y             ; the falloff as the power
lit r5, r5
mul r4.x, r4.x, r5.z
dp3 r3.x, v1, r2
max r3.x, r3.x, c0.x
mul r3.x, r3.x, r4.x
mad r6.xyz, c19, r3.x, r6
mov oD1, r6
