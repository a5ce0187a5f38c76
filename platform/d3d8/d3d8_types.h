// Direct3D 8 value types, enumerations and constants, with their documented
// numbers: render-state numbers index the renderer's state cache, format codes
// are stored in image files, and callers compare the result codes.
#pragma once

#include <cstdint>

#include "platform/win32/win_types.h"

using D3DCOLOR = DWORD;

// Each channel is masked to its low 8 bits, so a value past 255 wraps and never spills into its
// neighbour: D3DCOLOR_ARGB(0xFF, 0x100, 0x20, 0x30) gives 0xFF002030, its red lost.
constexpr D3DCOLOR D3DCOLOR_ARGB(unsigned a, unsigned r, unsigned g, unsigned b) {
  return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}
// The X byte is filled with 0xFF, so the colour is opaque wherever alpha is read.
constexpr D3DCOLOR D3DCOLOR_XRGB(unsigned r, unsigned g, unsigned b) { return D3DCOLOR_ARGB(0xFF, r, g, b); }

// The first character lands in the lowest byte, so on a little-endian machine the code reads in
// order in memory: 'D','X','T','1' gives 0x31545844.
constexpr DWORD MAKEFOURCC(char a, char b, char c, char d) {
  // Going through BYTE first keeps a negative char from being sign-extended over the higher
  // characters.
  return static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |
         (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24);
}

// ---- Result codes --------------------------------------------------------
constexpr HRESULT MAKE_D3DHRESULT(unsigned code) { return static_cast<HRESULT>(0x88760000u | code); }
// Success is zero, while the error codes below carry the 0x8876 prefix with its top bit set, so
// they are negative as a signed HRESULT.
inline constexpr HRESULT D3D_OK = 0;
inline constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MAKE_D3DHRESULT(2072);
inline constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = MAKE_D3DHRESULT(2073);
inline constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = MAKE_D3DHRESULT(2074);
inline constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = MAKE_D3DHRESULT(2075);
inline constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = MAKE_D3DHRESULT(2076);
inline constexpr HRESULT D3DERR_TOOMANYOPERATIONS = MAKE_D3DHRESULT(2077);
inline constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = MAKE_D3DHRESULT(2078);
inline constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = MAKE_D3DHRESULT(2079);
inline constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = MAKE_D3DHRESULT(2081);
inline constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = MAKE_D3DHRESULT(2082);
inline constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = MAKE_D3DHRESULT(2086);
inline constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MAKE_D3DHRESULT(2087);
inline constexpr HRESULT D3DERR_NOTFOUND = MAKE_D3DHRESULT(2150);
inline constexpr HRESULT D3DERR_MOREDATA = MAKE_D3DHRESULT(2151);
// The device may not be reset yet. 2152 is 0x868, so the full code is 0x88760868.
inline constexpr HRESULT D3DERR_DEVICELOST = MAKE_D3DHRESULT(2152);
// The step after D3DERR_DEVICELOST: the window has the focus again and Device::Reset no longer
// turns the caller away for being lost.
inline constexpr HRESULT D3DERR_DEVICENOTRESET = MAKE_D3DHRESULT(2153);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = MAKE_D3DHRESULT(2154);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MAKE_D3DHRESULT(380);
inline constexpr HRESULT D3DERR_INVALIDDEVICE = MAKE_D3DHRESULT(2155);
inline constexpr HRESULT D3DERR_INVALIDCALL = MAKE_D3DHRESULT(2156);
inline constexpr HRESULT D3DERR_DRIVERINVALIDCALL = MAKE_D3DHRESULT(2157);

inline constexpr UINT D3D_SDK_VERSION = 120;
inline constexpr UINT D3DADAPTER_DEFAULT = 0;

// ---- Formats ---------------------------------------------------------------
enum D3DFORMAT : std::int32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  // Format names list the channels from the highest bits to the lowest, so in little-endian memory
  // this one lies as B, G, R, A, which is the order GL calls GL_BGRA.
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_R3G3B2 = 27,
  D3DFMT_A8 = 28,
  D3DFMT_A8R3G3B2 = 29,
  D3DFMT_X4R4G4B4 = 30,
  D3DFMT_A2B10G10R10 = 31,
  D3DFMT_G16R16 = 34,
  D3DFMT_A8P8 = 40,
  // Each texel is an index into a palette of 256 entries, so a change of palette changes the
  // picture without a change of texels.
  D3DFMT_P8 = 41,
  D3DFMT_L8 = 50,
  D3DFMT_A8L8 = 51,
  D3DFMT_A4L4 = 52,
  D3DFMT_V8U8 = 60,
  D3DFMT_L6V5U5 = 61,
  D3DFMT_X8L8V8U8 = 62,
  D3DFMT_Q8W8V8U8 = 63,
  D3DFMT_V16U16 = 64,
  D3DFMT_W11V11U10 = 65,
  D3DFMT_A2W10V10U10 = 67,
  // From here to DXT5 the format number is its four characters. They are ASCII, so the top byte
  // stays below 0x80 and the cast to a signed number keeps it positive.
  D3DFMT_UYVY = static_cast<std::int32_t>(MAKEFOURCC('U', 'Y', 'V', 'Y')),
  D3DFMT_YUY2 = static_cast<std::int32_t>(MAKEFOURCC('Y', 'U', 'Y', '2')),
  // The DXT formats store blocks of 4 x 4 texels, which is why the device checks their sizes
  // against multiples of 4 when it creates a texture.
  D3DFMT_DXT1 = static_cast<std::int32_t>(MAKEFOURCC('D', 'X', 'T', '1')),
  // DXT2 and DXT4 share the block layouts of DXT3 and DXT5 but hold colours already multiplied by
  // alpha.
  D3DFMT_DXT2 = static_cast<std::int32_t>(MAKEFOURCC('D', 'X', 'T', '2')),
  D3DFMT_DXT3 = static_cast<std::int32_t>(MAKEFOURCC('D', 'X', 'T', '3')),
  D3DFMT_DXT4 = static_cast<std::int32_t>(MAKEFOURCC('D', 'X', 'T', '4')),
  D3DFMT_DXT5 = static_cast<std::int32_t>(MAKEFOURCC('D', 'X', 'T', '5')),
  D3DFMT_D16_LOCKABLE = 70,
  D3DFMT_D32 = 71,
  D3DFMT_D15S1 = 73,
  // The one depth format for which Device::Clear accepts D3DCLEAR_STENCIL.
  D3DFMT_D24S8 = 75,
  D3DFMT_D16 = 80,
  D3DFMT_D24X8 = 77,
  D3DFMT_D24X4S4 = 79,
  D3DFMT_VERTEXDATA = 100,
  // The two element sizes, 2 and 4 bytes, and the only formats CreateIndexBuffer takes.
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
};

// ---- Device, resources, pools, usage, locks ----------------------------------
enum D3DDEVTYPE : std::int32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

// CreateDepthStencilSurface refuses values other than this one.
enum D3DMULTISAMPLE_TYPE : std::int32_t { D3DMULTISAMPLE_NONE = 0 };

enum D3DSWAPEFFECT : std::int32_t {
  D3DSWAPEFFECT_DISCARD = 1,
  D3DSWAPEFFECT_FLIP = 2,
  D3DSWAPEFFECT_COPY = 3,
  D3DSWAPEFFECT_COPY_VSYNC = 4,
};

enum D3DBACKBUFFER_TYPE : std::int32_t { D3DBACKBUFFER_TYPE_MONO = 0 };

enum D3DRESOURCETYPE : std::int32_t {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VOLUMETEXTURE = 4,
  D3DRTYPE_CUBETEXTURE = 5,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};

// The pool decides what Reset demands: it fails while the program still holds a D3DPOOL_DEFAULT
// resource, and passes over the other two pools.
enum D3DPOOL : std::int32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2 };

enum D3DCUBEMAP_FACES : std::int32_t {
  // The faces run in the same order as GL's cube map targets, so face n corresponds to
  // GL_TEXTURE_CUBE_MAP_POSITIVE_X + n.
  D3DCUBEMAP_FACE_POSITIVE_X = 0,
  D3DCUBEMAP_FACE_NEGATIVE_X = 1,
  D3DCUBEMAP_FACE_POSITIVE_Y = 2,
  D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
  D3DCUBEMAP_FACE_POSITIVE_Z = 4,
  D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

inline constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x2;
inline constexpr DWORD D3DCREATE_MULTITHREADED = 0x4;
inline constexpr DWORD D3DCREATE_PUREDEVICE = 0x10;
// This flag and the next two name the kind of vertex processing; a device is created with exactly
// one of them.
inline constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
inline constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
inline constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

// CreateTexture allows it only together with D3DPOOL_DEFAULT, and SetRenderTarget refuses a
// texture level whose texture was made without it.
inline constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
inline constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
inline constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
inline constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x10;
inline constexpr DWORD D3DUSAGE_DONOTCLIP = 0x20;
inline constexpr DWORD D3DUSAGE_POINTS = 0x40;
inline constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

inline constexpr DWORD D3DLOCK_READONLY = 0x10;
inline constexpr DWORD D3DLOCK_NOSYSLOCK = 0x800;
// The caller's promise not to change data that earlier draws may still be using; D3DLOCK_DISCARD
// instead gives up the old contents altogether.
inline constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
inline constexpr DWORD D3DLOCK_DISCARD = 0x2000;

// The three bits combine. The device also keeps them with its note of the last whole clear, to
// tell which buffers that clear covered.
inline constexpr DWORD D3DCLEAR_TARGET = 0x1;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
inline constexpr DWORD D3DCLEAR_STENCIL = 0x4;

inline constexpr DWORD D3DPRESENT_INTERVAL_DEFAULT = 0;
// Full-screen presents wait for the display unless this value is given; Device::Start compares
// against it alone.
inline constexpr DWORD D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
inline constexpr DWORD D3DPRESENT_RATE_DEFAULT = 0;

// ---- Render states (the number is the renderer's cache index, 0..170) -------
enum D3DRENDERSTATETYPE : std::int32_t {
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_SHADEMODE = 9,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_LASTPIXEL = 16,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_DITHERENABLE = 26,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_FOGENABLE = 28,
  D3DRS_SPECULARENABLE = 29,
  D3DRS_FOGCOLOR = 34,
  D3DRS_FOGTABLEMODE = 35,
  // The fog distances and the density are floats carried as bit patterns in a DWORD: 1.0f is
  // stored as 0x3F800000, so they must be copied bitwise and not converted.
  D3DRS_FOGSTART = 36,
  D3DRS_FOGEND = 37,
  D3DRS_FOGDENSITY = 38,
  D3DRS_ZBIAS = 47,
  D3DRS_RANGEFOGENABLE = 48,
  D3DRS_STENCILENABLE = 52,
  D3DRS_STENCILFAIL = 53,
  D3DRS_STENCILZFAIL = 54,
  D3DRS_STENCILPASS = 55,
  D3DRS_STENCILFUNC = 56,
  D3DRS_STENCILREF = 57,
  D3DRS_STENCILMASK = 58,
  D3DRS_STENCILWRITEMASK = 59,
  // An ARGB colour, read by texture stages through D3DTA_TFACTOR; this is why a change of it marks
  // the stages and not the raster state.
  D3DRS_TEXTUREFACTOR = 60,
  D3DRS_CLIPPING = 136,
  D3DRS_LIGHTING = 137,
  D3DRS_AMBIENT = 139,
  D3DRS_FOGVERTEXMODE = 140,
  D3DRS_COLORVERTEX = 141,
  D3DRS_NORMALIZENORMALS = 143,
  D3DRS_DIFFUSEMATERIALSOURCE = 145,
  D3DRS_SPECULARMATERIALSOURCE = 146,
  D3DRS_AMBIENTMATERIALSOURCE = 147,
  D3DRS_EMISSIVEMATERIALSOURCE = 148,
  D3DRS_COLORWRITEENABLE = 168,
};
// Render-state numbers run from 0 to this value.
inline constexpr DWORD D3DRS_MAX_NUMBER = 170;

enum D3DZBUFFERTYPE : std::int32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2 };
enum D3DFILLMODE : std::int32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DSHADEMODE : std::int32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3 };
// The value names the winding that is thrown away: with D3DCULL_CCW, the device's default,
// clockwise triangles are the ones seen.
enum D3DCULL : std::int32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DFOGMODE : std::int32_t { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };
enum D3DMATERIALCOLORSOURCE : std::int32_t { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };

enum D3DBLEND : std::int32_t {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
  // The factor is min(source alpha, 1 - destination alpha) for the colours and 1 for alpha.
  D3DBLEND_SRCALPHASAT = 11,
};

// The new value stands on the left: D3DCMP_LESS passes when the new one is below the stored one.
// The order matches GL's, so value n is GL_NEVER + n - 1; D3DCMP_LESSEQUAL, 4, is 0x203.
enum D3DCMPFUNC : std::int32_t {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};

enum D3DSTENCILOP : std::int32_t {
  D3DSTENCILOP_KEEP = 1,
  D3DSTENCILOP_ZERO = 2,
  D3DSTENCILOP_REPLACE = 3,
  // The SAT forms stop at the ends of the range, while INCR and DECR below wrap: in 8 bits, 255
  // goes to 0 under INCR and stays 255 under INCRSAT.
  D3DSTENCILOP_INCRSAT = 4,
  D3DSTENCILOP_DECRSAT = 5,
  D3DSTENCILOP_INVERT = 6,
  D3DSTENCILOP_INCR = 7,
  D3DSTENCILOP_DECR = 8,
};

// D3DRS_COLORWRITEENABLE bits.
inline constexpr DWORD D3DCOLORWRITEENABLE_RED = 0x1;
inline constexpr DWORD D3DCOLORWRITEENABLE_GREEN = 0x2;
inline constexpr DWORD D3DCOLORWRITEENABLE_BLUE = 0x4;
inline constexpr DWORD D3DCOLORWRITEENABLE_ALPHA = 0x8;

// ---- Texture stages ----------------------------------------------------------
enum D3DTEXTURESTAGESTATETYPE : std::int32_t {
  // These numbers index one stage's row of the device's state table, so the gaps between them are
  // unused slots there.
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  D3DTSS_TEXCOORDINDEX = 11,
  D3DTSS_ADDRESSU = 13,
  D3DTSS_ADDRESSV = 14,
  D3DTSS_BORDERCOLOR = 15,
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,
  D3DTSS_MIPFILTER = 18,
  // A float carried as its bit pattern, like the fog distances among the render states.
  D3DTSS_MIPMAPLODBIAS = 19,
  D3DTSS_MAXMIPLEVEL = 20,
  D3DTSS_TEXTURETRANSFORMFLAGS = 24,
  D3DTSS_RESULTARG = 28,
};
// Texture-stage state numbers run from 0 to this value.
inline constexpr DWORD D3DTSS_MAX_NUMBER = 28;

// D3DTSS_TEXCOORDINDEX: the coordinate set in the low bits, generation above.
inline constexpr DWORD D3DTSS_TCI_PASSTHRU = 0x00000;
// The generation code sits above bit 15 and leaves the low bits for the set: 0x20001 is the
// camera-space position with set number 1.
inline constexpr DWORD D3DTSS_TCI_CAMERASPACENORMAL = 0x10000;
inline constexpr DWORD D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000;
inline constexpr DWORD D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;

// D3DTSS_TEXTURETRANSFORMFLAGS: how many transformed coordinates reach the rasteriser.
inline constexpr DWORD D3DTTFF_DISABLE = 0;
inline constexpr DWORD D3DTTFF_COUNT1 = 1;
inline constexpr DWORD D3DTTFF_COUNT2 = 2;
inline constexpr DWORD D3DTTFF_COUNT3 = 3;
inline constexpr DWORD D3DTTFF_COUNT4 = 4;
// Combined with a count: D3DTTFF_COUNT3 | D3DTTFF_PROJECTED is 259, three coordinates of which the
// first two are divided by the third.
inline constexpr DWORD D3DTTFF_PROJECTED = 256;  // divided by the last coordinate

enum D3DTEXTUREOP : std::int32_t {
  // A disabled colour operation ends the chain: the stages after it have no effect.
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  D3DTOP_MODULATE2X = 5,
  D3DTOP_MODULATE4X = 6,
  D3DTOP_ADD = 7,
  // Adds with a bias of one half, arg1 + arg2 - 0.5, so that an argument of 0.5 changes nothing.
  D3DTOP_ADDSIGNED = 8,
  D3DTOP_ADDSIGNED2X = 9,
  D3DTOP_SUBTRACT = 10,
  // The sum less the product: 0.5 and 0.5 give 0.75, and the result cannot pass 1.
  D3DTOP_ADDSMOOTH = 11,
  D3DTOP_BLENDDIFFUSEALPHA = 12,
  D3DTOP_BLENDTEXTUREALPHA = 13,
  D3DTOP_BLENDFACTORALPHA = 14,
  D3DTOP_BLENDTEXTUREALPHAPM = 15,
  D3DTOP_BLENDCURRENTALPHA = 16,
  D3DTOP_PREMODULATE = 17,
  D3DTOP_MODULATEALPHA_ADDCOLOR = 18,
  D3DTOP_MODULATECOLOR_ADDALPHA = 19,
  D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20,
  D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21,
  D3DTOP_BUMPENVMAP = 22,
  D3DTOP_BUMPENVMAPLUMINANCE = 23,
  D3DTOP_DOTPRODUCT3 = 24,
  D3DTOP_MULTIPLYADD = 25,
  D3DTOP_LERP = 26,
};

// Texture arguments: a source in the low bits and modifiers above.
inline constexpr DWORD D3DTA_SELECTMASK = 0x0F;
// The source is a number, not a bit, so modifiers must be masked off before comparing: 0x12 &
// D3DTA_SELECTMASK is D3DTA_TEXTURE, and the remaining 0x10 inverts it to 1 - texture.
inline constexpr DWORD D3DTA_DIFFUSE = 0x00;
inline constexpr DWORD D3DTA_CURRENT = 0x01;
inline constexpr DWORD D3DTA_TEXTURE = 0x02;
inline constexpr DWORD D3DTA_TFACTOR = 0x03;
inline constexpr DWORD D3DTA_SPECULAR = 0x04;
inline constexpr DWORD D3DTA_TEMP = 0x05;
inline constexpr DWORD D3DTA_COMPLEMENT = 0x10;
inline constexpr DWORD D3DTA_ALPHAREPLICATE = 0x20;

enum D3DTEXTUREFILTERTYPE : std::int32_t {
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
  D3DTEXF_ANISOTROPIC = 3,
};

enum D3DTEXTUREADDRESS : std::int32_t {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3,
  D3DTADDRESS_BORDER = 4,
};

// ---- Transforms, primitives, vertex formats ------------------------------------
enum D3DTRANSFORMSTATETYPE : std::int32_t {
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  // The device takes eight texture matrices counted from here, numbers 16 to 23, though only the
  // first two have names.
  D3DTS_TEXTURE0 = 16,
  D3DTS_TEXTURE1 = 17,
  D3DTS_WORLD = 256,
};

enum D3DPRIMITIVETYPE : std::int32_t {
  // The draw calls count primitives, not vertices: n separate triangles take 3n vertices, while a
  // strip or a fan of n takes n + 2.
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

// Flexible vertex format bits: position kind, normal, colours, texture sets.
inline constexpr DWORD D3DFVF_RESERVED0 = 0x001;
// The position kind is a field within these bits: mask first and then compare, as testing single
// bits can mistake one kind for another.
inline constexpr DWORD D3DFVF_POSITION_MASK = 0x00E;
inline constexpr DWORD D3DFVF_XYZ = 0x002;
// Already in screen space, with 1/w as the fourth number, so no matrices apply. With
// D3DFVF_DIFFUSE and D3DFVF_TEX1 it makes 0x144: 16 + 4 + 8 = 28 bytes a vertex.
inline constexpr DWORD D3DFVF_XYZRHW = 0x004;
inline constexpr DWORD D3DFVF_NORMAL = 0x010;
inline constexpr DWORD D3DFVF_PSIZE = 0x020;
inline constexpr DWORD D3DFVF_DIFFUSE = 0x040;
inline constexpr DWORD D3DFVF_SPECULAR = 0x080;
// A count and not flags: 0x200 >> D3DFVF_TEXCOUNT_SHIFT is two sets.
inline constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
inline constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
inline constexpr DWORD D3DFVF_TEX0 = 0x000;
inline constexpr DWORD D3DFVF_TEX1 = 0x100;
inline constexpr DWORD D3DFVF_TEX2 = 0x200;
inline constexpr DWORD D3DFVF_TEX3 = 0x300;
inline constexpr DWORD D3DFVF_TEX4 = 0x400;
// Size code of texture set i: 0 two floats, 1 three, 2 four, 3 one.
inline constexpr DWORD D3DFVF_TEXTUREFORMAT2 = 0;
inline constexpr DWORD D3DFVF_TEXTUREFORMAT1 = 3;
inline constexpr DWORD D3DFVF_TEXTUREFORMAT3 = 1;
inline constexpr DWORD D3DFVF_TEXTUREFORMAT4 = 2;
// Each set has two bits, set 0 starting at bit 16: D3DFVF_TEXCOORDSIZE3(1) is 1 << 18, or 0x40000.
constexpr DWORD D3DFVF_TEXCOORDSIZE1(unsigned i) { return D3DFVF_TEXTUREFORMAT1 << (i * 2 + 16); }
// Two floats have the code 0, so the set number does not matter and a format without size bits
// means two floats throughout.
constexpr DWORD D3DFVF_TEXCOORDSIZE2(unsigned) { return D3DFVF_TEXTUREFORMAT2; }
constexpr DWORD D3DFVF_TEXCOORDSIZE3(unsigned i) { return D3DFVF_TEXTUREFORMAT3 << (i * 2 + 16); }
constexpr DWORD D3DFVF_TEXCOORDSIZE4(unsigned i) { return D3DFVF_TEXTUREFORMAT4 << (i * 2 + 16); }

// Vertex shader declaration tokens (stream selection and register bindings).
enum D3DVSDT_TYPE : std::int32_t {
  D3DVSDT_FLOAT1 = 0,
  D3DVSDT_FLOAT2 = 1,
  D3DVSDT_FLOAT3 = 2,
  D3DVSDT_FLOAT4 = 3,
  D3DVSDT_D3DCOLOR = 4,
  D3DVSDT_UBYTE4 = 5,
  D3DVSDT_SHORT2 = 6,
  D3DVSDT_SHORT4 = 7,
};
inline constexpr DWORD D3DVSD_TOKEN_STREAM = 1;
inline constexpr DWORD D3DVSD_TOKEN_STREAMDATA = 2;
inline constexpr DWORD D3DVSD_TOKEN_END = 7;
inline constexpr DWORD D3DVSD_TOKENTYPESHIFT = 29;
constexpr DWORD D3DVSD_STREAM(unsigned stream) { return (D3DVSD_TOKEN_STREAM << D3DVSD_TOKENTYPESHIFT) | stream; }
// Token kind in the top three bits, data type from bit 16, register at the bottom: D3DVSD_REG(3,
// D3DVSDT_FLOAT2) is 0x40010003.
constexpr DWORD D3DVSD_REG(unsigned reg, unsigned type) {
  return (D3DVSD_TOKEN_STREAMDATA << D3DVSD_TOKENTYPESHIFT) | (type << 16) | reg;
}
// All ones, so its top three bits also read as D3DVSD_TOKEN_END.
constexpr DWORD D3DVSD_END() { return 0xFFFFFFFFu; }
// Version words of shader token streams and of the caps.
constexpr DWORD D3DVS_VERSION(unsigned major, unsigned minor) { return 0xFFFE0000u | (major << 8) | minor; }
// The upper half tells the kinds of program apart: version 1.1 is 0xFFFF0101 for pixel shaders and
// 0xFFFE0101 for vertex shaders.
constexpr DWORD D3DPS_VERSION(unsigned major, unsigned minor) { return 0xFFFF0000u | (major << 8) | minor; }

// ---- Lights ------------------------------------------------------------------
enum D3DLIGHTTYPE : std::int32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

// ---- Records -----------------------------------------------------------------
struct D3DVECTOR {
  float x, y, z;
};

struct D3DCOLORVALUE {
  float r, g, b, a;
};

// 4 x 4 row-major matrix; points are row vectors (p' = p M).
struct D3DMATRIX {
  // Both views share the same 16 floats: _23 is m[1][2], and a translation lies in _41, _42 and
  // _43.
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
};

struct D3DRECT {
  // The right and bottom edges are exclusive. The values are signed, so a rectangle may start left
  // of or above the target; Device::Clear clips it.
  LONG x1, y1, x2, y2;
};

struct D3DVIEWPORT8 {
  // In pixels from the target's top left corner; SetViewport refuses an empty area or one reaching
  // outside the target.
  DWORD X, Y, Width, Height;
  float MinZ, MaxZ;
};

struct D3DMATERIAL8 {
  D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive;
  float Power;
};

struct D3DLIGHT8 {
  D3DLIGHTTYPE Type;
  // The order differs from D3DMATERIAL8, which puts Ambient before Specular, so the colours cannot
  // be copied between the two as one block.
  D3DCOLORVALUE Diffuse, Specular, Ambient;
  D3DVECTOR Position;
  D3DVECTOR Direction;
  // Brightness falls off as 1 / (Attenuation0 + Attenuation1 d + Attenuation2 d²) up to Range.
  // Theta and Phi are the inner and outer cone angles of a spot light, in radians.
  float Range, Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};

struct D3DDISPLAYMODE {
  UINT Width, Height, RefreshRate;
  D3DFORMAT Format;
};

struct D3DADAPTER_IDENTIFIER8 {
  char Driver[512];
  char Description[512];
  LARGE_INTEGER DriverVersion;
  DWORD VendorId, DeviceId, SubSysId, Revision;
  GUID DeviceIdentifier;
  DWORD WHQLLevel;
};

struct D3DPRESENT_PARAMETERS {
  // In Device::Reset a zero in either field takes both from the window's size, and the sizes used
  // are written back to the caller.
  UINT BackBufferWidth, BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  // Reset checks this only when EnableAutoDepthStencil is set, and it must then be a depth format.
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT FullScreen_PresentationInterval;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  UINT Width, Height;
};

struct D3DLOCKED_RECT {
  // Bytes from one row to the next. Step by this and not by the width, since rows may be padded.
  INT Pitch;
  void* pBits;
};

// One palette entry of a P8 texture's palette.
struct PALETTEENTRY {
  // Red comes first in memory, unlike D3DCOLOR, whose lowest byte is blue. A full palette is 256
  // of these, 1024 bytes.
  BYTE peRed, peGreen, peBlue, peFlags;
};

// Dirty region of a Present (unused by this stand-in; callers pass null).
struct RGNDATA;
