// Keeps every shared library loaded so far in memory until the process ends.
#pragma once

// Called once an OpenGL context stands: the GL driver and the libraries it
// pulled in (a software driver brings a whole compiler with thread-local
// storage) are then never unloaded.  A driver dropped and loaded again costs
// its start-up each time, and one dropped while threads remember its
// thread-local storage leaves stale records behind that the leak checker's
// exit scan of a sanitized build trips over.  Safe to call any number of times.
void KeepLoadedLibrariesForLife();
