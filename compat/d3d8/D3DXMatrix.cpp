/*
 * Builds and combines 4 x 4 float matrices laid out for row vectors, with translation in the
 * fourth row. Both multiplication operators go through D3DXMatrixMultiply, and the scaling,
 * translation, rotation and projection builders start from D3DXMatrixIdentity and overwrite just
 * the elements that differ. The free functions return pOut, so calls can be nested, and a null
 * pOut comes back as null with nothing written.
 */
#include "compat/d3d8/d3dx8.h"

#include <cmath>
#include <cstring>

D3DXMATRIX::D3DXMATRIX(const float* values) {
    if (values) std::memcpy(&_11, values, sizeof(float) * 16);
}

D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22,
                       float f23, float f24, float f31, float f32, float f33, float f34,
                       float f41, float f42, float f43, float f44) {
    _11 = f11, _12 = f12, _13 = f13, _14 = f14;
    _21 = f21, _22 = f22, _23 = f23, _24 = f24;
    _31 = f31, _32 = f32, _33 = f33, _34 = f34;
    _41 = f41, _42 = f42, _43 = f43, _44 = f44;
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& other) {
    D3DXMatrixMultiply(this, this, &other);
    return *this;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const {
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, this, &other);
    return out;
}

// Exact comparison without tolerance: a matrix holding a NaN is unequal even to itself, while 0
// and -0 count as equal.
bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != other.m[r][c]) return false;
    return true;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut) {
    if (!pOut) return pOut;
    std::memset(pOut->m, 0, sizeof(pOut->m));
    pOut->_11 = pOut->_22 = pOut->_33 = pOut->_44 = 1.0f;
    return pOut;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
    if (!pOut || !pM1 || !pM2) return pOut;
    // The product is built in a local array because pOut may also be an input, as in operator*=;
    // writing in place would feed new elements into later sums.
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = pM1->m[i][0] * pM2->m[0][j] + pM1->m[i][1] * pM2->m[1][j] +
                      pM1->m[i][2] * pM2->m[2][j] + pM1->m[i][3] * pM2->m[3][j];
    std::memcpy(pOut->m, r, sizeof(r));
    return pOut;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz) {
    if (!D3DXMatrixIdentity(pOut)) return pOut;
    pOut->_11 = sx;
    pOut->_22 = sy;
    pOut->_33 = sz;
    return pOut;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z) {
    if (!D3DXMatrixIdentity(pOut)) return pOut;
    pOut->_41 = x;
    pOut->_42 = y;
    pOut->_43 = z;
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, float angle) {
    if (!D3DXMatrixIdentity(pOut)) return pOut;
    float c = std::cos(angle), s = std::sin(angle);
    pOut->_11 = c;
    pOut->_12 = s;
    pOut->_21 = -s;
    pOut->_22 = c;
    return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, float l, float r, float b, float t,
                                       float zn, float zf) {
    if (!D3DXMatrixIdentity(pOut)) return pOut;
    // With l = 0 and r = 640, x = 0 gives -1 and x = 640 gives 2 - 1 = 1; depth runs from 0 at zn
    // to 1 at zf. Each pair of bounds must differ, since the differences are divisors.
    pOut->_11 = 2.0f / (r - l);
    pOut->_22 = 2.0f / (t - b);
    pOut->_33 = 1.0f / (zf - zn);
    pOut->_41 = (l + r) / (l - r);
    pOut->_42 = (t + b) / (b - t);
    pOut->_43 = zn / (zn - zf);
    return pOut;
}
