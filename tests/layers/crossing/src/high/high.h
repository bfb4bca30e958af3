// A high layer using a low one, as allowed.
#pragma once
#include "low/low.h"
