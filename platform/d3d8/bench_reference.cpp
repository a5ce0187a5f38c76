// Plain OpenGL drawing of screen quads, the yardstick of the device's speed.
#include <SDL2/SDL.h>

#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/d3d8/device_impl.h"

void D3D8BenchDrawQuadsDirect(IDirect3DDevice8* device, IDirect3DTexture8* texture, const void* vertices,
                              int quads) {
  d3d8::Device* d = d3d8::AsDevice(device);
  d->MakeCurrent();
  d->ForgetGlState();  // no array of the device's draws left on
  IDirect3DSurface8* target = nullptr;
  device->GetRenderTarget(&target);
  D3DSURFACE_DESC desc;
  target->GetDesc(&desc);
  target->Release();
  float w = static_cast<float>(desc.Width), h = static_cast<float>(desc.Height);
  glViewport(0, 0, static_cast<GLsizei>(desc.Width), static_cast<GLsizei>(desc.Height));
  glMatrixMode(GL_PROJECTION);
  const float m[16] = {2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, 2.0f, 0, 1.0f / w - 1.0f, 1.0f / h - 1.0f, -1.0f,
                       1.0f};
  glLoadMatrixf(m);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glUseProgram(0);  // the fixed-function pipeline of GL itself
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<d3d8::Texture*>(texture)->store_.gl_);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  const auto* base = static_cast<const std::uint8_t*>(vertices);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glClientActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 28, base);
  glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, 28, base + 16);
  glTexCoordPointer(2, GL_FLOAT, 28, base + 20);
  for (int q = 0; q < quads; ++q) glDrawArrays(GL_TRIANGLE_FAN, q * 4, 4);
  // Leave GL as the device expects to find it: everything sent again.
  d->ForgetGlState();
}

void D3D8BenchRunInContext(IDirect3DDevice8* device, void (*draw)(void* context), void* context) {
  d3d8::Device* d = d3d8::AsDevice(device);
  d->MakeCurrent();
  IDirect3DSurface8* target = nullptr;
  device->GetRenderTarget(&target);
  D3DSURFACE_DESC desc;
  target->GetDesc(&desc);
  target->Release();
  glViewport(0, 0, static_cast<GLsizei>(desc.Width), static_cast<GLsizei>(desc.Height));
  glUseProgram(0);
  if (draw != nullptr) draw(context);
  // Leave GL as the device expects to find it: everything sent again.
  d->ForgetGlState();
}

void D3D8BenchFinish(IDirect3DDevice8* device) {
  d3d8::AsDevice(device)->MakeCurrent();
  glFinish();
}

void D3D8BenchDrawShadedQuadsDirect(IDirect3DDevice8* device, IDirect3DTexture8* texture, const void* vertices,
                                    int quads) {
  d3d8::Device* d = d3d8::AsDevice(device);
  d->MakeCurrent();
  d->ForgetGlState();  // no array of the device's draws left on
  // One program, made once per context: positions as they are, the texture
  // modulated by the colour.
  static GLuint program = 0;
  static void* programContext = nullptr;
  if (program == 0 || programContext != SDL_GL_GetCurrentContext()) {
    const char* vertexText =
        "#version 120\nattribute vec4 position; attribute vec4 colour; attribute vec2 uv;\n"
        "void main() { gl_Position = position; gl_FrontColor = colour.zyxw; gl_TexCoord[0] = vec4(uv, 0.0, 1.0); }\n";
    const char* pixelText =
        "#version 120\nuniform sampler2D s0;\n"
        "void main() { gl_FragColor = texture2D(s0, gl_TexCoord[0].xy) * gl_Color; }\n";
    GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(vs, 1, &vertexText, nullptr);
    glShaderSource(fs, 1, &pixelText, nullptr);
    glCompileShader(vs);
    glCompileShader(fs);
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "colour");
    glBindAttribLocation(program, 2, "uv");
    glLinkProgram(program);
    programContext = SDL_GL_GetCurrentContext();
  }
  IDirect3DSurface8* target = nullptr;
  device->GetRenderTarget(&target);
  D3DSURFACE_DESC desc;
  target->GetDesc(&desc);
  target->Release();
  glViewport(0, 0, static_cast<GLsizei>(desc.Width), static_cast<GLsizei>(desc.Height));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "s0"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, static_cast<d3d8::Texture*>(texture)->store_.gl_);
  // The vertex the device's shaded quads are drawn from: x, y, z, colour, u, v.
  const auto* base = static_cast<const std::uint8_t*>(vertices);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, base);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, base + 12);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, base + 16);
  for (int q = 0; q < quads; ++q) glDrawArrays(GL_TRIANGLE_FAN, q * 4, 4);
  for (GLuint i = 0; i < 3; ++i) glDisableVertexAttribArray(i);
  glUseProgram(0);
  // Leave GL as the device expects to find it: everything sent again.
  d->ForgetGlState();
}
