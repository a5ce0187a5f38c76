// The world's own readers of a level file, plugged into its loader in one
// step: the animated instances and their named animations, the shrubbery,
// sky, glass and the modules' sections (lights, waypoints, regions,
// switches, emitters, tracer batteries, movie cameras), the breakables'
// damage blocks, the lights' preparation after the load, and the world
// objects in the environment of the moment.  The game's and the engine
// demo's level loaders call it before each load; the data tools plug in only
// the readers they need.  Main thread only.
#pragma once

void InstallLevelFileReaders();
