#pragma once
// Globals of module Fnix (entry-form framework).

namespace foundation {

// Help context of the running command; hilfe with Art 2 shows this topic.
inline int DialogHelpId = 0;

} // namespace foundation
