/*
 * Drops or restores two file-permission capabilities of the calling thread by reading its
 * capability sets, editing the effective one and writing them back.
 */
#include "platform/win32/file_permission_test_hooks.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

bool Win32TestObeyFilePermissions(bool on) {
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;  // the calling thread
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  constexpr unsigned kOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
  // Only permitted bits are restored, since the kernel refuses an effective set beyond the
  // permitted one.
  const unsigned permitted = data[0].permitted & kOverride;
  if (on)
    data[0].effective &= ~kOverride;
  else
    data[0].effective |= permitted;
  return syscall(SYS_capset, &header, data) == 0;
}
