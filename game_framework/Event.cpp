/*
 * Traces the life of each event: the constructor and destructor log the same address and type, so
 * a creation record without its deletion points to an event still held.
 */
#include "game_framework/Event.h"

#include "platform/LogRecord.h"

#include <cstdint>

namespace gf {

namespace {

std::uintptr_t address(const Event* event)
{
    return reinterpret_cast<std::uintptr_t>(event);
}

}  // namespace

Event::Event(const ph::string& type) : type(type)
{
    PH_LOG(ph::LogTrace) << "+++++ Event[" << "0x" << std::hex << address(this) << std::dec
                         << "] created type: " << this->type;
}

Event::~Event()
{
    PH_LOG(ph::LogTrace) << "----- Event[" << "0x" << std::hex << address(this) << std::dec
                         << "] deleted type: " << type;
}

}  // namespace gf
