// Any text read as a scene list file (a count, then file names quoted or
// bare): the reader must take it without reading past it, answer true, load
// only names that resolve (two model files lie beside the list, so some do),
// never hold two scenes of one name, and give the process its current directory
// back.  Seeds: lists the target writes itself when the build runs it with
// HALBERD_WRITE_SEEDS=<folder>.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/files/catalog.h"
#include "fuzz_scratch.h"
#include "platform/win32/message_box.h"
#include "scene/manager/scene_manager.h"
#include "scene/model/model_source_fixture.h"
#include "scene/model/scene.h"

namespace {

const FuzzScratchFolder& Folder() { return FuzzScratch("scene_list"); }

void WriteSeeds(const std::string& folder) {
  const char* const lists[] = {
      "2\n\"first.mdl\"\nsecond.mdl\n",
      "3\r\n\"first.mdl\"\r\n\"FIRST.MDL\"\r\n\"missing.mdl\"\r\n",
      "0\n",
  };
  int n = 0;
  for (const char* text : lists)
    std::ofstream(folder + "/list" + std::to_string(n++) + ".txt", std::ios::binary) << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetMessageBoxEcho(false);  // the model loader's boxes
  if (const char* folder = std::getenv("HALBERD_WRITE_SEEDS")) WriteSeeds(folder);
  // Two scenes the lists can name, found from the current directory.
  std::ofstream(Folder().File("first.mdl"), std::ios::binary)
      << model_fixture::WriteModelText(model_fixture::SampleScene(15));
  std::ofstream(Folder().File("second.mdl"), std::ios::binary)
      << model_fixture::WriteModelText(model_fixture::SampleScene(9));
  std::filesystem::current_path(Folder().Path());
  CatalogStartup();  // the engine's one file handle
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Named as the game names its lists: relative to the current folder,
  // which is the scratch folder.
  const char* const listName = "list.lst";
  const std::string list = Folder().File(listName);
  {
    std::ofstream out(list, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::filesystem::path before = std::filesystem::current_path();
  CSceneManager manager(nullptr, nullptr, nullptr);
  if (!manager.LoadSceneList(listName)) __builtin_trap();
  if (std::filesystem::current_path() != before) __builtin_trap();
  if (manager.GetCount() < 0) __builtin_trap();
  for (int i = 0; i < manager.GetCount(); ++i) {
    const CScene* scene = manager.GetScene(i);
    if (scene == nullptr || manager.FindScene(scene->Name) != i) __builtin_trap();
  }
  if (manager.GetScene(manager.GetCount()) != nullptr) __builtin_trap();
  return 0;
}
