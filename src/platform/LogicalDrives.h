#pragma once

#include <cstdint>
#include <vector>

#include "platform/VolumeProvider.h"

// The drive letters in use, each with the image of its kind; drives of no known kind are left
// out.
class LogicalDrives : public VolumeProvider {
public:
    std::vector<Volume> Volumes() override;
};
