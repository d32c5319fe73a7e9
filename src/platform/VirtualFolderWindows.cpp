#include "platform/VirtualFolder.h"

// Every folder Windows shows holds files.
bool VirtualFolder::Is(const std::string&, uint64_t, uint64_t) {
    return false;
}
