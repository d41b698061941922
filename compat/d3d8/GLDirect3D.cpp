#include "compat/d3d8/Direct3DBase.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

namespace compat::d3d8 {

IDirect3D8* createGLDirect3D() {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "Direct3DCreate8: no OpenGL implementation");
    return nullptr;
}

}  // namespace compat::d3d8
