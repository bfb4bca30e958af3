// A toolkit-free folder that includes Qt, the fixture's second fault.
#include "low/low.h"

#include <QString>
