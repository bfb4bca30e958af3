// Starting a record on the instrument: re-arm, forcing a trigger, and the auto-trigger time-out.
#pragma once

namespace k740 {

// Re-arms the instrument for the current hardware and trigger mode; takes the lock.
void Rearm();
// Forces a trigger on the running record (only while the instrument may be used).
void ForceTrigger();
// In auto trigger mode: true once the record has waited too long for a real trigger, and then
// forgets the wait, so the trigger is forced only once per record.
bool AutoTriggerExpired();
// Notes the time a record was armed.
void StartTriggerWait();

} // namespace k740
