/*
 * Passes a burst's start and end to the object's endpoint.
 */
#include "platform/dplay8/dplay8_send_burst.h"

#include "platform/dplay8/dplay8_endpoint.h"

// Endpoint is no IUnknown, so only a run-time cast crosses over.
void DPlay8BeginSendBurst(IUnknown* object) {
  if (auto* endpoint = dynamic_cast<dplay8::Endpoint*>(object)) endpoint->BeginSendBurst();
}

void DPlay8EndSendBurst(IUnknown* object) {
  if (auto* endpoint = dynamic_cast<dplay8::Endpoint*>(object)) endpoint->EndSendBurst();
}
