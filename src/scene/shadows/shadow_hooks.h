// Plugs the shadow code into the modules that call it without knowing it:
// the object-file reader builds the shadow faces of shadow-casting nodes,
// a freed mesh frees them, a posed skin builds its volume, animated objects
// ask for their light's direction and strength and draw their skins'
// volumes, a plain instance sets its shadow light before it queues its
// template's shadow (the last two through the world's table), and the
// transparent queue draws queued rigid shadows.  Called once at engine
// start-up, before any template is read.  Main thread only.
#pragma once

class CSkin;
class DepthSortQueue;
struct WorldServices;

// The builders and freers of shadow faces.
void InstallShadowHooks();
// The animated objects' shadow services and the plain instances' shadow
// light, into the world's table.
void FillShadowServices(WorldServices* services);
// The queue's draw of queued shadows (ShadowsDrawVolumes); the queue's other hooks stay.
void InstallShadowQueueHook(DepthSortQueue* queue);
// Takes the queue's shadow draw out again (other owners' hooks stay).
void RemoveShadowQueueHook(DepthSortQueue* queue);
// Frees a skin's shadow faces.
void ShadowsFreeSkinFaces(CSkin* skin);
