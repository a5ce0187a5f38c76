; vsTest.vsh
;
; A plain transform: the vertex's colour and texture coordinates as they
; are.
;
; Declaration: v0 position, v3 normal, v5 colour, v7 texture coordinates.
; Constants: c2-c5 world x view x projection, one column a register.
vs.1.1
m4x4 oPos, v0, c2
mov oD0, v5
mov oT0.xy, v7
