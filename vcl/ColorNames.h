// The names of the platform's named colours, as the colour lists and the
// property texts show them.
#pragma once

#include <string>

#include "vcl/GraphicsTypes.h"

namespace vcl {

// The name of a named colour ("clBlack" ... "clWindowText", the system
// colour references, "clNone" and "clDefault"): true with Ident set, false
// for any other value.
bool ColorToIdent(TColor c, std::string& Ident);
// The colour's name, or "$" followed by the eight upper-case hexadecimal
// digits of the whole value.
std::string ColorToString(TColor c);

} // namespace vcl
