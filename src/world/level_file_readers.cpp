/*
 * Runs the installers of the world's modules in one fixed sequence and holds no state of its own;
 * a further level-file reader is added by including its header and calling its installer here.
 */
#include "world/level_file_readers.h"

#include "world/animation/anim_loader_hooks.h"
#include "world/effects/breakable_loader_hook.h"
#include "world/environment/env_load_finish_hooks.h"
#include "world/glass/glass_section.h"
#include "world/level_section_readers.h"
#include "world/objects/environment_hlo_world.h"
#include "world/shrubbery/shrubbery.h"
#include "world/sky/sky_section.h"

void InstallLevelFileReaders() {
  InstallAnimationLoaderHooks();
  InstallShrubbery();
  InstallSkySectionReader();
  InstallGlassSectionReader();
  InstallLevelSectionReaders();
  InstallBreakableLoaderHook();
  InstallEnvLoadFinishHooks();
  InstallEnvironmentHLOWorld(nullptr);
}
