#include "platform/BinaryOutput.h"

// Linux never translates line ends.
void BinaryOutput() {}
