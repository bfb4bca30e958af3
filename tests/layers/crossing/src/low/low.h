// The fixture's deliberately wrong include: a low layer reaching up.
#pragma once
#include "high/high.h"
