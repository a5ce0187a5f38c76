#include "platform/win32/loaded_libraries.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace {

int CollectName(dl_phdr_info* info, size_t, void* out) {
  if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
    static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
  return 0;
}

}  // namespace

void KeepLoadedLibrariesForLife() {
  std::vector<std::string> names;
  dl_iterate_phdr(&CollectName, &names);
  // RTLD_NOLOAD finds the library already loaded (and loads nothing new);
  // RTLD_NODELETE marks it to stay.  The handle's own count is never given
  // back on purpose.
  for (const std::string& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
