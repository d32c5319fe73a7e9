#pragma once

#include <vector>

#include "platform/NetworkProvider.h"

// The network as the system's network providers enumerate it: domains and workgroups, their
// servers, and the servers' shares.
class NetworkResources : public NetworkProvider {
public:
    bool Enumerate(const NetworkRecord* container, std::vector<NetworkRecord>& entries) override;
};
