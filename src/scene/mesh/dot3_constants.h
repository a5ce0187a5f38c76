// The constants of the dot-3 bump shaders (the 31 light variants of the
// vertex shader list and pixel shader 0), which the mesh's and the skin's
// per-pixel paths both set:
//   c0        (0, 1, 0.5, 0.25)
//   c1        the ambient colour (the device's ambient light and the active
//             lights' ambient colours, as the fixed pipeline adds them)
//   c2-c5     world x view x projection, transposed (a column a register)
//   light slot k from c8 + 5k (slot 0 the light lit per pixel, slots 1 and
//   2 the lights lit per vertex, in the order of the variant's letters):
//     +0 object-space position (w 1), or the direction towards the light (w 0)
//     +1 diffuse colour (slot 0: w as the caller gives it)
//     +2 attenuation (a0, a1, a2) and the range
//     +3 a spot's object-space direction, w the cosine of half its outer cone
//     +4 the cosine of half its inner cone, its falloff
// and pixel shader constant c0 the per-pixel light's colour.
#pragma once

#include "platform/d3d8/d3d8.h"

#include "render/geometry/matrix.h"

class CRender;
class CVertexShader;

// The world, view and projection the device draws with now (the cameras set
// the device's view and projection themselves): the render object's device
// transforms, or its own copies without a device.
void CurrentTransforms(const CRender* render, CMatrix* world, CMatrix* view, CMatrix* projection);

inline constexpr DWORD kDot3FirstLightRegister = 8;
inline constexpr DWORD kDot3LightRegisters = 5;

// c0, c1 and c2-c5 from the render object's ambient and matrices.
void SetDot3BaseConstants(CVertexShader* shader, const CRender* render);

// The registers of light slot `slot` (0 to 2) for `light`, turned into the
// object space of the render object's world matrix; the colour's w is `w`.
void SetDot3LightConstants(CVertexShader* shader, const CRender* render, int slot, const D3DLIGHT8& light, float w);

// The order the variants' letters name the per-vertex lights in: directional,
// spot, point (0, 1, 2).
int Dot3LetterRank(D3DLIGHTTYPE type);
