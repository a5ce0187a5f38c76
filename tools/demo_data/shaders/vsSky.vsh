; vsSky.vsh
;
; The sky dome: each vertex takes the colour of the dome's gradient at its
; place along z, east into sky into west, as the software path writes it
; into the vertex colours (alpha and all).
;
; Declaration: v0 position, v5 colour (not read: the constants colour the
; dome), v7 texture coordinates.
; Constants: c0 (0, 1, 0.5, 0.25); c2-c5 world x view x projection, one
; column a register; c6 the east colour, c7 the sky colour, c8 the west
; colour; c9 (1 / W, 0.484375) with W twice the outer layer's radius.
; The gradient g = 0.484375 - z / W; from g 0 to 0.5 east turns into sky,
; from 0.5 to 1 sky into west.
vs.1.1
m4x4 oPos, v0, c2
mov oT0.xy, v7
mul r0.x, v0.z, c9.x
sub r0.x, c9.y, r0.x            ; g
add r1.x, r0.x, r0.x            ; 2g
add r1.y, r1.x, -c0.y           ; 2g - 1
max r1.xy, r1, c0.x
min r1.xy, r1, c0.y
sub r2, c7, c6                  ; east into sky by 2g
mad r3, r2, r1.x, c6
sub r2, c8, c7                  ; then sky into west by 2g - 1
mad r3, r2, r1.y, r3
mov oD0, r3
