#pragma once
// The geometry values in one include.
#include "platform/AffineTransform.h"
#include "platform/Rect.h"
#include "platform/Vector.h"
