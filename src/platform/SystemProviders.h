#pragma once

#include <memory>

#include "platform/NetworkProvider.h"
#include "platform/VolumeProvider.h"

// The folder tree's roots and its "Network" as this system offers them.
std::shared_ptr<VolumeProvider> SystemVolumes();
std::shared_ptr<NetworkProvider> SystemNetwork();
