// The set-up a new user's first start shows, so that the virtual instrument's traces are on the
// screen at once: channels A and B as DC-coupled lines on the grid, one screen of memory, the
// trigger on A and the help bubbles on. Every key it leaves out keeps its default.
#pragma once

namespace k740 {

// When the current settings file does not exist yet, writes the starting set-up into it and
// returns true; an existing file, even an empty one, is left as it is.
bool WriteStartingSetupIfNew();
// Writes the keys of the starting set-up into the current settings file, whatever it holds.
void WriteStartingSetup();

} // namespace k740
