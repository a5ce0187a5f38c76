// The shader token format of the render device: the instruction, register and
// modifier codes of vertex shader 1.1 and pixel shaders 1.1 to 1.4 as
// CreateVertexShader and CreatePixelShader take them, and as the shader
// assembler writes them.
//
//   version      0xFFFE0000 | major << 8 | minor (vertex), 0xFFFF0000 | ... (pixel)
//   instruction  opcode in bits 0-15, bit 30 co-issue (pixel shaders), bit 31 clear
//   comment      0xFFFE with the count of the comment's words in bits 16-30
//   destination  bit 31 set; register number bits 0-10, write mask bits 16-19,
//                result modifier bits 20-23, shift bits 24-27, type bits 28-30
//   source       bit 31 set; register number bits 0-10, bit 13 relative (a0.x),
//                swizzle bits 16-23 (two bits a component), modifier bits 24-27,
//                type bits 28-30
//   end          0x0000FFFF
#pragma once

#include "platform/d3d8/d3d8_types.h"

enum D3DSHADER_INSTRUCTION_OPCODE_TYPE : DWORD {
  D3DSIO_NOP = 0,
  D3DSIO_MOV = 1,
  D3DSIO_ADD = 2,
  D3DSIO_SUB = 3,
  D3DSIO_MAD = 4,
  D3DSIO_MUL = 5,
  D3DSIO_RCP = 6,
  D3DSIO_RSQ = 7,
  D3DSIO_DP3 = 8,
  D3DSIO_DP4 = 9,
  D3DSIO_MIN = 10,
  D3DSIO_MAX = 11,
  D3DSIO_SLT = 12,
  D3DSIO_SGE = 13,
  D3DSIO_EXP = 14,
  D3DSIO_LOG = 15,
  D3DSIO_LIT = 16,
  D3DSIO_DST = 17,
  D3DSIO_LRP = 18,
  D3DSIO_FRC = 19,
  D3DSIO_M4x4 = 20,
  D3DSIO_M4x3 = 21,
  D3DSIO_M3x4 = 22,
  D3DSIO_M3x3 = 23,
  D3DSIO_M3x2 = 24,
  D3DSIO_TEXCOORD = 64,
  D3DSIO_TEXKILL = 65,
  D3DSIO_TEX = 66,
  D3DSIO_TEXBEM = 67,
  D3DSIO_TEXBEML = 68,
  D3DSIO_TEXREG2AR = 69,
  D3DSIO_TEXREG2GB = 70,
  D3DSIO_TEXM3x2PAD = 71,
  D3DSIO_TEXM3x2TEX = 72,
  D3DSIO_TEXM3x3PAD = 73,
  D3DSIO_TEXM3x3TEX = 74,
  D3DSIO_TEXM3x3DIFF = 75,
  D3DSIO_TEXM3x3SPEC = 76,
  D3DSIO_TEXM3x3VSPEC = 77,
  D3DSIO_EXPP = 78,
  D3DSIO_LOGP = 79,
  D3DSIO_CND = 80,
  D3DSIO_DEF = 81,
  D3DSIO_TEXREG2RGB = 82,
  D3DSIO_TEXDP3TEX = 83,
  D3DSIO_TEXM3x2DEPTH = 84,
  D3DSIO_TEXDP3 = 85,
  D3DSIO_TEXM3x3 = 86,
  D3DSIO_TEXDEPTH = 87,
  D3DSIO_CMP = 88,
  D3DSIO_BEM = 89,
  D3DSIO_PHASE = 0xFFFD,
  D3DSIO_COMMENT = 0xFFFE,
  D3DSIO_END = 0xFFFF,
};

inline constexpr DWORD D3DSI_OPCODE_MASK = 0x0000FFFFu;
inline constexpr DWORD D3DSI_COISSUE = 0x40000000u;
inline constexpr DWORD D3DSI_COMMENTSIZE_SHIFT = 16;
inline constexpr DWORD D3DSI_COMMENTSIZE_MASK = 0x7FFF0000u;
constexpr DWORD D3DSHADER_COMMENT(DWORD words) { return (words << D3DSI_COMMENTSIZE_SHIFT) | D3DSIO_COMMENT; }
constexpr DWORD D3DPS_END() { return 0x0000FFFFu; }
constexpr DWORD D3DVS_END() { return 0x0000FFFFu; }

// Parameter tokens.
inline constexpr DWORD D3DSP_REGNUM_MASK = 0x000007FFu;
inline constexpr DWORD D3DSP_WRITEMASK_0 = 0x00010000u;
inline constexpr DWORD D3DSP_WRITEMASK_1 = 0x00020000u;
inline constexpr DWORD D3DSP_WRITEMASK_2 = 0x00040000u;
inline constexpr DWORD D3DSP_WRITEMASK_3 = 0x00080000u;
inline constexpr DWORD D3DSP_WRITEMASK_ALL = 0x000F0000u;
inline constexpr DWORD D3DSP_DSTMOD_SHIFT = 20;
inline constexpr DWORD D3DSP_DSTMOD_MASK = 0x00F00000u;
inline constexpr DWORD D3DSPDM_SATURATE = 1u << D3DSP_DSTMOD_SHIFT;
inline constexpr DWORD D3DSP_DSTSHIFT_SHIFT = 24;
inline constexpr DWORD D3DSP_DSTSHIFT_MASK = 0x0F000000u;
inline constexpr DWORD D3DSP_REGTYPE_SHIFT = 28;
inline constexpr DWORD D3DSP_REGTYPE_MASK = 0x70000000u;
inline constexpr DWORD D3DSP_PARAM_BIT = 0x80000000u;
inline constexpr DWORD D3DVS_ADDRESSMODE_SHIFT = 13;
inline constexpr DWORD D3DVS_ADDRMODE_RELATIVE = 1u << D3DVS_ADDRESSMODE_SHIFT;
inline constexpr DWORD D3DSP_SWIZZLE_SHIFT = 16;
inline constexpr DWORD D3DSP_SWIZZLE_MASK = 0x00FF0000u;
inline constexpr DWORD D3DSP_NOSWIZZLE = 0xE4u << D3DSP_SWIZZLE_SHIFT;  // x y z w
inline constexpr DWORD D3DSP_SRCMOD_SHIFT = 24;
inline constexpr DWORD D3DSP_SRCMOD_MASK = 0x0F000000u;

enum D3DSHADER_PARAM_REGISTER_TYPE : DWORD {
  D3DSPR_TEMP = 0,       // r#
  D3DSPR_INPUT = 1,      // v#
  D3DSPR_CONST = 2,      // c#
  D3DSPR_ADDR = 3,       // a0 (vertex shaders)
  D3DSPR_TEXTURE = 3,    // t# (pixel shaders)
  D3DSPR_RASTOUT = 4,    // oPos 0, oFog 1, oPts 2
  D3DSPR_ATTROUT = 5,    // oD#
  D3DSPR_TEXCRDOUT = 6,  // oT#
};

enum D3DSHADER_PARAM_SRCMOD_TYPE : DWORD {
  D3DSPSM_NONE = 0,
  D3DSPSM_NEG = 1,
  D3DSPSM_BIAS = 2,
  D3DSPSM_BIASNEG = 3,
  D3DSPSM_SIGN = 4,
  D3DSPSM_SIGNNEG = 5,
  D3DSPSM_COMP = 6,
  D3DSPSM_X2 = 7,
  D3DSPSM_X2NEG = 8,
  D3DSPSM_DZ = 9,
  D3DSPSM_DW = 10,
};

// Stage states the bump instructions read (floats stored in the state words).
inline constexpr DWORD D3DTSS_BUMPENVMAT00 = 7;
inline constexpr DWORD D3DTSS_BUMPENVMAT01 = 8;
inline constexpr DWORD D3DTSS_BUMPENVMAT10 = 9;
inline constexpr DWORD D3DTSS_BUMPENVMAT11 = 10;
inline constexpr DWORD D3DTSS_BUMPENVLSCALE = 22;
inline constexpr DWORD D3DTSS_BUMPENVLOFFSET = 23;
