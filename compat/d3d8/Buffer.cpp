/*
 * Keeps vertex and index data in plain memory and hands out pointers into it. Both buffer classes
 * leave the range rules and lock count to BufferStorage, then report each Lock and Unlock with its
 * result to the device, if the link still leads to one. An index buffer also remembers its last
 * range check, which any Lock discards.
 */
#include "compat/d3d8/Buffer.h"

#include "compat/d3d8/DeviceBase.h"

#include <cstdint>
#include <cstring>

namespace compat::d3d8 {

HRESULT BufferStorage::lock(UINT offset, UINT size, BYTE** ppbData) {
    if (!ppbData) return D3DERR_INVALIDCALL;
    *ppbData = nullptr;
    // The offset is tested first so that the subtraction cannot wrap. In a 100-byte buffer, offset
    // 60 accepts size 40 and refuses 41; offset 100 with size 0 passes and yields a pointer to the
    // end.
    if (offset > bytes_.size() || (size && size > bytes_.size() - offset))
        return D3DERR_INVALIDCALL;
    *ppbData = bytes_.data() + offset;
    ++locks_;
    return D3D_OK;
}

HRESULT BufferStorage::unlock() {
    if (locks_ == 0) return D3DERR_INVALIDCALL;
    --locks_;
    return D3D_OK;
}

namespace {
// On success the caller owns a new reference to the device and must release it; without a device
// the result is null and an error.
HRESULT deviceOf(const DeviceLinkPtr& link, IDirect3DDevice8** ppDevice) {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    *ppDevice = link && link->device ? static_cast<IDirect3DDevice8*>(link->device) : nullptr;
    if (!*ppDevice) return D3DERR_INVALIDCALL;
    (*ppDevice)->AddRef();
    return D3D_OK;
}
}  // namespace

VertexBuffer::VertexBuffer(DeviceLinkPtr link, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : link_(std::move(link)), desc_{}, storage_(length) {
    desc_.Format = D3DFMT_VERTEXDATA;
    desc_.Type = D3DRTYPE_VERTEXBUFFER;
    desc_.Usage = usage;
    desc_.Pool = pool;
    desc_.Size = length;
    desc_.FVF = fvf;
}

VertexBuffer::~VertexBuffer() {
    if (link_ && link_->device) link_->device->forgetResource(this);
}

HRESULT VertexBuffer::GetDevice(IDirect3DDevice8** ppDevice) { return deviceOf(link_, ppDevice); }

HRESULT VertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) {
    HRESULT hr = storage_.lock(OffsetToLock, SizeToLock, ppbData);
    // Failed locks are reported too, with their hr.
    if (link_ && link_->device)
        link_->device->noteBufferLock(this, false, OffsetToLock, SizeToLock, Flags, hr);
    return hr;
}

HRESULT VertexBuffer::Unlock() {
    HRESULT hr = storage_.unlock();
    if (link_ && link_->device) link_->device->noteBufferUnlock(this, false, hr);
    return hr;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = desc_;
    return D3D_OK;
}

IndexBuffer::IndexBuffer(DeviceLinkPtr link, UINT length, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : link_(std::move(link)), desc_{}, storage_(length) {
    desc_.Format = format;
    desc_.Type = D3DRTYPE_INDEXBUFFER;
    desc_.Usage = usage;
    desc_.Pool = pool;
    desc_.Size = length;
}

IndexBuffer::~IndexBuffer() {
    if (link_ && link_->device) link_->device->forgetResource(this);
}

HRESULT IndexBuffer::GetDevice(IDirect3DDevice8** ppDevice) { return deviceOf(link_, ppDevice); }

HRESULT IndexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) {
    // Cleared before the outcome is known, so even a refused lock costs a new check.
    lastCheck_.valid = false;  // the indices may change from here on
    HRESULT hr = D3DERR_INVALIDCALL;
    // A refusal by the device leaves the storage untouched, so the lock count does not rise and no
    // Unlock is due.
    if (link_ && link_->device && link_->device->indexLockRefused()) {
        if (ppbData) *ppbData = nullptr;
    } else {
        hr = storage_.lock(OffsetToLock, SizeToLock, ppbData);
    }
    if (link_ && link_->device)
        link_->device->noteBufferLock(this, true, OffsetToLock, SizeToLock, Flags, hr);
    return hr;
}

HRESULT IndexBuffer::Unlock() {
    HRESULT hr = storage_.unlock();
    if (link_ && link_->device) link_->device->noteBufferUnlock(this, true, hr);
    return hr;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = desc_;
    return D3D_OK;
}

// Puts the index together from its bytes, low byte first: 0x34 0x12 gives 0x1234. i must be below
// indexCount(), as the bytes are read without a range test.
UINT IndexBuffer::index(UINT i) const {
    const BYTE* p = storage_.data() + size_t(i) * indexSize();
    if (indexSize() == 2) return UINT(p[0] | (p[1] << 8));
    return UINT(p[0] | (p[1] << 8) | (p[2] << 16) | (UINT(p[3]) << 24));
}

namespace {

// Branch-free over the whole range so the compiler can vectorise it: this runs for every
// indexed draw. Unsigned wrap-around lets one comparison test both bounds.
template <class Index>
bool allWithin(const BYTE* p, UINT count, UINT minIndex, UINT vertices) {
    UINT outside = 0;
    for (UINT k = 0; k < count; ++k) {
        Index v;
        // memcpy reads the index without alignment or aliasing demands on p.
        std::memcpy(&v, p + size_t(k) * sizeof(Index), sizeof(Index));
        // With minIndex 10 and 5 vertices, index 14 gives 4 and passes, 15 gives 5 and fails, and
        // 9 wraps to 0xFFFFFFFF and fails.
        outside |= UINT(UINT(v) - minIndex >= vertices);
    }
    return outside == 0;
}

}  // namespace

// The range [start, start + count) must lie inside the buffer; only the index values are tested
// here. A count of 0 gives true.
bool IndexBuffer::indicesWithin(UINT start, UINT count, UINT minIndex, UINT vertices) const {
    RangeCheck& c = lastCheck_;
    if (c.valid && c.start == start && c.count == count && c.minIndex == minIndex && c.vertices == vertices)
        return c.within;
    const BYTE* p = storage_.data() + size_t(start) * indexSize();
    bool within = indexSize() == 2 ? allWithin<uint16_t>(p, count, minIndex, vertices)
                                   : allWithin<uint32_t>(p, count, minIndex, vertices);
    // Only one answer is kept, so draws that alternate between two ranges scan the indices each
    // time.
    c = RangeCheck{true, start, count, minIndex, vertices, within};
    return within;
}

}  // namespace compat::d3d8
