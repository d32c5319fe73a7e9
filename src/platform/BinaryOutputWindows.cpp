/*
 * Switches stdout and stderr to binary so no line-end translation happens.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/BinaryOutput.h"

void BinaryOutput() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}
