/*
 * Gives the folder tree its Windows providers: logical drives and network resources.
 */
#include "platform/LogicalDrives.h"
#include "platform/NetworkResources.h"
#include "platform/SystemProviders.h"

std::shared_ptr<VolumeProvider> SystemVolumes() {
    return std::make_shared<LogicalDrives>();
}

std::shared_ptr<NetworkProvider> SystemNetwork() {
    return std::make_shared<NetworkResources>();
}
