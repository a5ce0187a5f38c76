#include "shell/level/load_environment.h"

#include <cstring>
#include <string>

#include "foundation/files/buffered_file.h"
#include "foundation/files/file_locator.h"
#include "foundation/system/debug_output.h"
#include "foundation/system/fpu_control.h"
#include "net/mp_layer.h"
#include "render/device/render.h"
#include "shell/frame/mission_queries.h"
#include "shell/level/level_pool_sizes.h"
#include "shell/level/loading_screens.h"
#include "shell/program/game_objects.h"
#include "world/cameras/movie_camera.h"
#include "world/environment/env_file.h"
#include "world/environment/env_object.h"
#include "world/environment/env_file_sections.h"
#include "world/environment/env_text_cursor.h"
#include "world/environment/environment.h"
#include "world/level_file_readers.h"
#include "world/objects/chlo_manager.h"
#include "world/regions/region_list.h"
#include "world/sky/sky.h"

namespace {

constexpr float kCameraFieldOfView = 70.0f;
constexpr int kNameCapacity = 256;

char g_current[kNameCapacity] = "";
char g_level[kNameCapacity] = "";

void Keep(char* slot, const char* name) {
  std::strncpy(slot, name, kNameCapacity - 1);
  slot[kNameCapacity - 1] = '\0';
}

// Each progress point of the load is one step of the bar: the count the
// level's pool-size file keeps as the next load's total.
void Progress(const char* caption, int total, int unused) {
  LoadProgressCallback(caption, total, unused);
  LoadingProgress(caption, GetLoadProgressCount(), total);
}

}  // namespace

const char* CurrentEnvironmentName() { return g_current; }
void ClearCurrentEnvironmentName() { g_current[0] = '\0'; }
const char* LevelEnvironmentName() { return g_level; }
void ClearLevelEnvironmentName() { g_level[0] = '\0'; }

int LoadEnvironment(const char* fileName) {
  CEnvironment* env = g_Environment;
  if (fileName == nullptr || fileName[0] == '\0' || env == nullptr) return 0;
  // 1. The visibility scale back to 1 and the sky's explicit fog range
  // unset (the level's sky settings may set them again).
  EnvSetVisibilityScale(1.0f);
  SkyFogOptions fog = GetSkyFogOptions();
  fog.Start = fog.Stop = -1.0f;
  SetSkyFogOptions(fog);
  // 2. The name, and the loading screen: the mission's section header over
  // it when its strings have one, unless the plug-in skips the key prompt
  // that the header asks for.
  Keep(g_current, fileName);
  ShowLoadingScreen(nullptr);
  if (MissionQuerySkipPrompt() == 0) ShowSectionHeader();
  // 3. The file.
  std::string text;
  BufferedFile* file = FileOpenOnSearchPath(fileName, 0);
  if (file == nullptr) return 0;
  text.resize(FileGetSize(file));
  text.resize(text.empty() ? 0 : FileRead(text.data(), 1, text.size(), file));
  FileClose(file);
  // 4. The environment's readers, the parse, the regions and the cameras.
  InstallLevelFileReaders();
  EnvTextCursor cursor(text.c_str());
  const bool whole = EnvFileLoadEnvironment(env, cursor, CreateObjectFromRecord, Progress) == 1;
  EnvSectionContext context;
  context.environment = env;
  context.version = g_EnvFileVersion;
  context.levelFlags = env->LevelFlags;
  const bool cameras = GetEnvSectionReader(ENVSECTION_MOVIE_CAMERAS)(cursor, context) != 0;
  if (g_MovieCamera != nullptr && g_MovieCamera->IsUsed(0)) {
    g_MovieCamera->SetFieldOfView(0, kCameraFieldOfView);
    g_MovieCamera->SetViewCamera(0, 0);
    g_MovieCamera->MarkCamera(0);
    g_MovieCamera->StartCamera(0, 0);
  }
  // 5. The switches and the effects sprites.
  env->SetFlareMaterial(g_EffectsSprites);
  // 6. The control word, the names, the line.
  RestoreFpuControl();
  SaveFpuControl();
  Keep(g_level, fileName);
  DebugTrace("DONE :LoadEnvironment\n");
  return whole && cameras ? 1 : 0;
}
