// A burst of sends.  The messages a caller hands one server or client
// object between the start and the end of a burst go to the network thread
// together when the burst ends, so that they leave in as few datagrams as
// fit (a client's guaranteed messages in one bundle) instead of racing the
// network thread message by message.  Bursts nest and may come from several
// threads; the messages go once every burst on the object has ended.  Only
// sends are to be made inside a burst: any other call that waits for the
// network thread waits for the burst's end.
#pragma once

#include "platform/dplay8/dplay8.h"

void DPlay8BeginSendBurst(IUnknown* object);
void DPlay8EndSendBurst(IUnknown* object);

// A burst for the life of a scope; nothing for a null or foreign object.
class DPlay8SendBurst {
 public:
  explicit DPlay8SendBurst(IUnknown* object) : object_(object) {
    if (object_ != nullptr) DPlay8BeginSendBurst(object_);
  }
  ~DPlay8SendBurst() {
    if (object_ != nullptr) DPlay8EndSendBurst(object_);
  }
  DPlay8SendBurst(const DPlay8SendBurst&) = delete;
  DPlay8SendBurst& operator=(const DPlay8SendBurst&) = delete;

 private:
  IUnknown* object_;
};
