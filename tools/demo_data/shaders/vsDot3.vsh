; vsDot3.vsh
;
; The dot-3 bump path's vertex shader without a light:
; the ambient colour only.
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
mov oD0, c0.zzyx               ; a light straight out of the surface, of no strength
mov oD1, r6
