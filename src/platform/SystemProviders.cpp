/*
 * Gives the folder tree its POSIX providers: mounted volumes and mounted shares.
 */
#include "platform/SystemProviders.h"

#include "platform/MountedShares.h"
#include "platform/MountedVolumes.h"

std::shared_ptr<VolumeProvider> SystemVolumes() {
    return std::make_shared<MountedVolumes>();
}

std::shared_ptr<NetworkProvider> SystemNetwork() {
    return std::make_shared<MountedShares>();
}
