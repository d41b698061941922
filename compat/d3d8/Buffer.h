// Vertex and index buffers: memory that draws read at the moment they are made.
#pragma once

#include "compat/d3d8/ComObject.h"
#include "compat/d3d8/DeviceLink.h"

#include <vector>

namespace compat::d3d8 {

// The part both buffer kinds share: the bytes, the lock count and the rules of Lock.
class BufferStorage {
public:
    explicit BufferStorage(UINT length) : bytes_(length, 0) {}

    // A size of 0 locks from the offset to the end. Locks nest; every Lock needs its Unlock.
    HRESULT lock(UINT offset, UINT size, BYTE** ppbData);
    HRESULT unlock();

    const BYTE* data() const { return bytes_.data(); }
    UINT length() const { return UINT(bytes_.size()); }
    UINT lockCount() const { return locks_; }

private:
    std::vector<BYTE> bytes_;
    UINT locks_ = 0;
};

class VertexBuffer final : public ComObject<IDirect3DVertexBuffer8> {
public:
    VertexBuffer(DeviceLinkPtr link, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~VertexBuffer() override;

    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

    const BufferStorage& storage() const { return storage_; }

private:
    DeviceLinkPtr link_;
    D3DVERTEXBUFFER_DESC desc_;
    BufferStorage storage_;
};

class IndexBuffer final : public ComObject<IDirect3DIndexBuffer8> {
public:
    IndexBuffer(DeviceLinkPtr link, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~IndexBuffer() override;

    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;

    const BufferStorage& storage() const { return storage_; }
    UINT indexSize() const { return desc_.Format == D3DFMT_INDEX32 ? 4 : 2; }
    UINT indexCount() const { return storage_.length() / indexSize(); }
    UINT index(UINT i) const;
    // True when every index of [start, start + count) lies in [minIndex, minIndex + vertices).
    // Draws repeat the same range over unchanged indices, so the last answer is kept until
    // the next Lock.
    bool indicesWithin(UINT start, UINT count, UINT minIndex, UINT vertices) const;

private:
    struct RangeCheck {
        bool valid = false;
        UINT start = 0, count = 0, minIndex = 0, vertices = 0;
        bool within = false;
    };

    DeviceLinkPtr link_;
    D3DINDEXBUFFER_DESC desc_;
    BufferStorage storage_;
    mutable RangeCheck lastCheck_;
};

}  // namespace compat::d3d8
