/*
 * Turns a vertex format code into byte offsets by walking the parts in their fixed order and
 * adding up sizes. XYZ, normal and one coordinate set put the coordinates at 24 and make the size
 * 32. A refused code returns with valid false, possibly with some fields already filled.
 */
#include "compat/d3d8/VertexLayout.h"

namespace compat::d3d8 {

VertexLayout VertexLayout::of(DWORD fvf) {
    VertexLayout l;
    const DWORD known = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE |
                        D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;
    // Bits above the texture count would give the coordinate sets other sizes; not supported.
    if (fvf & ~known) return l;
    UINT offset;
    switch (fvf & D3DFVF_POSITION_MASK) {
        case D3DFVF_XYZ:
            offset = 12;
            break;
        default:
            return l;
    }
    if (fvf & D3DFVF_NORMAL) offset += 12;
    if (fvf & D3DFVF_PSIZE) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        l.diffuse = int(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) offset += 4;
    l.texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can hold up to 15, but texCoords has 8 entries.
    if (l.texCount > 8) return l;
    for (UINT i = 0; i < l.texCount; ++i) {
        l.texCoords[i] = int(offset);
        offset += 8;
    }
    l.size = offset;
    l.valid = true;
    return l;
}

}  // namespace compat::d3d8
