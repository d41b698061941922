// Where each part of a vertex lies for a flexible vertex format code.
#pragma once

#include "compat/d3d8/d3d8.h"

namespace compat::d3d8 {

struct VertexLayout {
    bool valid = false;
    UINT size = 0;          // bytes per vertex
    int diffuse = -1;       // byte offsets, -1 when absent
    int texCoords[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    UINT texCount = 0;

    // Untransformed position at offset 0 (XYZ), optional normal, point size, diffuse and
    // specular colours, then up to 8 sets of 2D texture coordinates. Other codes are invalid.
    static VertexLayout of(DWORD fvf);
};

}  // namespace compat::d3d8
